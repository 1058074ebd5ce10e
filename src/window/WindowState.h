#pragma once

// The window front end's shared state, private to its sources (WindowFrontEnd.cpp: opening and
// drawing; WindowEvents.cpp: event routing; WindowTestHooks.cpp: what scripts drive and read).

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "window/DrawList.h"
#include "window/Gl.h"
#include "window/KeyboardControls.h"
#include "window/PanelRenderer.h"
#include "window/PlatformWindow.h"
#include "window/Renderer.h"
#include "window/SceneDrawables.h"
#include "window/StreetLamps.h"
#include "window/UiCanvas.h"
#include "window/WindowFrontEnd.h"
#include "window/WorldDressing.h"
#include "window/WorldLight.h"
#include "window/WorldTarget.h"
#include "window/controls/SdlControls.h"

namespace corvel {
class Button;
class FollowCamera;
}  // namespace corvel

namespace corvel::window {

struct WindowFrontEnd::State {
    // The target's own part; made first, so it goes last: SDL stops after everything else.
    PlatformWindow platform;
    WindowOptions options;
    bool imguiUp = false;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<PanelRenderer> panels;
    DrawList list;
    SceneDrawables scene;
    WorldDressing dressing;
    StreetLamps lamps;
    WorldLight light;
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
    // The world drawn below the window's size on a slow machine, and when its frame started.
    WorldTarget worldTarget;
    ResolutionGovernor governor;
    std::chrono::steady_clock::time_point frameStart{};
    bool frameStarted = false;
    double worldMs = 0.0;
    double panelsMs = 0.0;
    std::size_t panelTriangles = 0;
    // The fences after the last frames shown (see present()).
    std::array<GLsync, 2> framesDone{};
    std::uint64_t nextFrame = 0;

    ~State();

    // Window points to drawable pixels (they differ on high-density screens).
    float pixelRatio() const;

    // The driving camera, when it is the one looked through.
    static FollowCamera* drivingCamera(Engine& engine);

    void afterClick(const Button* b);

    // The next driving view (follow, cab, high), with the dashboard and mirrors the dashboard's
    // own Inside and Outside buttons give it.
    void nextView(Engine& engine);

    // What is behind the bus in play, seen in one of its mirrors: from the mirror's place beside
    // the windscreen, looking back along the bus and a little outwards, left and right swapped as
    // a mirror does. Drawn into the glass's pixels with a short draw distance, which keeps the
    // extra view cheap.
    void paintMirror(const MirrorGlass& g);

    EventViewport viewport();

    void pauseGame(Engine& engine);

    void key(Engine& engine, const SDL_KeyboardEvent& k);
};

}  // namespace corvel::window
