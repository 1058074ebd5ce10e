#include "window/web/WebPlayLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widget.h"
#include "platform/vehicle/VehicleController.h"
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

// The game the page plays, for the functions the page's script calls; null until it starts.
BrowserGame* pageGame = nullptr;

// The page going hidden (another tab, the phone locked) pauses a running level at once, as
// losing the window's focus does: the page may get no frame again until it is shown.
int watchPageHidden(void* argument, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_HIDDEN) {
        auto& game = *static_cast<BrowserGame*>(argument);
        if (game.run) game.frontEnd.pauseAsAway(game.run->engine());
    }
    return 1;
}

// A name as a JSON string's contents.
std::string jsonText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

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
    SDL_AddEventWatch(watchPageHidden, game.get());
    installSdlAudio(engine);
    preparePlayServices(engine);
    if (!game->run->requestStart()) engine.loadScene("GameScene");
    game->last = emscripten_get_now();
    // The browser calls frame once per display refresh from here on; the page owns the game.
    pageGame = game.release();
    emscripten_set_main_loop_arg(frame, pageGame, 0, false);
    return true;
}

namespace {

// The benchmark's run: the game, the frames still to warm up, and the figures so far.
struct BrowserBench {
    WindowFrontEnd frontEnd;
    std::unique_ptr<GameRun> run;
    VehicleController* bus = nullptr;
    int warmUp = 20;
    int frames = 400;
    double lastStart = 0.0;
    std::vector<double> total, engine, between;
};

constexpr double kBenchFrame = 1.0 / 60.0;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void benchFrame(void* argument) {
    auto& b = *static_cast<BrowserBench*>(argument);
    Engine& engine = b.run->engine();
    b.frontEnd.handleEvents(engine);
    const double start = emscripten_get_now();
    engine.runFrame(kBenchFrame);
    const double simulated = emscripten_get_now();
    b.frontEnd.render(engine, static_cast<float>(kBenchFrame));
    b.frontEnd.finish();
    b.frontEnd.present();
    const double end = emscripten_get_now();
    if (b.warmUp > 0) {
        --b.warmUp;
    } else {
        b.total.push_back(end - start);
        b.engine.push_back(simulated - start);
        if (b.lastStart > 0.0) b.between.push_back(start - b.lastStart);
    }
    b.lastStart = b.warmUp > 0 ? 0.0 : start;
    if (static_cast<int>(b.total.size()) < b.frames) return;
    std::cout << "corvel bench: frames " << b.total.size() << ", median "
              << percentile(b.total, 0.5) << " ms, p99 " << percentile(b.total, 0.99)
              << " ms, engine median " << percentile(b.engine, 0.5) << " ms, between frames "
              << percentile(b.between, 0.5) << " ms, canvas " << b.frontEnd.width() << 'x'
              << b.frontEnd.height() << ", " << (b.bus ? b.bus->speedKmh() : 0.0f) << " km/h"
              << std::endl;
    emscripten_cancel_main_loop();
}

}  // namespace

Engine* pageEngine() {
    return pageGame && pageGame->run ? &pageGame->run->engine() : nullptr;
}

bool benchInBrowser(GameContent content, int frames) {
    auto bench = std::make_unique<BrowserBench>();
    bench->frames = std::max(1, frames);
    WindowOptions options;
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    options.width = std::max(320, static_cast<int>(cssWidth));
    options.height = std::max(180, static_cast<int>(cssHeight));
    options.vsync = false;
    options.pauseWhenAway = false;
    std::string failure;
    if (!bench->frontEnd.open(options, failure)) {
        std::cerr << "corvelbus: " << failure << std::endl;
        return false;
    }
    RunOptions runOptions;
    runOptions.seed = 1;
    try {
        bench->run = std::make_unique<GameRun>(gameSceneSet(std::move(content)), runOptions);
        bench->run->open();
        Engine& engine = bench->run->engine();
        Store& store = engine.store();
        store.setInt("CurrentLevel", 0);
        store.setInt("isfirstgame", 1);
        engine.loadScene("GameScene");
        for (int i = 0; i < 16 * 60; ++i) engine.runFrame(kBenchFrame);  // the opening cutscene
        GameManager& level = GameManager::gameInstance.require();
        level.ok();
        level.startEngine();
        bench->bus = VehicleController::activePlayer();
        if (!bench->bus) throw std::runtime_error("no bus in play");
        bench->bus->setDriverInput(0.7f, 0.0f, 0.0f, false);
    } catch (const std::exception& e) {
        std::cerr << "corvelbus: the benchmark cannot start: " << e.what() << std::endl;
        return false;
    }
    emscripten_set_main_loop_arg(benchFrame, bench.release(), 0, false);
    return true;
}

}  // namespace corvel::window

extern "C" {

// What the page's checks and tools ask of the game: the scene shown, and whether the object of
// that name is shown, whether its button can be pressed, and its widget's rect in canvas (CSS)
// pixels when it has one. A JSON text that lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* corvel_query(const char* name) {
    static std::string answer;
    using corvel::window::pageGame;
    if (!pageGame || !pageGame->run || !name) {
        answer = R"({"started":false})";
        return answer.c_str();
    }
    corvel::Engine& engine = pageGame->run->engine();
    answer =
        R"({"started":true,"scene":")" + corvel::window::jsonText(engine.activeSceneName()) + '"';
    const corvel::GameObject* object = engine.findObject(name);
    answer += std::string(R"(,"found":)") + (object ? "true" : "false");
    answer +=
        std::string(R"(,"shown":)") + (object && object->activeInHierarchy() ? "true" : "false");
    if (const corvel::Button* button = object ? object->getComponent<corvel::Button>() : nullptr)
        answer += std::string(R"(,"interactable":)") + (button->interactable ? "true" : "false");
    if (const corvel::Widget* widget = object ? object->getComponent<corvel::Widget>() : nullptr) {
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        pageGame->frontEnd.widgetBounds(*widget, x0, y0, x1, y1);
        double cssWidth = 0.0, cssHeight = 0.0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        const int drawable = std::max(1, pageGame->frontEnd.width());
        const double scale = cssWidth > 0.0 ? cssWidth / drawable : 1.0;
        answer += R"(,"rect":[)" + std::to_string(x0 * scale) + ',' + std::to_string(y0 * scale) +
                  ',' + std::to_string((x1 - x0) * scale) + ',' +
                  std::to_string((y1 - y0) * scale) + ']';
    }
    answer += '}';
    return answer.c_str();
}

// The device's tilt from the page's motion sensor: the sideways pull of gravity in m/s^2 as the
// screen is held (positive when the device is rolled to the right), handed to the controls as
// an accelerometer's reading would be.
EMSCRIPTEN_KEEPALIVE void corvel_device_tilt(float sideways) {
    if (!corvel::window::pageGame || !std::isfinite(sideways)) return;
    SDL_Event event{};
    event.type = SDL_SENSORUPDATE;
    event.sensor.timestamp = SDL_GetTicks();
    event.sensor.data[1] = sideways;
    SDL_PushEvent(&event);
}

}  // extern "C"
