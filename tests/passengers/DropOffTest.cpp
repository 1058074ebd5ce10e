#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "passengers/DropPassengers.h"

using namespace corvel;

namespace {

class DropOff : public LevelPlay {
  protected:
    DropPassengers& dropOff() {
        DropPassengers* found = engine().findObjectOfType<DropPassengers>(true);
        if (!found) throw std::runtime_error("no drop-off in the scene");
        return *found;
    }
    // The alighting figures standing on the kerb: the shown children of the drop-off point.
    int figuresOnTheKerb() {
        const std::vector<Transform*>& placed = dropOff().instanPos->children();
        return static_cast<int>(std::count_if(placed.begin(), placed.end(), [](const Transform* t) {
            return t->gameObject().activeInHierarchy();
        }));
    }
    int insta() const {
        const auto& lines = engine_->log().lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), std::string("insta")));
    }
};

}  // namespace

TEST_F(DropOff, PassengersAlightTwoSecondsIntoTheArrivalOfAWonLevel) {
    GameManager& gm = startLevel(0, 0);
    gm.totalPas = 3;
    EXPECT_FALSE(DefineDes::define->Reached) << "the gate is shut while the level is driven";
    ASSERT_TRUE(runIntoArrival());
    const double arrivedAt = now();
    gameSeconds(1.9 - (now() - arrivedAt));
    EXPECT_EQ(figuresOnTheKerb(), 0);
    gameSeconds(0.3);
    EXPECT_TRUE(DefineDes::define->Reached);
    EXPECT_EQ(figuresOnTheKerb(), 3);
    EXPECT_EQ(insta(), 1);
    // Each figure keeps its template's placement beside the drop-off point.
    DropPassengers& drop = dropOff();
    ASSERT_EQ(drop.newPass.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Vector3 offset = drop.newPass[i]->transform().position() - drop.instanPos->position();
        const Vector3 local = drop.DropedPass[i]->transform().localPosition();
        EXPECT_NEAR(offset.x, local.x, 1e-4f);
        EXPECT_NEAR(offset.z, local.z, 1e-4f);
    }
    // Running into the arrival again starts nothing over (a level is judged once); every
    // figure stays to the end of the level.
    EXPECT_FALSE(runIntoArrival());
    gameSeconds(2.5);
    EXPECT_EQ(figuresOnTheKerb(), 3);
    EXPECT_EQ(insta(), 1);
    gameSeconds(10.0);
    EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
    EXPECT_EQ(figuresOnTheKerb(), 3);
    EXPECT_TRUE(noErrors());
}

TEST_F(DropOff, NobodyAlightsFromALevelThatFailsOrWhileTheGateIsShut) {
    GameManager& gm = startLevel(3, 0);
    gm.totalPas = 4;  // one short of the level's minimum
    ASSERT_TRUE(runIntoArrival());
    ASSERT_TRUE(gm.IsGameFail);
    engine().setTimeScale(1.0);  // the fail panel froze the game; let physics run on
    seconds(3.0);
    EXPECT_EQ(figuresOnTheKerb(), 0);

    // Asked directly with the gate shut, the drop-off makes nothing and says nothing.
    dropOff().spawnPass();
    EXPECT_EQ(figuresOnTheKerb(), 0);
    EXPECT_TRUE(dropOff().newPass.empty());
    EXPECT_EQ(insta(), 0);
    EXPECT_TRUE(noErrors());
}
