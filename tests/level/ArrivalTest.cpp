#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

using namespace corvel;

namespace {

// Counts the solid objects its object runs into.
class CollisionProbe : public Component {
    CORVEL_COMPONENT(CollisionProbe)

  public:
    int hits = 0;
    void onCollisionEnter(const Collision&) override { ++hits; }
};

int countLines(const Logger& log, const std::string& line) {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
}

}  // namespace

using Arrival = LevelPlay;

struct ShortCase {
    int level;
    int passengers;
    const char* reason;
};

TEST_F(Arrival, TooFewPassengersFailsTheLevelWithTheMinimum) {
    // Level 3 asks for 5 passengers, level 0 for 2.
    for (const ShortCase c : {ShortCase{3, 4, "Pick Atleast 5 Passengers"},
                              ShortCase{0, 0, "Pick Atleast 2 Passengers"}}) {
        SCOPED_TRACE(c.level);
        restart();
        GameManager& gm = startLevel(c.level, 0);
        gm.totalPas = c.passengers;
        const int wallet = coins();
        ASSERT_TRUE(runIntoArrival());
        EXPECT_EQ(gm.FailReasonText->text, c.reason);
        EXPECT_TRUE(gm.FailPanel->activeInHierarchy());
        EXPECT_FALSE(gm.GamePlayCanvus->activeInHierarchy());
        EXPECT_TRUE(gm.IsGameFail);
        EXPECT_EQ(engine().timeScale(), 0.0);
        // Nothing of the arrival scene plays, and nothing is paid later.
        TimeLineScript& a = arrival();
        EXPECT_FALSE(a.timeline->isPlaying());
        EXPECT_FALSE(a.animCamera->activeSelf());
        EXPECT_FALSE(at(a.AnimationBuses, 0)->activeSelf());
        EXPECT_TRUE(gm.mainCamera->activeSelf());
        EXPECT_FALSE(engine().isInvoking(a, "gameSuccessfull"));
        EXPECT_EQ(coins(), wallet);
        EXPECT_TRUE(noErrors());
    }
}

TEST_F(Arrival, EnoughPassengersPlayTheArrivalAndPayTheFareTwelveSecondsLater) {
    store().setInt("coins", 100);
    GameManager& gm = startLevel(3, 1);  // bus 1 takes 30 a passenger
    gm.totalPas = 5;                     // exactly the minimum
    gm.tollPaid = 40;
    ASSERT_TRUE(runIntoArrival());
    const double arrivedAt = now();
    TimeLineScript& a = arrival();
    EXPECT_EQ(a.curL, 3);
    EXPECT_EQ(a.curB, 1);
    EXPECT_TRUE(a.Blackground->activeInHierarchy());
    EXPECT_TRUE(a.animCamera->activeInHierarchy());
    EXPECT_TRUE(a.characters->activeInHierarchy());
    EXPECT_FALSE(a.CarCamera->activeSelf());
    EXPECT_TRUE(at(a.AnimationBuses, 1)->activeInHierarchy());
    EXPECT_FALSE(at(a.AnimationBuses, 0)->activeSelf());
    EXPECT_TRUE(a.timeline->isPlaying());
    EXPECT_TRUE(gm.GameCompleted);
    EXPECT_FALSE(gm.IsGameFail);
    EXPECT_TRUE(gm.carController->canControl) << "the driver keeps the bus during the arrival";

    gameSeconds(11.9 - (now() - arrivedAt));
    EXPECT_EQ(coins(), 100);
    EXPECT_FALSE(gm.gameComPanel->activeSelf());
    gameSeconds(0.2);
    EXPECT_EQ(DefineDes::define->totalReward, 110);  // 5 x 30 - 40
    EXPECT_EQ(coins(), 210);
    EXPECT_EQ(gm.rewardText->text, "110");
    EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
    EXPECT_EQ(gm.endPassText->text, "5");
    EXPECT_EQ(gm.EndTollText->text, "40");
    EXPECT_TRUE(logged("game success"));
    EXPECT_EQ(engine().timeScale(), 1.0);
    EXPECT_TRUE(noErrors());
}

