#include <gtest/gtest.h>

#include "level/CoachingHints.h"
#include "window/KeyboardControls.h"

namespace corvel::window {
namespace {

// Holds keys for a number of 1/60 s frames.
void hold(KeyboardDriving& driving, const DrivingKeys& keys, int frames) {
    for (int i = 0; i < frames; ++i) driving.update(keys, 1.0f / 60.0f);
}

TEST(KeyboardDriving, ATapTurnsTheWheelALittleAndHoldingWindsOnToFullLock) {
    KeyboardDriving driving;
    DrivingKeys right;
    right.right = true;
    hold(driving, right, 3);  // a tap: 50 ms
    EXPECT_GT(driving.steer(), 0.0f);
    EXPECT_LT(driving.steer(), 0.15f);
    hold(driving, right, 30);  // held for over half a second
    EXPECT_FLOAT_EQ(driving.steer(), 1.0f);
    hold(driving, DrivingKeys{}, 12);  // let go for 0.2 s: on its way back
    EXPECT_GT(driving.steer(), 0.0f);
    EXPECT_LT(driving.steer(), 0.5f);
    hold(driving, DrivingKeys{}, 12);
    EXPECT_FLOAT_EQ(driving.steer(), 0.0f);
}

TEST(KeyboardDriving, TheOtherKeyFirstBringsTheWheelBackAtTheReturnRate) {
    KeyboardDriving driving;
    DrivingKeys left;
    left.left = true;
    hold(driving, left, 60);
    EXPECT_FLOAT_EQ(driving.steer(), -1.0f);
    DrivingKeys right;
    right.right = true;
    hold(driving, right, 18);  // 0.3 s: the return time brings it to the centre
    EXPECT_NEAR(driving.steer(), 0.0f, 0.06f);
    hold(driving, right, 60);
    EXPECT_FLOAT_EQ(driving.steer(), 1.0f);
}

TEST(KeyboardDriving, PedalsOpenSmoothlyAndCloseAtOnceAndAnIdleKeyboardStaysOutOfTheWay) {
    KeyboardDriving driving;
    hold(driving, DrivingKeys{}, 30);
    EXPECT_FALSE(driving.engaged());
    DrivingKeys go;
    go.throttle = true;
    hold(driving, go, 6);  // 0.1 s of a 0.25 s opening
    EXPECT_NEAR(driving.throttle(), 0.4f, 0.02f);
    EXPECT_TRUE(driving.engaged());
    hold(driving, go, 30);
    EXPECT_FLOAT_EQ(driving.throttle(), 1.0f);
    DrivingKeys stop;
    stop.brake = true;
    stop.handbrake = true;
    hold(driving, stop, 1);
    EXPECT_FLOAT_EQ(driving.throttle(), 0.0f);
    EXPECT_GT(driving.brake(), 0.0f);
    EXPECT_TRUE(driving.handbrake());
}

TEST(KeyBindings, EveryKeyOfTheHelpIsNamedOnceAndPressesSomething) {
    const auto lines = helpLines();
    for (const KeyBinding& binding : buttonKeys()) {
        EXPECT_FALSE(binding.buttons.empty()) << binding.key;
        int named = 0;
        for (const auto& [key, what] : lines) named += key == binding.key ? 1 : 0;
        EXPECT_EQ(named, 1) << binding.key;
    }
}

// The keys the hints name are the window's: a button's key is bound to buttons, and the one key
// that presses no button (the accelerator's) is the help's throttle key.
TEST(KeyBindings, EveryKeyAHintNamesIsBoundByTheWindow) {
    const auto lines = helpLines();
    for (std::size_t i = 0; i < CoachingHints::kCauseCount; ++i) {
        const auto words = CoachingHints::wordsFor(static_cast<CoachingHints::Cause>(i));
        SCOPED_TRACE(words.before);
        const std::string key = words.key;
        if (!words.control) {
            bool bound = false;
            for (const KeyBinding& b : buttonKeys()) bound = bound || key == b.key;
            EXPECT_TRUE(bound) << "key " << key << " presses none of the game's buttons";
            continue;
        }
        bool throttle = false;
        for (const auto& [keys, what] : lines)
            throttle = throttle || (keys.rfind(key + " ", 0) == 0 && what == "throttle");
        EXPECT_TRUE(throttle) << "key " << key << " is not the throttle key";
        EXPECT_EQ(std::string(words.control), "GAS");
    }
}

}  // namespace
}  // namespace corvel::window
