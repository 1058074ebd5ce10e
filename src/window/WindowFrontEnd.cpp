#include "window/WindowFrontEnd.h"

#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Widget.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "automation/StopSignals.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/view/SceneView.h"
#include "window/DrawList.h"
#include "window/Gl.h"
#include "window/GraphicsStartGuard.h"
#include "window/KeyboardControls.h"
#include "window/Renderer.h"
#include "window/SceneDrawables.h"
#include "window/UiCanvas.h"
#include "window/WorldDressing.h"
#include "window/controls/ControlsOverlay.h"
#include "window/controls/SdlControls.h"

#ifndef CORVEL_FONT_FILE
#define CORVEL_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace corvel::window {

namespace {

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

SDL_Keycode keycodeOf(const std::string& name) {
    return SDL_GetKeyFromName(name.c_str());
}

// The input service's name of a key ("a", "space", "left shift"), empty for keys it does not name.
std::string inputKeyName(SDL_Keycode code) {
    if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9))
        return std::string(1, static_cast<char>(code));
    switch (code) {
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
            return "return";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_TAB:
            return "tab";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LSHIFT:
            return "left shift";
        case SDLK_RSHIFT:
            return "right shift";
        case SDLK_LCTRL:
            return "left ctrl";
        case SDLK_RCTRL:
            return "right ctrl";
        default:
            return {};
    }
}

}  // namespace

struct WindowFrontEnd::State {
    WindowOptions options;
    bool sdlUp = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imguiUp = false;
    std::unique_ptr<Renderer> renderer;
    DrawList list;
    SceneDrawables scene;
    WorldDressing dressing;
    UiCanvas canvas;
    Atmosphere air;
    KeyboardDriving driving;
    DrivingKeys keys;
    SdlControls controls;
    ImFont* font = nullptr;
    // Where each queued finger was last put (window pixels): it lifts there.
    std::map<long long, std::pair<float, float>> queuedFingers;
    Engine* handling = nullptr;   // the run whose events are being handled
    Engine* rendering = nullptr;  // the run whose frame is being drawn
    // The mirrors' glass of the frame being drawn, painted when the panels reach them.
    struct MirrorGlass {
        State* state;
        float x0, y0, x1, y1;
        bool left;
    };
    std::deque<MirrorGlass> glasses;
    DrawList mirrorList;
    float frameTime = 0.0f;
    bool help = false;
    bool closed = false;
    std::string sceneName;
    std::uint64_t sceneFrames = 0;
    bool sceneKnown = false;
    bool timePasses = false;
    double worldMs = 0.0;
    double panelsMs = 0.0;

    ~State() {
        renderer.reset();
        if (imguiUp) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        controls.stop();
        if (sdlUp) SDL_Quit();
    }

    // Window points to drawable pixels (they differ on high-density screens).
    float pixelRatio() const {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        return w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    }

    // The driving camera, when it is the one looked through.
    static FollowCamera* drivingCamera(Engine& engine) {
        const Camera* active = SceneView(engine).activeCamera();
        return active ? active->gameObject().getComponent<FollowCamera>() : nullptr;
    }

    void afterClick(const Button* b) {
        if (!b) return;
        // The game's view buttons prepare the dashboard and mirrors; the driving camera moves.
        FollowCamera* camera = drivingCamera(b->engine());
        if (!camera) return;
        if (b->operation == "FPSCamera") camera->view = FollowCamera::View::Cab;
        if (b->operation == "OtherCamera" && camera->view == FollowCamera::View::Cab)
            camera->view = FollowCamera::View::Follow;
    }

    // The next driving view (follow, cab, high), with the dashboard and mirrors the dashboard's
    // own Inside and Outside buttons give it.
    void nextView(Engine& engine) {
        FollowCamera* camera = drivingCamera(engine);
        if (!camera) return;
        const FollowCamera::View was = camera->view;
        camera->nextView();
        const FollowCamera::View next = camera->view;
        if (next == FollowCamera::View::Cab)
            canvas.clickNamed(engine, {"InsideViewButton"});
        else if (was == FollowCamera::View::Cab)
            canvas.clickNamed(engine, {"OutsideViewButton"});
        camera->view = next;
    }