TEST_F(Arrival, BackdropShowsOnlyOnItsLevels) {
    struct Case {
        int level;
        bool backdrop;
    };
    for (const Case c : {Case{4, false}, Case{5, true}, Case{1, true}, Case{13, false},
                         Case{16, true}, Case{17, false}}) {
        SCOPED_TRACE(c.level);
        restart();
        GameManager& gm = startLevel(c.level, 0);
        gm.totalPas = at(gm.MinimumPasengers, c.level);
        ASSERT_TRUE(runIntoArrival());
        EXPECT_EQ(arrival().Blackground->activeSelf(), c.backdrop);
        EXPECT_TRUE(arrival().timeline->isPlaying());
    }
    // The whole table of levels, as the arrival judges it.
    for (int l = 0; l < 20; ++l) {
        const bool dark = l == 1 || l == 2 || l == 3 || l == 5 || l == 6 || l == 7 || l == 8 ||
                          l == 11 || l == 12 || l == 14 || l == 15 || l == 16;
        EXPECT_EQ(TimeLineScript::showsBlackground(l), dark) << l;
    }
}

TEST_F(Arrival, TimeOutDuringTheTwelveSecondsFailsNothing) {
    GameManager& gm = startLevel(0, 0);
    gm.ok();
    gm.totalPas = 2;
    ASSERT_TRUE(runIntoArrival());
    const double arrivedAt = now();
    // The countdown is three ticks from running out.
    gm.curTime = 0;
    gm.Sec = 3;
    gameSeconds(4.0);
    EXPECT_FALSE(gm.Check) << "the countdown has run out";
    EXPECT_EQ(gm.SecT->text, "0");
    EXPECT_FALSE(gm.IsGameFail);
    EXPECT_FALSE(gm.FailPanel->activeSelf());
    EXPECT_EQ(engine().timeScale(), 1.0);
    EXPECT_FALSE(logged("game fail"));
    gameSeconds(12.1 - (now() - arrivedAt));
    EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
    EXPECT_FALSE(gm.FailPanel->activeSelf());
}

// The arrival judges a level once: the bus touching it again before the level-complete panel
// (backing up and running in again) neither starts the arrival over nor pays the fare twice.
TEST_F(Arrival, ASecondTouchBeforeThePanelNeitherRunsTheArrivalAgainNorPaysAgain) {
    store().setInt("coins", 0);
    GameManager& gm = startLevel(0, 0);
    gm.totalPas = 3;
    ASSERT_TRUE(runIntoArrival());
    const double firstAt = now();
    gameSeconds(3.0);
    EXPECT_FALSE(runIntoArrival()) << "the second touch ran the arrival again";
    EXPECT_GT(arrival().timeline->time(), 2.5) << "the timeline goes on from the first touch";
    gameSeconds(12.1 - (now() - firstAt));
    EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
    gameSeconds(13.0);
    EXPECT_EQ(countLines(engine().log(), "game success"), 1);
    EXPECT_EQ(coins(), 3 * 30);
    EXPECT_EQ(gm.rewardText->text, "90");
    EXPECT_TRUE(noErrors());
}

TEST_F(Arrival, OnlyTheBusIsJudged) {
    GameManager& gm = startLevel(3, 0);
    gm.totalPas = 0;
    // A solid body of another tag sent into the arrival object.
    const Transform& target = arrivalObject().transform();
    GameObject* crate = engine().createObject("Crate");
    crate->transform().setPosition(target.position() - target.forward() * 4.0f);
    BoxCollider* box = crate->addComponent<BoxCollider>();
    box->size = {1.0f, 1.0f, 1.0f};
    crate->addComponent<Rigidbody>()->velocity = target.forward() * 5.0f;
    CollisionProbe* probe = crate->addComponent<CollisionProbe>();
    frames(90);
    ASSERT_EQ(probe->hits, 1) << "the crate reached the arrival";
    EXPECT_FALSE(gm.IsGameFail);
    EXPECT_FALSE(arrival().timeline->isPlaying());
}
