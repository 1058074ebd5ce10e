// The window front end's opening and drawing, shared by every target: the renderer, the panels
// and the mirrors over the target's window (PlatformWindow). Event routing is in
// WindowEvents.cpp, the scripts' hooks in WindowTestHooks.cpp.
#include "window/WindowFrontEnd.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/view/SceneView.h"
#include "window/Gl.h"
#include "window/WindowState.h"
#include "window/controls/ControlsOverlay.h"

#ifndef CORVEL_FONT_FILE
#define CORVEL_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace corvel::window {

WindowFrontEnd::State::~State() {
    for (GLsync done : framesDone)
        if (done) glDeleteSync(done);
    renderer.reset();
    panels.reset();
    if (imguiUp) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    platform.closeWindow();
    controls.stop();
}

// Window points to drawable pixels (they differ on high-density screens).
float WindowFrontEnd::State::pixelRatio() const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    SDL_GL_GetDrawableSize(platform.window(), &pw, &ph);
    return w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
}

// The driving camera, when it is the one looked through.
FollowCamera* WindowFrontEnd::State::drivingCamera(Engine& engine) {
    const Camera* active = SceneView(engine).activeCamera();
    return active ? active->gameObject().getComponent<FollowCamera>() : nullptr;
}

// What is behind the bus in play, seen in one of its mirrors: from the mirror's place beside
// the windscreen, looking back along the bus and a little outwards, left and right swapped as
// a mirror does. Drawn into the glass's pixels with a short draw distance, which keeps the
// extra view cheap.
void WindowFrontEnd::State::paintMirror(const MirrorGlass& g) {
    VehicleController* bus = VehicleController::activePlayer();
    if (!bus || !rendering) return;
    const Transform& t = bus->transform();
    const Shape* body = bus->gameObject().getComponent<Shape>();
    const glm::vec3 size = body ? body->size : glm::vec3(2.5f, 3.2f, 12.0f);
    const float side = g.left ? -1.0f : 1.0f;
    View v;
    v.farDistance = 220.0f;
    v.eye = t.transformPoint({side * (size.x * 0.5f + 0.3f), size.y * 0.62f, size.z * 0.5f - 0.4f});
    const glm::vec3 back = glm::normalize(-t.forward() + t.right() * (side * 0.12f));
    v.view = glm::lookAtLH(v.eye, v.eye + back, t.up());
    const float width = std::max(g.x1 - g.x0, 1.0f);
    const float height = std::max(g.y1 - g.y0, 1.0f);
    v.projection = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                   glm::perspectiveLH_NO(glm::radians(28.0f), width / height, 0.3f, v.farDistance);
    mirrorList.begin(v.projection * v.view, v.eye, v.farDistance);
    scene.collect(*rendering, mirrorList, 0.0f, frameTime, false);
    dressing.draw(mirrorList);
    lamps.draw(mirrorList);
    int fbWidth = 0, fbHeight = 0;
    SDL_GL_GetDrawableSize(platform.window(), &fbWidth, &fbHeight);
    const ImVec2 k = ImGui::GetIO().DisplayFramebufferScale;
    const int x = static_cast<int>(std::lround(g.x0 * k.x));
    const int y = fbHeight - static_cast<int>(std::lround(g.y1 * k.y));
    renderer->drawInto(mirrorList, v, air, x, y, static_cast<int>(std::lround(width * k.x)),
                       static_cast<int>(std::lround(height * k.y)), frameTime, true);
}

WindowFrontEnd::WindowFrontEnd() : state_(std::make_unique<State>()) {}
WindowFrontEnd::~WindowFrontEnd() = default;

std::string WindowFrontEnd::missingDisplay() {
    return PlatformWindow::missingDisplay();
}