    // What is behind the bus in play, seen in one of its mirrors: from the mirror's place beside
    // the windscreen, looking back along the bus and a little outwards, left and right swapped as
    // a mirror does. Drawn into the glass's pixels with a short draw distance, which keeps the
    // extra view cheap.
    void paintMirror(const MirrorGlass& g) {
        VehicleController* bus = VehicleController::activePlayer();
        if (!bus || !rendering) return;
        const Transform& t = bus->transform();
        const Shape* body = bus->gameObject().getComponent<Shape>();
        const glm::vec3 size = body ? body->size : glm::vec3(2.5f, 3.2f, 12.0f);
        const float side = g.left ? -1.0f : 1.0f;
        View v;
        v.farDistance = 220.0f;
        v.eye =
            t.transformPoint({side * (size.x * 0.5f + 0.3f), size.y * 0.62f, size.z * 0.5f - 0.4f});
        const glm::vec3 back = glm::normalize(-t.forward() + t.right() * (side * 0.12f));
        v.view = glm::lookAtLH(v.eye, v.eye + back, t.up());
        const float width = std::max(g.x1 - g.x0, 1.0f);
        const float height = std::max(g.y1 - g.y0, 1.0f);
        v.projection =
            glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
            glm::perspectiveLH_NO(glm::radians(28.0f), width / height, 0.3f, v.farDistance);
        mirrorList.begin(v.projection * v.view, v.eye, v.farDistance);
        scene.collect(*rendering, mirrorList, 0.0f, frameTime, false);
        dressing.draw(mirrorList);
        int fbWidth = 0, fbHeight = 0;
        SDL_GL_GetDrawableSize(window, &fbWidth, &fbHeight);
        const ImVec2 k = ImGui::GetIO().DisplayFramebufferScale;
        const int x = static_cast<int>(std::lround(g.x0 * k.x));
        const int y = fbHeight - static_cast<int>(std::lround(g.y1 * k.y));
        renderer->drawInto(mirrorList, v, air, x, y, static_cast<int>(std::lround(width * k.x)),
                           static_cast<int>(std::lround(height * k.y)), frameTime, true);
    }

    EventViewport viewport() {
        int pw = 0, ph = 0;
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        canvas.layout(static_cast<float>(pw), static_cast<float>(ph));
        return {canvas.canvas(), static_cast<float>(pw), static_cast<float>(ph), pixelRatio()};
    }

    void pauseGame(Engine& engine) {
        if (options.pauseWhenAway) canvas.clickNamed(engine, {"PauseButton"});
    }

    void key(Engine& engine, const SDL_KeyboardEvent& k) {
        const SDL_Keycode code = k.keysym.sym;
        if (canvas.focusedField(engine)) {
            // The first press reaches the field as a key of the input service; held, it repeats.
            if (code == SDLK_BACKSPACE && k.repeat) canvas.backspace(engine);
            if (code == SDLK_ESCAPE) {
                canvas.endTyping(engine);
                SDL_StopTextInput();
            }
            if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
                SDL_StopTextInput();
                afterClick(canvas.enter(engine));
            }
            return;
        }
        if (k.repeat) return;
        if (code == SDLK_F1) {
            help = !help;
            return;
        }
        if (code == SDLK_F11) {
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        if (code == SDLK_ESCAPE && help) {
            help = false;
            return;
        }
        if (code == SDLK_c) {
            nextView(engine);
            return;
        }
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
            const Button* b = canvas.enter(engine);
            if (!b) b = canvas.clickNamed(engine, {"mainStartBtn"});
            afterClick(b);
            return;
        }
        for (const KeyBinding& binding : buttonKeys())
            if (keycodeOf(binding.key) == code) {
                afterClick(canvas.clickNamed(engine, binding.buttons));
                return;
            }
    }
};

