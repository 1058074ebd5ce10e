#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "city/TimeOfDay.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"

using namespace corvel;

namespace {

float brightness(const Vector3& c) {
    return c.x + c.y + c.z;
}

}  // namespace

// The clock through a whole day: where the sun stands, how bright the sky and the ambient light
// are, and when the lamps are on, hour by hour.
TEST(TimeOfDay, TheLightFollowsTheClockRoundTheDay) {
    enum class Sun { High, Up, OnHorizon, Down, Deep };
    struct Case {
        float hour;
        Sun sun;
        bool lampsLit;
        bool moonlight;
    };
    const Case cases[] = {
        {12.0f, Sun::High, false, false},      // noon
        {9.0f, Sun::High, false, false},       // the morning
        {15.0f, Sun::High, false, false},      // the afternoon
        {7.0f, Sun::Up, false, false},         // low in the morning
        {17.5f, Sun::Up, false, false},        // a quarter of an hour before the lamps
        {17.9f, Sun::Up, true, false},         // under 3 degrees: lamps on while the sun sets
        {6.0f, Sun::OnHorizon, true, false},   // sunrise
        {18.0f, Sun::OnHorizon, true, false},  // sunset
        {6.3f, Sun::Up, false, false},         // lamps off again once the sun is 3 degrees up
        {TimeOfDay::kDuskHour, Sun::Down, true, true},  // the moon just rising
        {TimeOfDay::kNightHour, Sun::Deep, true, true},
        {0.0f, Sun::Deep, true, true},  // midnight
        {3.0f, Sun::Deep, true, true},
    };
    const float lampsBelow = std::sin(TimeOfDay::kLampsBelowDegrees * 3.14159265f / 180.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE("hour " + std::to_string(c.hour));
        const Daylight d = TimeOfDay::daylightAt(c.hour);
        const float height = d.sunDirection.y;
        EXPECT_NEAR(glm::length(d.sunDirection), 1.0f, 1e-5f);
        switch (c.sun) {
            case Sun::High:
                EXPECT_GT(height, 0.5f);
                break;
            case Sun::Up:
                EXPECT_GT(height, 0.0f);
                EXPECT_LT(height, 0.5f);
                break;
            case Sun::OnHorizon:
                EXPECT_NEAR(height, 0.0f, 1e-5f);
                break;
            case Sun::Down:
                EXPECT_LT(height, 0.0f);
                EXPECT_GT(height, -0.3f);
                break;
            case Sun::Deep:
                EXPECT_LT(height, -0.3f);
                break;
        }
        EXPECT_EQ(d.lampsLit, c.lampsLit);
        EXPECT_EQ(d.lampsLit, height < lampsBelow);
        EXPECT_EQ(brightness(d.moonColour) > 0.0f, c.moonlight);
        // No sunlight falls from well under the horizon, and its glow in the sky fades after.
        if (height < -0.1f) {
            EXPECT_EQ(brightness(d.sunColour), 0.0f);
        }
        if (height < -0.15f) {
            EXPECT_EQ(d.sunGlow, 0.0f);
        }
        if (height < 0.0f) {
            EXPECT_LT(d.sunGlow, 1.0f);
        }
        if (height > 0.0f) {
            EXPECT_EQ(d.sunGlow, 1.0f);
        }
    }
}

// From noon through dusk to midnight the sky, the ambient light and the air only ever darken, and
// the morning mirrors the evening.
TEST(TimeOfDay, EveningDarkensSteadilyAndTheMorningMirrorsIt) {
    Daylight before = TimeOfDay::daylightAt(12.0f);
    for (float h = 12.25f; h <= 24.0f; h += 0.25f) {
        SCOPED_TRACE("hour " + std::to_string(h));
        const Daylight now = TimeOfDay::daylightAt(h);
        EXPECT_LE(brightness(now.skyAmbient), brightness(before.skyAmbient) + 1e-5f);
        EXPECT_LE(brightness(now.groundAmbient), brightness(before.groundAmbient) + 1e-5f);
        EXPECT_LE(brightness(now.skyColour), brightness(before.skyColour) + 1e-5f);
        EXPECT_LE(brightness(now.sunColour), brightness(before.sunColour) + 1e-5f);
        EXPECT_LE(now.sunDirection.y, before.sunDirection.y + 1e-5f);
        const Daylight morning = TimeOfDay::daylightAt(24.0f - h);
        EXPECT_NEAR(morning.sunDirection.y, now.sunDirection.y, 1e-4f);
        EXPECT_NEAR(brightness(morning.skyAmbient), brightness(now.skyAmbient), 1e-4f);
        EXPECT_EQ(morning.lampsLit, now.lampsLit);
        before = now;
    }
    const Daylight day = TimeOfDay::daylightAt(TimeOfDay::kDayHour);
    const Daylight dusk = TimeOfDay::daylightAt(TimeOfDay::kDuskHour);
    const Daylight night = TimeOfDay::daylightAt(TimeOfDay::kNightHour);
    EXPECT_GT(brightness(day.skyAmbient), brightness(dusk.skyAmbient) * 2.0f);
    EXPECT_GT(brightness(dusk.skyAmbient), brightness(night.skyAmbient) * 2.0f);
    EXPECT_GT(brightness(day.fogColour), brightness(night.fogColour) * 5.0f);
}

