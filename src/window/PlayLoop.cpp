#include "window/PlayLoop.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <ostream>
#include <random>

#include "automation/GameRun.h"
#include "automation/RunOptions.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "window/WindowFrontEnd.h"
#include "window/audio/SdlAudio.h"

namespace corvel::window {

int playInWindow(GameContent content, const PlayOptions& options, std::ostream& err) {
    WindowFrontEnd frontEnd;
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    std::string failure;
    if (!frontEnd.open(windowOptions, failure)) {
        err << "corvelbus play: " << failure << '\n';
        return 1;
    }

    RunOptions runOptions;
    runOptions.storePath = options.storePath.value_or(Store::defaultPath());
    runOptions.seed = std::random_device{}();
    GameRun run(gameSceneSet(std::move(content)), runOptions);
    Engine& engine = run.engine();
    // The player sees the game, not its log; what went wrong inside it, and a game without
    // sound, still reach the terminal.
    engine.log().addSink([&err](const std::string& line) {
        if (line.rfind("error: ", 0) == 0 || line.rfind("store: ", 0) == 0 ||
            line.rfind("audio: ", 0) == 0)
            err << line << '\n';
    });
    try {
        run.open();
    } catch (const std::exception& e) {
        err << "corvelbus play: the game cannot start: " << e.what() << '\n';
        engine.shutdown();
        return 1;
    }
    // The synthesised sounds through the default device; without one the game plays without
    // sound (one line says so).
    installSdlAudio(engine);
    // With no ad network behind it, a shown ad ends by itself after its time.
    engine.service<AdService>().setEndMode(AdService::EndMode::Timed);
    if (!run.requestStart()) engine.loadScene("GameScene");

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    while (frontEnd.handleEvents(engine)) {
        if (frontEnd.minimised()) {
            // Nothing to draw: the game was paused as it went away and waits for the player.
            if (!frontEnd.waitUntilShown(engine)) break;
            last = Clock::now();
            continue;
        }
        const Clock::time_point now = Clock::now();
        // A stall (a dragged window, a debugger) is not game time; the engine caps it as well.
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
        last = now;
        frontEnd.drive(engine, static_cast<float>(dt));
        const double before = engine.gameClock();
        engine.runFrame(dt);
        frontEnd.render(engine, static_cast<float>(engine.gameClock() - before));
        frontEnd.present();
    }
    engine.shutdown();
    return 0;
}

}  // namespace corvel::window