WindowFrontEnd::WindowFrontEnd() : state_(std::make_unique<State>()) {}
WindowFrontEnd::~WindowFrontEnd() = default;

std::string WindowFrontEnd::missingDisplay() {
#if defined(__EMSCRIPTEN__)
    // The page's canvas is always there.
    return {};
#endif
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return {};
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return {};
    return "there is no display to open the game's window on (neither DISPLAY nor "
           "WAYLAND_DISPLAY is set); corvelbus run SCRIPT plays without one";
}

bool WindowFrontEnd::open(const WindowOptions& options, std::string& error) {
    State& s = *state_;
    s.options = options;
    if (std::string missing = missingDisplay(); !missing.empty()) {
        error = missing;
        return false;
    }
    // SDL would turn SIGINT and SIGTERM into a close of the window, and only those two; the front
    // ends catch every stop signal themselves (StopSignals) and end the game saving.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // What the video and GL drivers print while they start is kept, and shown only when they do
    // start; otherwise the one line of error says what failed.
    GraphicsStartGuard guard;
    auto graphicsFailed = [&](const std::string& what) {
        error = what;
        if (!guard.xError().empty()) error += " (the X server said: " + guard.xError() + ")";
        guard.finish(false);
        return false;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return graphicsFailed("the video system cannot start: " + sdlError());
    s.sdlUp = true;
    guard.trapXErrors();
    // Fingers, the accelerometer and game controllers.
    s.controls.start();
    s.controls.onClick = [&s](const Button* b) { s.afterClick(b); };
    // The panels leave each mirror's glass to the renderer, in their drawing order, so a panel
    // over a mirror still covers it.
    s.canvas.mirrorGlass = [&s](ImDrawList& list, float x0, float y0, float x1, float y1,
                                bool left) {
        s.glasses.push_back({&s, x0, y0, x1, y1, left});
        list.AddCallback(
            [](const ImDrawList*, const ImDrawCmd* command) {
                const auto* glass =
                    static_cast<const State::MirrorGlass*>(command->UserCallbackData);
                glass->state->paintMirror(*glass);
            },
            &s.glasses.back());
        list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    };
    s.controls.onNextView = [&s] {
        if (s.handling) s.nextView(*s.handling);
    };
#if defined(__EMSCRIPTEN__)
    // The browser: WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    constexpr int kNeededMinor = 0;
    constexpr GlslDialect kDialect = GlslDialect::Es300;
    constexpr const char* kImguiGlsl = "#version 300 es";
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    constexpr int kNeededMinor = 3;
    constexpr GlslDialect kDialect = GlslDialect::Core330;
    constexpr const char* kImguiGlsl = "#version 330 core";
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow("Corvel Bus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width, options.height, flags);
    if (!s.window) return graphicsFailed("the window cannot be created: " + sdlError());
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl)
        return graphicsFailed("the window's graphics cannot start (no OpenGL 3.3 core context): " +
                              sdlError());
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < kNeededMinor))
        return graphicsFailed("the window's graphics cannot start: the driver gives OpenGL " +
                              std::to_string(major) + "." + std::to_string(minor) +
                              ", the game needs 3.3 core");
    guard.finish(true);
    // Under some X servers the swap interval cannot be set; the game then runs unpaced.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    s.renderer = std::make_unique<Renderer>();
    if (!s.renderer->init(kDialect, error)) return false;

    const char* fontFile = CORVEL_FONT_FILE;
    if (SDL_RWops* probe = SDL_RWFromFile(fontFile, "rb")) {
        SDL_RWclose(probe);
    } else {
        error = std::string("the font ") + fontFile + " cannot be read";
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    s.imguiUp = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImFont* font = io.Fonts->AddFontFromFileTTF(fontFile, 40.0f);
    if (!font) {
        error = std::string("the font ") + fontFile + " cannot be loaded";
        return false;
    }
    s.canvas.setFont(font);
    s.font = font;
    ImGui_ImplSDL2_InitForOpenGL(s.window, s.gl);
    ImGui_ImplOpenGL3_Init(kImguiGlsl);
    // Text input runs only while an input field is being typed into.
    SDL_StopTextInput();
    return true;
}

