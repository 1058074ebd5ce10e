#pragma once

#include <cstddef>

namespace corvel::window {

// Chooses the share of the window's width and height the 3D world is drawn at, from the measured
// time of the frames: 1.0 while frames keep to their budget, lower in steps while they do not
// (a machine with few cores drawing in software), never below the floor that keeps the signs and
// the road's text readable, and back up once the frames have room again. Where even the floor is
// no faster than full size (stretching the smaller world onto the window costs what it saves),
// it goes back to full size and stays there a good while. The panels are drawn at the window's
// full size whatever the world's scale.
class ResolutionGovernor {
  public:
    // The frame budget the scale keeps to (seconds; 60 frames a second).
    static constexpr double kBudget = 1.0 / 60.0;
    // The lowest scale: below it the shop signs and stop names blur.
    static constexpr float kFloor = 0.6f;
    static constexpr float kStep = 0.1f;
    // Frames averaged before the scale may change again, so one slow frame changes nothing.
    static constexpr int kSettleFrames = 45;
    // Settling periods the world stays at full size after the floor proved no faster than it
    // (a GL whose stretch onto the window costs what the smaller world saves), before trying
    // the smaller sizes again.
    static constexpr int kHoldPeriods = 40;

    // A fixed scale (automatic off), clamped to [kFloor, 1].
    void fix(float scale);
    // Chosen from the frames from now on, starting at 1.
    void automatic();
    bool isAutomatic() const { return automatic_; }

    // The busy time of one frame (seconds: the frame's work, without the wait for the display).
    void frameTook(double seconds);
    float scale() const { return scale_; }

  private:
    bool automatic_ = false;
    float scale_ = 1.0f;
    double sum_ = 0.0;
    int frames_ = 0;
    double fullSizeAverage_ = 0.0;  // the last settled average at full size (0: none yet)
    int holdPeriods_ = 0;
};

// The off-screen frame buffer the world is drawn into below the window's size, then stretched
// onto the window's own frame buffer. Uses only what OpenGL 3.3 core and OpenGL ES 3.0 share
// (render buffers and a blit), so the browser build draws the same way.
class WorldTarget {
  public:
    WorldTarget() = default;
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    // The size the world is drawn at for a window of width x height at scale (at least 1 x 1).
    static int scaled(int size, float scale);

    // Binds a frame buffer of width x height pixels (made or resized as needed) to draw into;
    // false when the GL refused it, and the window's own frame buffer is bound instead.
    bool begin(int width, int height);
    // Stretches what was drawn onto the window's frame buffer of windowWidth x windowHeight and
    // binds that again.
    void finish(int windowWidth, int windowHeight);

  private:
    void release();
    unsigned frameBuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
};

}  // namespace corvel::window
