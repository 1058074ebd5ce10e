// The window's event routing, shared by every target: SDL's keys, text, mouse, fingers,
// accelerometer and pads to the on-screen controls, the panels and the input service; the view
// and pause keys; the driving keys as held.
#include "window/WindowState.h"

#include <imgui_impl_sdl.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/view/SceneView.h"
#include "run/StopSignals.h"

namespace corvel::window {

namespace {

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

void WindowFrontEnd::State::afterClick(const Button* b) {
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
void WindowFrontEnd::State::nextView(Engine& engine) {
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

EventViewport WindowFrontEnd::State::viewport() {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(platform.window(), &pw, &ph);
    canvas.layout(static_cast<float>(pw), static_cast<float>(ph));
    return {canvas.canvas(), static_cast<float>(pw), static_cast<float>(ph), pixelRatio()};
}

void WindowFrontEnd::State::pauseGame(Engine& engine) {
    if (options.pauseWhenAway) canvas.clickNamed(engine, {"PauseButton"});
}

void WindowFrontEnd::State::key(Engine& engine, const SDL_KeyboardEvent& k) {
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
        const bool full =
            (SDL_GetWindowFlags(platform.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(platform.window(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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

bool WindowFrontEnd::handleEvents(Engine& engine) {
    State& s = *state_;
    // A frame's work starts here, in every front end's loop; its end is the swap in present().
    s.frameStart = std::chrono::steady_clock::now();
    s.frameStarted = true;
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

void WindowFrontEnd::pauseAsAway(Engine& engine) {
    state_->pauseGame(engine);
}

void WindowFrontEnd::drive(Engine& engine, float dt) {
    State& s = *state_;
    s.driving.update(s.keys, dt);
    // The keys, the on-screen controls and the pads together, through the dashboard.
    s.controls.apply(engine, dt, s.driving);
}

bool WindowFrontEnd::minimised() const {
    return (SDL_GetWindowFlags(state_->platform.window()) & SDL_WINDOW_MINIMIZED) != 0;
}

bool WindowFrontEnd::waitUntilShown(Engine& engine) {
    while (minimised() && !state_->closed) {
        state_->platform.waitForEvent(200);
        if (!handleEvents(engine)) return false;
    }
    return !state_->closed && StopSignals::received() == 0;
}

}  // namespace corvel::window