bool WindowFrontEnd::handleEvents(Engine& engine) {
    State& s = *state_;
    s.handling = &engine;
    SDL_Event e;
    const float ratio = s.pixelRatio();
    const EventViewport viewport = s.viewport();
    // The widgets are placed on the window's own shape: presses find them where they are drawn.
    engine.service<Screen>().setWindow(viewport.drawableWidth, viewport.drawableHeight);
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        // The on-screen controls, fingers, the accelerometer and pads first.
        if (s.controls.handle(engine, e, viewport)) {
            // A finger on the name field types into it, as a click does.
            if (e.type == SDL_FINGERDOWN) {
                if (s.canvas.focusedField(engine))
                    SDL_StartTextInput();
                else
                    SDL_StopTextInput();
            }
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                s.closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    s.pauseGame(engine);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (const std::string name = inputKeyName(e.key.keysym.sym);
                    !name.empty() && !e.key.repeat)
                    engine.service<Input>().setKey(name, e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN) s.key(engine, e.key);
                break;
            case SDL_TEXTINPUT:
                s.canvas.typeText(engine, e.text.text);
                break;
            case SDL_MOUSEWHEEL:
                engine.service<Input>().scroll(static_cast<float>(e.wheel.y));
                break;
            case SDL_MOUSEMOTION:
                s.canvas.pointerMove(engine, static_cast<float>(e.motion.x) * ratio,
                                     static_cast<float>(e.motion.y) * ratio);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    s.canvas.pointerDown(engine, static_cast<float>(e.button.x) * ratio,
                                         static_cast<float>(e.button.y) * ratio);
                    if (s.canvas.focusedField(engine))
                        SDL_StartTextInput();
                    else
                        SDL_StopTextInput();
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    s.afterClick(s.canvas.pointerUp(engine, static_cast<float>(e.button.x) * ratio,
                                                    static_cast<float>(e.button.y) * ratio));
                break;
            default:
                break;
        }
    }
    // The driving keys as held now (none while typing).
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    DrivingKeys k;
    if (!s.canvas.focusedField(engine) && !s.help) {
        k.throttle = held[SDL_SCANCODE_W] || held[SDL_SCANCODE_UP];
        k.brake = held[SDL_SCANCODE_S] || held[SDL_SCANCODE_DOWN];
        k.left = held[SDL_SCANCODE_A] || held[SDL_SCANCODE_LEFT];
        k.right = held[SDL_SCANCODE_D] || held[SDL_SCANCODE_RIGHT];
        k.handbrake = held[SDL_SCANCODE_SPACE];
    }
    s.keys = k;
    // The game shows, hides and locks the pointer's cursor through the input service.
    const Input& input = engine.service<Input>();
    SDL_ShowCursor(input.cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetRelativeMouseMode(input.cursorLocked() ? SDL_TRUE : SDL_FALSE);
    return !s.closed && !engine.quitRequested() && StopSignals::received() == 0;
}

bool WindowFrontEnd::closedByPlayer() const {
    return state_->closed;
}

void WindowFrontEnd::drive(Engine& engine, float dt) {
    State& s = *state_;
    s.driving.update(s.keys, dt);
    // The keys, the on-screen controls and the pads together, through the dashboard.
    s.controls.apply(engine, dt, s.driving);
}

bool WindowFrontEnd::minimised() const {
    return (SDL_GetWindowFlags(state_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool WindowFrontEnd::waitUntilShown(Engine& engine) {
    while (minimised() && !state_->closed) {
        SDL_WaitEventTimeout(nullptr, 200);
        if (!handleEvents(engine)) return false;
    }
    return !state_->closed && StopSignals::received() == 0;
}

int WindowFrontEnd::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return w;
}

int WindowFrontEnd::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->window, &w, &h);
    return h;
}

