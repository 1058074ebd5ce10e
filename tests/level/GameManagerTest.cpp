#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "SoundHandler.h"
#include "TeskAds.h"
#include "VehicleController.h"
#include "VehicleSettings.h"

using namespace corvel;

TEST_F(LevelFixture, ChosenBusStartsOnTheLevelStartAfterTheCutscene) {
    store().setInt("CurrentLevel", 5);
    store().setInt("CurrentBus", 2);
    load("GameScene");
    EXPECT_TRUE(errors().empty()) << errors().front();
    GameManager& gm = level();
    EXPECT_EQ(gm.curL, 5);
    EXPECT_EQ(gm.curB, 2);
    EXPECT_FALSE(gm.Buses[2]->activeSelf());
    EXPECT_TRUE(gm.TimeLineObjects[2]->activeSelf()) << "level 5 plays cutscene 2";
    ASSERT_TRUE(gm.instantiatedBus);
    EXPECT_EQ(gm.instantiatedBus->parent(), &gm.parentOfCutScnBuses[2]->gameObject());
    seconds(15.1);
    EXPECT_TRUE(gm.Buses[2]->activeInHierarchy());
    EXPECT_FALSE(gm.TimeLineObjects[2]->activeSelf());
    EXPECT_TRUE(gm.LevelInfoPanel->activeInHierarchy());
    EXPECT_EQ(gm.PassengerInfotext->text, "7");
    EXPECT_EQ(gm.timerInfoText->text, "4 min");
    const Vector3 start = data().levels[5].start.position;
    EXPECT_NEAR(gm.Buses[2]->transform().position().x, start.x, 0.5f);
    EXPECT_NEAR(gm.Buses[2]->transform().position().z, start.z, 0.5f);
    EXPECT_TRUE(errors().empty()) << errors().front();
}
