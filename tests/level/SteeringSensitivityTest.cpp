#include <gtest/gtest.h>

#include <string>

#include "level/LevelFixture.h"
#include "level/SteeringSensitivity.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/PlayerSettings.h"

using namespace corvel;

namespace {

class SteeringSensitivityTest : public LevelFixture {
  protected:
    SteeringSensitivity& feel() {
        SteeringSensitivity* found = engine().findObjectOfType<SteeringSensitivity>(true);
        if (!found) throw std::runtime_error("no SteeringSensitivity in the scene");
        return *found;
    }
    Slider& slider(int scheme) {
        return feel().sliders.at(static_cast<std::size_t>(scheme)).require();
    }
    float applied() { return engine().service<VehicleSettings>().steerSensitivity(); }
};

}  // namespace

TEST_F(SteeringSensitivityTest, EachSchemeKeepsItsOwnStoredSensitivityAndTheBusSteersByIt) {
    store().setFloat("SteerSensitivity0", 0.7f);
    store().setFloat("SteerSensitivity1", 1.6f);
    store().setInt("Controll", 1);
    GameManager& gm = startLevel(0);
    // The sliders show what is stored; a scheme never set shows 1.
    EXPECT_FLOAT_EQ(slider(0).value(), 0.7f);
    EXPECT_FLOAT_EQ(slider(1).value(), 1.6f);
    EXPECT_FLOAT_EQ(slider(2).value(), 1.0f);
    EXPECT_FLOAT_EQ(slider(1).minValue, VehicleSettings::kMinSteerSensitivity);
    EXPECT_FLOAT_EQ(slider(1).maxValue, VehicleSettings::kMaxSteerSensitivity);
    // Tilt is in use: its sensitivity drives the bus.
    EXPECT_FLOAT_EQ(applied(), 1.6f);

    // Choosing another scheme in the level brings its own sensitivity.
    gm.setControlls(0);
    frames(1);
    EXPECT_FLOAT_EQ(applied(), 0.7f);
    gm.setControlls(2);
    frames(1);
    EXPECT_FLOAT_EQ(applied(), 1.0f);

    // A slider the player moves is stored at once and, for the scheme in use, applied.
    slider(2).setValue(1.8f);
    frames(1);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity2", -1.0f), 1.8f);
    EXPECT_FLOAT_EQ(applied(), 1.8f);
    slider(0).setValue(0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity0", -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(applied(), 1.8f);

    // Written to the store by anything else, the scheme's sensitivity applies from the next frame.
    store().setFloat("SteerSensitivity2", 1.3f);
    frames(1);
    EXPECT_FLOAT_EQ(applied(), 1.3f);
}

TEST_F(SteeringSensitivityTest, AHandEditedValueIsKeptWithinBounds) {
    store().setFloat("SteerSensitivity0", 40.0f);
    store().setInt("Controll", 0);
    startLevel(0);
    EXPECT_FLOAT_EQ(applied(), VehicleSettings::kMaxSteerSensitivity);
    EXPECT_FLOAT_EQ(slider(0).value(), VehicleSettings::kMaxSteerSensitivity);
    // A mode that no scheme picks (a pad's stick) steers as made.
    engine().service<VehicleSettings>().mobileControlMode =
        static_cast<int>(MobileControlMode::Joystick);
    frames(1);
    EXPECT_FLOAT_EQ(applied(), 1.0f);
    EXPECT_FLOAT_EQ(PlayerSettings::steerSensitivity(5), 1.0f);
}