void WindowFrontEnd::render(Engine& engine, float gameDt) {
    State& s = *state_;
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    s.canvas.layout(static_cast<float>(w), static_cast<float>(h));
    engine.service<Screen>().setWindow(static_cast<float>(w), static_cast<float>(h));
    const float time = static_cast<float>(engine.unscaledClock());

    auto overlay = [&](const std::function<void(ImDrawList&)>& paint) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        paint(*ImGui::GetBackgroundDrawList());
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    };
    auto loading = [&](float progress) {
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        overlay([&](ImDrawList& list) {
            s.canvas.drawLoading(list, static_cast<float>(w), static_cast<float>(h), progress);
        });
    };

    const std::string& name = engine.activeSceneName();
    if (name.empty()) {
        loading(0.1f);
        return;
    }
    // A scene just built (a new one, or the same one again): dress it behind the loading screen.
    if (!s.sceneKnown || name != s.sceneName || engine.sceneFrames() < s.sceneFrames) {
        loading(0.6f);
        present();
        s.dressing.build(engine, s.options.dressingSeed ^
                                     static_cast<std::uint32_t>(std::hash<std::string>{}(name)));
        s.scene.reset();
        s.sceneName = name;
        s.sceneKnown = true;
    }
    s.sceneFrames = engine.sceneFrames();

    View v;
    if (!s.scene.view(engine, static_cast<float>(w) / static_cast<float>(h), v)) {
        // A scene without a camera is looked at from above its middle.
        v.eye = {0.0f, 120.0f, -160.0f};
        v.view = glm::lookAtLH(v.eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
        v.projection = glm::perspectiveLH_NO(glm::radians(60.0f),
                                             static_cast<float>(w) / static_cast<float>(h), 0.5f,
                                             v.farDistance);
    }
    s.list.begin(v.projection * v.view, v.eye, v.farDistance);
    // The scene's own solids first: its ground then hides the far ground of the dressing.
    s.scene.collect(engine, s.list, gameDt, time);
    s.dressing.draw(s.list);
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    if (s.timePasses) glFinish();
    const Clock::time_point worldStart = Clock::now();
    // No colour clear: the renderer's sky covers every pixel the solids leave, so nothing of an
    // earlier frame shows through.
    s.renderer->draw(s.list, v, s.air, w, h, time);
    // The software GL's threads start on the world while the panels are laid out and sent.
    glFlush();
    if (s.timePasses) {
        glFinish();
        s.worldMs = since(worldStart);
    }
    const Clock::time_point panelsStart = Clock::now();
    s.rendering = &engine;
    s.frameTime = time;
    s.glasses.clear();
    overlay([&](ImDrawList& list) {
        s.canvas.draw(engine, list, time);
        drawControls(list, s.font, s.canvas.canvas(), s.controls, time);
        if (s.help) s.canvas.drawHelp(list, helpLines());
    });
    if (s.timePasses) {
        glFinish();
        s.panelsMs = since(panelsStart);
    }
}

void WindowFrontEnd::present() {
    SDL_GL_SwapWindow(state_->window);
}

void WindowFrontEnd::finish() {
    glFinish();
}

Picture WindowFrontEnd::capture(Engine& engine) {
    render(engine, 0.0f);
    Picture picture;
    picture.width = width();
    picture.height = height();
    const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<std::size_t>(picture.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up.
    picture.rgb.resize(pixels.size());
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(
                                         (static_cast<std::size_t>(picture.height) - 1 - y) * row),
                    row, picture.rgb.begin() + static_cast<std::ptrdiff_t>(y * row));
    return picture;
}

bool WindowFrontEnd::screenshot(Engine& engine, const std::filesystem::path& file,
                                std::string& error) {
    const Picture picture = capture(engine);
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (!stbi_write_png(file.string().c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3)) {
        error = "cannot write the screenshot " + file.string();
        return false;
    }
    return true;
}

