#include "window/WorldTarget.h"

#include <algorithm>
#include <cmath>

#include "window/Gl.h"

namespace corvel::window {

void ResolutionGovernor::fix(float scale) {
    automatic_ = false;
    scale_ = std::clamp(std::isfinite(scale) ? scale : 1.0f, kFloor, 1.0f);
    sum_ = 0.0;
    frames_ = 0;
}

void ResolutionGovernor::automatic() {
    automatic_ = true;
    scale_ = 1.0f;
    sum_ = 0.0;
    frames_ = 0;
    fullSizeAverage_ = 0.0;
    holdPeriods_ = 0;
}

void ResolutionGovernor::frameTook(double seconds) {
    if (!automatic_ || !std::isfinite(seconds) || seconds < 0.0) return;
    sum_ += seconds;
    if (++frames_ < kSettleFrames) return;
    const double average = sum_ / frames_;
    sum_ = 0.0;
    frames_ = 0;
    const bool fullSize = scale_ >= 1.0f;
    if (fullSize) {
        fullSizeAverage_ = average;
        if (holdPeriods_ > 0) {
            --holdPeriods_;
            return;
        }
    }
    // The world's share of the frame shrinks with its area, so one step down frees about a fifth
    // of it; going up again needs room for that fifth and more, so the scale does not swing.
    if (average > kBudget * 0.95) {
        if (scale_ > kFloor + kStep * 0.5f) {
            scale_ = std::max(kFloor, scale_ - kStep);
        } else if (fullSizeAverage_ > 0.0 && average >= fullSizeAverage_ * 0.97) {
            // Even the floor is no faster than full size: what the stretch onto the window costs
            // eats what the smaller world saves. Full size it is, for a good while.
            scale_ = 1.0f;
            holdPeriods_ = kHoldPeriods;
        }
    } else if (average < kBudget * 0.6) {
        scale_ = std::min(1.0f, scale_ + kStep);
    }
    // Steps land on tenths, never drift.
    scale_ = std::round(scale_ * 10.0f) / 10.0f;
}

WorldTarget::~WorldTarget() {
    release();
}

int WorldTarget::scaled(int size, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
}

void WorldTarget::release() {
    if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    frameBuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

bool WorldTarget::begin(int width, int height) {
    if (failed_) return false;
    if (!frameBuffer_ || width != width_ || height != height_) {
        release();
        glGenFramebuffers(1, &frameBuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A GL that cannot draw off-screen draws the world at full size from now on.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            release();
            failed_ = true;
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    return true;
}

void WorldTarget::finish(int windowWidth, int windowHeight) {
    // The renderer leaves its scissor on, and a blit keeps to it.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace corvel::window
