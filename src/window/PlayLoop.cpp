#include "window/PlayLoop.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <ostream>
#include <random>

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/web/StorePageOpener.h"
#include "run/GameRun.h"
#include "run/RunOptions.h"
#include "run/StopSignals.h"
#include "window/PlatformWindow.h"
#include "window/PlayProbe.h"
#include "window/WindowFrontEnd.h"
#include "window/audio/SdlAudio.h"

namespace corvel::window {

void preparePlayServices(Engine& engine) {
    // With no ad network behind it, a shown ad ends by itself after its time.
    engine.service<AdService>().setEndMode(AdService::EndMode::Timed);
    // "More games" and "Rate us" open their pages in the desktop's browser.
    engine.service<StorePageOpener>().setHeadless(false);
}

int playInWindow(GameContent content, const PlayOptions& options, std::ostream& err) {
    // Every stop signal (the terminal closed, Ctrl-C, kill) ends the game as closing the window
    // does, saving; caught from before the store opens.
    StopSignals::install();
    PlayProbe probe;
    probe.step(err, "game data read");
    WindowFrontEnd frontEnd;
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.worldScale = 0.0f;  // chosen from the frame time
    std::string failure;
    if (!frontEnd.open(windowOptions, failure)) {
        err << "corvelbus play: " << failure << '\n';
        return 1;
    }
    probe.step(err, "window open");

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
    probe.step(err, "game run open");
    // The synthesised sounds through the default device; without one the game plays without
    // sound (one line says so). Both are made ready in the background: the menu shows at once.
    startSdlAudio(engine);
    probe.step(err, "audio started");
    preparePlayServices(engine);
    if (!run.requestStart()) engine.loadScene("GameScene");
    probe.step(err, "start scene loaded");

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    // One frame of the target's main loop; false once the game ends.
    PlatformWindow::runMainLoop([&] {
        if (!frontEnd.handleEvents(engine)) return false;
        if (frontEnd.minimised()) {
            // Nothing to draw: the game was paused as it went away and waits for the player.
            if (!frontEnd.waitUntilShown(engine)) return false;
            last = Clock::now();
            return true;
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
        return !probe.presented(err);
    });
    engine.shutdown();
    int status = 0;
    if (const int signal = StopSignals::received()) {
        err << "corvelbus play: stopped by " << StopSignals::name(signal)
            << "; the game ended as on closing its window\n";
        status = StopSignals::exitStatus(signal);
    }
    if (const Store& store = engine.store(); store.lostChanges()) {
        err << "corvelbus play: your progress could not be saved to " << store.path().string()
            << ": " << store.saveProblem() << '\n';
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace corvel::window