void WindowFrontEnd::queueClick(float x, float y) {
    State& s = *state_;
    const float ratio = s.pixelRatio();
    const Uint32 id = SDL_GetWindowID(s.window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = static_cast<Sint32>(x / ratio);
    e.motion.y = static_cast<Sint32>(y / ratio);
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = id;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = static_cast<Sint32>(x / ratio);
        b.button.y = static_cast<Sint32>(y / ratio);
        SDL_PushEvent(&b);
    }
}

void WindowFrontEnd::queueFinger(FingerAction action, long long finger, float x, float y) {
    State& s = *state_;
    const float w = static_cast<float>(std::max(width(), 1));
    const float h = static_cast<float>(std::max(height(), 1));
    if (action == FingerAction::Up) {
        if (auto it = s.queuedFingers.find(finger); it != s.queuedFingers.end()) {
            std::tie(x, y) = it->second;
            s.queuedFingers.erase(it);
        }
    } else {
        s.queuedFingers[finger] = {x, y};
    }
    SDL_Event e{};
    e.type = action == FingerAction::Down   ? SDL_FINGERDOWN
             : action == FingerAction::Move ? SDL_FINGERMOTION
                                            : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    // SDL gives fingers in fractions of the window.
    e.tfinger.x = std::clamp(x / w, 0.0f, 1.0f);
    e.tfinger.y = std::clamp(y / h, 0.0f, 1.0f);
    e.tfinger.pressure = action == FingerAction::Up ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(s.window);
    SDL_PushEvent(&e);
}

bool WindowFrontEnd::queuePadPress(const std::string& button) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.timestamp = SDL_GetTicks();
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    return true;
}

bool WindowFrontEnd::queueKeyPress(const std::string& key) {
    const SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
    if (code == SDLK_UNKNOWN) return false;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.timestamp = SDL_GetTicks();
        e.key.windowID = SDL_GetWindowID(state_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        SDL_PushEvent(&e);
    }
    return true;
}

bool WindowFrontEnd::queuePadAxis(const std::string& axis, float value) {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.timestamp = SDL_GetTicks();
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    SDL_PushEvent(&e);
    return true;
}

ScreenCanvas WindowFrontEnd::screen() const {
    return ScreenCanvas::ofWindow(static_cast<float>(width()), static_cast<float>(height()));
}

void WindowFrontEnd::screenPoint(float fx, float fy, float& x, float& y) const {
    x = fx * static_cast<float>(width());
    y = fy * static_cast<float>(height());
}

void WindowFrontEnd::widgetBounds(const Widget& widget, float& x0, float& y0, float& x1,
                                  float& y1) const {
    State& s = *state_;
    s.canvas.layout(static_cast<float>(width()), static_cast<float>(height()));
    const CanvasBox& c = s.canvas.canvas();
    const CanvasRect r = widget.canvasRect();
    x0 = c.left(r);
    y0 = c.top(r);
    x1 = c.right(r);
    y1 = c.bottom(r);
}

void WindowFrontEnd::canvasPointOf(CanvasPoint onScreen, float& x, float& y) const {
    State& s = *state_;
    s.canvas.layout(static_cast<float>(width()), static_cast<float>(height()));
    x = onScreen.x * s.canvas.canvas().unit();
    y = onScreen.y * s.canvas.canvas().unit();
}

std::size_t WindowFrontEnd::lastSolids() const {
    return state_->list.keptCount();
}
void WindowFrontEnd::timePasses(bool on) {
    state_->timePasses = on;
}
double WindowFrontEnd::lastWorldMs() const {
    return state_->worldMs;
}
double WindowFrontEnd::lastPanelsMs() const {
    return state_->panelsMs;
}
std::size_t WindowFrontEnd::lastCulled() const {
    return state_->list.culledCount();
}
std::size_t WindowFrontEnd::lastDrawCalls() const {
    return state_->renderer ? state_->renderer->lastDrawCalls() : 0;
}

}  // namespace corvel::window
