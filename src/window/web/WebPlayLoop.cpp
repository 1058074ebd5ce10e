#include "window/web/WebPlayLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "run/GameRun.h"
#include "run/RunOptions.h"
#include "window/PlayLoop.h"
#include "window/WindowFrontEnd.h"
#include "window/audio/SdlAudio.h"

namespace corvel::window {

namespace {

// What the browser's frames play: kept for the page's whole life.
struct BrowserGame {
    WindowFrontEnd frontEnd;
    std::unique_ptr<GameRun> run;
    double last = 0.0;
    bool firstFrameShown = false;
};

void frame(void* argument) {
    auto& game = *static_cast<BrowserGame*>(argument);
    Engine& engine = game.run->engine();
    if (!game.frontEnd.handleEvents(engine)) {
        // A page is closed by the browser, not by the game; the store is already durable.
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now();
    // A hidden tab gets no frames: the time away is not game time; the engine caps it as well.
    const double dt = std::clamp((now - game.last) / 1000.0, 0.0, 0.25);
    game.last = now;
    game.frontEnd.drive(engine, static_cast<float>(dt));
    const double before = engine.gameClock();
    engine.runFrame(dt);
    game.frontEnd.render(engine, static_cast<float>(engine.gameClock() - before));
    game.frontEnd.present();
    if (!game.firstFrameShown) {
        game.firstFrameShown = true;
        // The page's loader takes its loading screen away and notes the time.
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

}  // namespace

bool playInBrowser(GameContent content, const std::filesystem::path& storePath) {
    auto game = std::make_unique<BrowserGame>();
    WindowOptions options;
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    options.width = std::max(320, static_cast<int>(cssWidth));
    options.height = std::max(180, static_cast<int>(cssHeight));
    options.vsync = true;
    options.worldScale = 0.0f;  // chosen from the frame time
    std::string failure;
    if (!game->frontEnd.open(options, failure)) {
        std::cerr << "corvelbus: " << failure << std::endl;
        return false;
    }
    RunOptions runOptions;
    runOptions.storePath = storePath;
    runOptions.seed = std::random_device{}();
    game->run = std::make_unique<GameRun>(gameSceneSet(std::move(content)), runOptions);
    Engine& engine = game->run->engine();
    // What went wrong inside the game, and a game without sound, reach the page's console.
    engine.log().addSink([](const std::string& line) {
        if (line.rfind("error: ", 0) == 0)
            std::cerr << line << std::endl;
        else if (line.rfind("store: ", 0) == 0 || line.rfind("audio: ", 0) == 0)
            std::cout << line << std::endl;
    });
    try {
        game->run->open();
    } catch (const std::exception& e) {
        std::cerr << "corvelbus: the game cannot start: " << e.what() << std::endl;
        return false;
    }
    // The save's file lives in memory until the page copies its folder to IndexedDB: after
    // every write, and when the page is hidden or closed (the loader).
    engine.store().setAfterWrite([] {
        EM_ASM({
            if (Module.persistSave) Module.persistSave();
        });
    });
    installSdlAudio(engine);
    preparePlayServices(engine);
    if (!game->run->requestStart()) engine.loadScene("GameScene");
    game->last = emscripten_get_now();
    // The browser calls frame once per display refresh from here on; the page owns the game.
    emscripten_set_main_loop_arg(frame, game.release(), 0, false);
    return true;
}

}  // namespace corvel::window
