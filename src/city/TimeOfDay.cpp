#include "city/TimeOfDay.h"

#include <array>
#include <cmath>

#include "platform/core/PreferenceStore.h"
#include "platform/core/Time.h"

using namespace corvel;

namespace {

// The sun at noon: high in the south-east sky, where the world has always been lit from.
Vector3 noonSun() {
    return glm::normalize(Vector3(0.45f, 0.8f, -0.35f));
}

// The horizontal way the sun sets (it rises the opposite way): square to its noon bearing.
Vector3 sunsetBearing() {
    return glm::normalize(Vector3(-0.35f, 0.0f, -0.45f));
}

// The colours of the light at one height of the sun (the sine of its elevation); between two
// keys they blend, above the first it is full day.
struct LightKey {
    float sunHeight;
    Vector3 sun;
    Vector3 skyAmbient;
    Vector3 groundAmbient;
    Vector3 sky;
    Vector3 fog;
};
const std::array<LightKey, 5> kLightKeys{{
    // Full day: the light the city has always been drawn in.
    {0.5f,
     {1.0f, 0.95f, 0.85f},
     {0.42f, 0.47f, 0.56f},
     {0.30f, 0.28f, 0.24f},
     {0.30f, 0.50f, 0.82f},
     {0.72f, 0.80f, 0.88f}},
    // A low, warm sun.
    {0.2f,
     {1.0f, 0.85f, 0.65f},
     {0.40f, 0.43f, 0.50f},
     {0.28f, 0.25f, 0.21f},
     {0.30f, 0.46f, 0.76f},
     {0.80f, 0.76f, 0.72f}},
    // Sunset: red light along the ground, an orange horizon.
    {0.0f,
     {0.80f, 0.45f, 0.25f},
     {0.30f, 0.28f, 0.33f},
     {0.18f, 0.15f, 0.13f},
     {0.22f, 0.28f, 0.50f},
     {0.85f, 0.55f, 0.38f}},
    // Dusk: the sun gone, the sky still glowing low down.
    {-0.1f,
     {0.0f, 0.0f, 0.0f},
     {0.17f, 0.17f, 0.25f},
     {0.09f, 0.08f, 0.08f},
     {0.08f, 0.10f, 0.25f},
     {0.40f, 0.27f, 0.30f}},
    // Night: dark, but light enough to see the street by.
    {-0.3f,
     {0.0f, 0.0f, 0.0f},
     {0.07f, 0.08f, 0.13f},
     {0.035f, 0.035f, 0.045f},
     {0.01f, 0.015f, 0.05f},
     {0.04f, 0.05f, 0.09f}},
}};
const Vector3 kFullMoon{0.12f, 0.14f, 0.20f};

// From 0 at a to 1 at b (either way round), held outside.
float ramp(float x, float a, float b) {
    const float t = (x - a) / (b - a);
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

float aroundTheClock(float h) {
    if (!std::isfinite(h)) return TimeOfDay::kDayHour;
    const float wrapped = std::fmod(h, 24.0f);
    return wrapped < 0.0f ? wrapped + 24.0f : wrapped;
}

}  // namespace

void TimeOfDay::reflect(ClassBuilder<TimeOfDay>& c) {
    c.field("hour", &TimeOfDay::hour)
        .field("cycle", &TimeOfDay::cycle)
        .field("cycleMinutes", &TimeOfDay::cycleMinutes)
        .field("sunDirection", &TimeOfDay::sunDirection)
        .field("sunColour", &TimeOfDay::sunColour)
        .field("moonColour", &TimeOfDay::moonColour)
        .field("skyAmbient", &TimeOfDay::skyAmbient)
        .field("groundAmbient", &TimeOfDay::groundAmbient)
        .field("skyColour", &TimeOfDay::skyColour)
        .field("fogColour", &TimeOfDay::fogColour)
        .field("sunGlow", &TimeOfDay::sunGlow)
        .field("lampsLit", &TimeOfDay::lampsLit)
        .op("setHour", &TimeOfDay::setHour);
}

float TimeOfDay::hourOf(const std::string& timeOfDay) {
    if (timeOfDay == "day") return kDayHour;
    if (timeOfDay == "dusk") return kDuskHour;
    if (timeOfDay == "night") return kNightHour;
    return -1.0f;
}

Daylight TimeOfDay::daylightAt(float h) {
    h = aroundTheClock(h);
    Daylight light;
    // The sun turns 15 degrees an hour on a circle through its noon place and the horizon's east
    // and west points: up at 6, highest at noon, down at 18, lowest at midnight.
    const Vector3 noon = noonSun();
    if (h == kDayHour) {
        light.sunDirection = noon;
    } else {
        const float turn = glm::radians(15.0f * (h - kDayHour));
        light.sunDirection =
            glm::normalize(noon * std::cos(turn) + sunsetBearing() * std::sin(turn));
    }
    const float height = light.sunDirection.y;

    const LightKey* key = &kLightKeys.front();
    if (height >= kLightKeys.front().sunHeight) {
        light.sunColour = key->sun;
        light.skyAmbient = key->skyAmbient;
        light.groundAmbient = key->groundAmbient;
        light.skyColour = key->sky;
        light.fogColour = key->fog;
    } else if (height <= kLightKeys.back().sunHeight) {
        key = &kLightKeys.back();
        light.sunColour = key->sun;
        light.skyAmbient = key->skyAmbient;
        light.groundAmbient = key->groundAmbient;
        light.skyColour = key->sky;
        light.fogColour = key->fog;
    } else {
        for (std::size_t k = 0; k + 1 < kLightKeys.size(); ++k) {
            const LightKey& upper = kLightKeys[k];
            const LightKey& lower = kLightKeys[k + 1];
            if (height < lower.sunHeight) continue;
            const float t = ramp(height, upper.sunHeight, lower.sunHeight);
            light.sunColour = glm::mix(upper.sun, lower.sun, t);
            light.skyAmbient = glm::mix(upper.skyAmbient, lower.skyAmbient, t);
            light.groundAmbient = glm::mix(upper.groundAmbient, lower.groundAmbient, t);
            light.skyColour = glm::mix(upper.sky, lower.sky, t);
            light.fogColour = glm::mix(upper.fog, lower.fog, t);
            break;
        }
    }
    // The moon rises full as the sun sets, opposite it; the sun's disc and halo fade below the
    // horizon.
    light.moonColour = kFullMoon * ramp(height, -0.1f, -0.3f);
    light.sunGlow = 1.0f - ramp(height, 0.0f, -0.15f);
    light.lampsLit = height < std::sin(glm::radians(kLampsBelowDegrees));
    return light;
}

void TimeOfDay::setHour(float h) {
    hour = aroundTheClock(h);
    const Daylight light = daylightAt(hour);
    sunDirection = light.sunDirection;
    sunColour = light.sunColour;
    moonColour = light.moonColour;
    skyAmbient = light.skyAmbient;
    groundAmbient = light.groundAmbient;
    skyColour = light.skyColour;
    fogColour = light.fogColour;
    sunGlow = light.sunGlow;
    lampsLit = light.lampsLit;
}

Daylight TimeOfDay::daylight() const {
    Daylight light;
    light.sunDirection = sunDirection;
    light.sunColour = sunColour;
    light.moonColour = moonColour;
    light.skyAmbient = skyAmbient;
    light.groundAmbient = groundAmbient;
    light.skyColour = skyColour;
    light.fogColour = fogColour;
    light.sunGlow = sunGlow;
    light.lampsLit = lampsLit;
    return light;
}

void TimeOfDay::awake() {
    // Lit as its hour says from the first frame on, whatever start then picks.
    setHour(hour);
}

void TimeOfDay::start() {
    // The level the menu chose (the store's "CurrentLevel", as the level controller reads it); a
    // level without a time of day of its own, or one out of the list, is played by day.
    const int level = PreferenceStore::getInt("CurrentLevel", 0);
    float h = kDayHour;
    if (level >= 0 && static_cast<std::size_t>(level) < levelTimes.size()) {
        const float named = hourOf(levelTimes[static_cast<std::size_t>(level)]);
        if (named >= 0.0f) h = named;
    }
    setHour(h);
}

void TimeOfDay::update() {
    if (!cycle || !(cycleMinutes > 0.0f)) return;
    // Game time: the clock stands still while the game is paused.
    const float hours = static_cast<float>(Time::deltaTime()) * 24.0f / (cycleMinutes * 60.0f);
    if (hours > 0.0f) setHour(hour + hours);
}