bool WindowFrontEnd::open(const WindowOptions& options, std::string& error) {
    State& s = *state_;
    s.options = options;
    // The target's window and GL context first: nothing else starts without them.
    if (!s.platform.open(options, error)) return false;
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
    s.renderer = std::make_unique<Renderer>();
    if (!s.renderer->init(s.platform.dialect(), error)) return false;
    setWorldScale(options.worldScale);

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
    // Rounded corners and circles within three quarters of a pixel of the true curve rather than
    // a third: the same look under the anti-aliased rim, with a quarter fewer of the panels'
    // triangles, each of which the software GL sets up on the drawing thread.
    ImGui::GetStyle().CircleTessellationMaxError = 0.75f;
    ImFont* font = io.Fonts->AddFontFromFileTTF(fontFile, 40.0f);
    if (!font) {
        error = std::string("the font ") + fontFile + " cannot be loaded";
        return false;
    }
    s.canvas.setFont(font);
    s.font = font;
    ImGui_ImplSDL2_InitForOpenGL(s.platform.window(), s.platform.context());
    s.panels = std::make_unique<PanelRenderer>();
    if (!s.panels->init(s.platform.dialect(), error)) return false;
    // Text input runs only while an input field is being typed into.
    SDL_StopTextInput();
    return true;
}

int WindowFrontEnd::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->platform.window(), &w, &h);
    return w;
}

int WindowFrontEnd::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(state_->platform.window(), &w, &h);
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
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        paint(*ImGui::GetBackgroundDrawList());
        ImGui::Render();
        state_->panelTriangles = static_cast<std::size_t>(ImGui::GetDrawData()->TotalIdxCount / 3);
        state_->panels->draw(*ImGui::GetDrawData());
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
        s.lamps.build(engine);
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
    s.light.light(engine, s.lamps, v.eye, s.air);
    s.list.begin(v.projection * v.view, v.eye, v.farDistance, s.air.fogDensity);
    // The scene's own solids first: its ground then hides the far ground of the dressing.
    s.scene.collect(engine, s.list, gameDt, time);
    s.dressing.draw(s.list);
    s.lamps.draw(s.list);
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    if (s.timePasses) glFinish();
    const Clock::time_point worldStart = Clock::now();
    // No colour clear: the renderer's sky covers every pixel the solids leave, so nothing of an
    // earlier frame shows through.
    drawWorld(v, w, h, time);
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

// The longest present() waits for the frame before (a GL that stalls does not freeze the game).
constexpr GLuint64 kFrameWaitNs = 250'000'000;

void WindowFrontEnd::present() {
    State& s = *state_;
#ifdef __EMSCRIPTEN__
    // The browser paces the page's frames itself and allows no blocking wait on WebGL.
    s.platform.present();
    return;
#endif
    // At most two frames wait behind the one being shown: the frame two before is done before
    // this one goes out. A GL that never blocks on a swap (off-screen, software) would otherwise
    // queue frames without end, each holding its draws' memory, and show input later and later.
    GLsync& oldest = s.framesDone[s.nextFrame % s.framesDone.size()];
    if (oldest) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
        glDeleteSync(oldest);
        oldest = nullptr;
    }
    const auto beforeSwap = std::chrono::steady_clock::now();
    s.platform.present();
    // The frame's work, without the wait for the display: what the world's scale is chosen by.
    // A frame that did not start in handleEvents (a loading screen) tells nothing.
    if (s.frameStarted)
        s.governor.frameTook(std::chrono::duration<double>(beforeSwap - s.frameStart).count());
    s.frameStarted = false;
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    ++s.nextFrame;
}

// The world at the governor's scale: below 1 into the off-screen target, stretched onto the
// window afterwards; at 1 (or where the GL cannot draw off-screen) straight onto the window.
void WindowFrontEnd::drawWorld(const View& v, int w, int h, float time) {
    State& s = *state_;
    const float scale = s.governor.scale();
    const int sw = WorldTarget::scaled(w, scale);
    const int sh = WorldTarget::scaled(h, scale);
    if (scale < 1.0f && (sw < w || sh < h) && s.worldTarget.begin(sw, sh)) {
        s.renderer->draw(s.list, v, s.air, sw, sh, time);
        s.worldTarget.finish(w, h);
        glViewport(0, 0, w, h);
        return;
    }
    s.renderer->draw(s.list, v, s.air, w, h, time);
}

void WindowFrontEnd::setWorldScale(float scale) {
    if (scale <= 0.0f)
        state_->governor.automatic();
    else
        state_->governor.fix(scale);
}

float WindowFrontEnd::worldScale() const {
    return state_->governor.scale();
}

void WindowFrontEnd::finish() {
    glFinish();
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

std::size_t WindowFrontEnd::lastPanelTriangles() const {
    return state_->panelTriangles;
}

std::size_t WindowFrontEnd::lastTriangles() const {
    return state_->renderer ? state_->renderer->lastTriangles() : 0;
}

}  // namespace corvel::window