// The clock goes round: hours beyond a day, before it, or not a number at all.
TEST(TimeOfDay, HoursAreTakenRoundTheClock) {
    struct Case {
        float given;
        float hour;
    };
    const Case cases[] = {{36.0f, 12.0f},
                          {-2.0f, 22.0f},
                          {24.0f, 0.0f},
                          {48.5f, 0.5f},
                          {NAN, TimeOfDay::kDayHour},
                          {INFINITY, TimeOfDay::kDayHour}};
    for (const Case& c : cases) {
        TimeOfDay time;
        time.setHour(c.given);
        EXPECT_NEAR(time.hour, c.hour, 1e-4f) << c.given;
        EXPECT_EQ(time.lampsLit, TimeOfDay::daylightAt(c.hour).lampsLit) << c.given;
    }
    EXPECT_EQ(TimeOfDay::hourOf("day"), TimeOfDay::kDayHour);
    EXPECT_EQ(TimeOfDay::hourOf("dusk"), TimeOfDay::kDuskHour);
    EXPECT_EQ(TimeOfDay::hourOf("night"), TimeOfDay::kNightHour);
    EXPECT_LT(TimeOfDay::hourOf("Night"), 0.0f);
    EXPECT_LT(TimeOfDay::hourOf(""), 0.0f);
}

namespace {

// A gameplay scene of the real game in an engine of its own.
class SceneTime : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = std::make_shared<GameData>(loadGameData(CORVEL_DATA_DIR));
        registerGameScenes(engine_, data_);
        engine_.store().setInt("isfirstgame", 1);
    }
    TimeOfDay& play(const std::string& scene, int level) {
        engine_.store().setInt("CurrentLevel", level);
        engine_.loadScene(scene);
        for (int i = 0; i < 3; ++i) engine_.runFrame(kFrame);
        TimeOfDay* time = engine_.findObjectOfType<TimeOfDay>();
        if (!time) throw std::runtime_error("no time of day in " + scene);
        return *time;
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) engine_.runFrame(kFrame);
    }
    static constexpr double kFrame = 1.0 / 60.0;
    std::shared_ptr<GameData> data_;
    Engine engine_;
};

}  // namespace

// Each level is played at the time of day its data gives it, and stays there; a level index out
// of the list (a hand-edited save) is played by day.
TEST_F(SceneTime, EachLevelIsPlayedAtItsOwnTimeOfDay) {
    for (int level : {0, 5, 13, 19, 99, -1}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        const bool known = level >= 0 && level < static_cast<int>(data_->levels.size());
        const float expected =
            known ? TimeOfDay::hourOf(data_->levels[static_cast<std::size_t>(level)].timeOfDay)
                  : TimeOfDay::kDayHour;
        for (const char* scene : {"GameScene", "GameScene2"}) {
            TimeOfDay& time = play(scene, level);
            EXPECT_FALSE(time.cycle) << scene;
            EXPECT_EQ(time.hour, expected) << scene;
            EXPECT_EQ(time.lampsLit, TimeOfDay::daylightAt(expected).lampsLit) << scene;
            seconds(30.0);
            EXPECT_EQ(time.hour, expected) << scene << ": the clock stands still in a level";
        }
    }
}

// Free drive starts at its start's time of day and its clock runs round: a day in the data's
// minutes of game time, standing still while the game is paused; the lamps come on at dusk.
TEST_F(SceneTime, FreeDriveRunsTheClockRoundTheDay) {
    TimeOfDay& time = play("GameScene1", 0);
    ASSERT_TRUE(time.cycle);
    EXPECT_EQ(time.cycleMinutes, data_->dayCycleMinutes);
    const float start = time.hour;
    EXPECT_NEAR(start, TimeOfDay::kDayHour, 0.01f);
    EXPECT_FALSE(time.lampsLit);
    // A minute of game time is an hour of the day at 24 minutes a day round.
    const float hoursPerSecond = 24.0f / (data_->dayCycleMinutes * 60.0f);
    seconds(60.0);
    EXPECT_NEAR(time.hour - start, 60.0f * hoursPerSecond, 0.02f);
    engine_.setTimeScale(0.0);
    const float paused = time.hour;
    seconds(10.0);
    EXPECT_EQ(time.hour, paused);
    engine_.setTimeScale(1.0);
    time.setHour(TimeOfDay::kDuskHour - 1.0f);
    EXPECT_FALSE(time.lampsLit);
    seconds(1.0 / hoursPerSecond);
    EXPECT_TRUE(time.lampsLit);
    EXPECT_NEAR(time.hour, TimeOfDay::kDuskHour, 0.05f);
}
