// The static facades: each forwards to the engine of the run.
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace corvel {

double Time::deltaTime() {
    return Engine::require().deltaTime();
}
double Time::unscaledDeltaTime() {
    return Engine::require().unscaledDeltaTime();
}
// A constant, so unlike the other time calls it works without a current engine. Time::deltaTime()
// gives this same 0.02 inside a fixed update.
double Time::fixedDeltaTime() {
    return Engine::kFixedStep;
}
double Time::timeScale() {
    return Engine::require().timeScale();
}
// A negative scale is stored as 0, so setTimeScale(-1) reads back as 0.
void Time::setTimeScale(double scale) {
    Engine::require().setTimeScale(scale);
}
double Time::time() {
    return Engine::require().gameClock();
}
double Time::timeSinceSceneLoad() {
    return Engine::require().sceneTime();
}
std::uint64_t Time::frameCount() {
    return Engine::require().frameCount();
}

// Only requests the load: activeSceneName() keeps naming the old scene until the frame ends.
void SceneManager::loadScene(const std::string& name) {
    Engine::require().loadScene(name);
}
std::string SceneManager::activeSceneName() {
    return Engine::require().activeSceneName();
}

void Log::info(const std::string& line) {
    Engine::require().log().info(line);
}
void Log::error(const std::string& message) {
    Engine::require().log().error(message);
}

// An empty or reversed range returns minInclusive without drawing, so the generator does not
// advance. That early return also keeps maxExclusive - 1 from overflowing or falling below the
// minimum, which the distribution requires. range(0, 3) gives 0, 1 or 2; range(5, 5) gives 5.
int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(Engine::require().random());
}
// Draws from the same generator as range(), so a call here changes what later range() calls
// return.
float Random::value() {
    std::uniform_real_distribution<float> pick(0.0f, 1.0f);
    return pick(Engine::require().random());
}

void Application::quit() {
    Engine::require().requestQuit();
}
bool Application::quitRequested() {
    return Engine::require().quitRequested();
}

}  // namespace corvel
