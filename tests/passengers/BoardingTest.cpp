#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/StopPlay.h"
#include "passengers/Boardrd.h"
#include "passengers/DefineDes.h"
#include "platform/ui/Button.h"

using namespace corvel;

namespace {

// The first level with the bus in play: the stop on its route holds three passengers.
class Boarding : public StopPlay {
  protected:
    GameManager& play() {
        GameManager& gm = startLevel(0, 0);
        EXPECT_EQ(stop("BusStop1").TotalPassengers, 3);
        return gm;
    }
    Passengers_Board& stop1() { return stop("BusStop1"); }
    DefineDes& profile() { return DefineDes::define.require(); }
    Vector3 doorPoint() { return profile().destination->position(); }
    // The doors as the player sees them: the shared flag, the bus's door animation, the control
    // flag and which camera shows.
    void expectDoors(bool open, const std::string& when) {
        SCOPED_TRACE(when);
        GameManager& gm = level();
        EXPECT_EQ(Passengers_Board::ReadyToBoard, open);
        EXPECT_EQ(doors().getBool("OpenDoors"), open);
        EXPECT_EQ(bus().canControl, !open);
        EXPECT_EQ(profile().passCamera->activeSelf(), open);
        EXPECT_EQ(gm.mainCamera->activeSelf(), !open);
        EXPECT_EQ(gm.doorBlue->activeSelf(), !open);
        EXPECT_EQ(gm.doorDasboard->activeSelf(), !open);
        // Open doors can always be closed, by one control: the stop's own door button where the
        // bus stands at a stop, the close button anywhere else.
        const bool stopButton = stop1().openDoor->activeInHierarchy();
        EXPECT_EQ(gm.doorClose->activeSelf(), open && !stopButton) << "one control closes them";
    }
    // The caption a door button shows now.
    std::string caption(const std::string& button) {
        return object(button).getComponent<Button>()->label;
    }
};

float flatDistance(Vector3 a, Vector3 b) {
    a.y = b.y = 0.0f;
    return glm::length(a - b);
}

}  // namespace

TEST_F(Boarding, OpenDoorsBoardTheStopOneByOneAndTheLastBoardingClosesThem) {
    GameManager& gm = play();
    Passengers_Board& s = stop1();
    ASSERT_TRUE(s.arrow->activeSelf());
    ASSERT_FALSE(s.openDoor->activeSelf());
    standAt("BusStop1");
    EXPECT_FALSE(s.arrow->activeSelf());
    EXPECT_TRUE(s.openDoor->activeInHierarchy());
    for (const auto& p : s.passengers)
        EXPECT_EQ(p->getComponent<Boardrd>()->_boardedPassengers.get(), &s);

    // Standing with the doors shut moves nobody.
    const std::vector<Vector3> waiting = positions(s);
    steps(10);
    EXPECT_EQ(positions(s), waiting);
    EXPECT_EQ(logCount("Reached All Players"), 0);

    gm.doorOpen();
    expectDoors(true, "opened");
    EXPECT_TRUE(logged("DoorAnim Button Clicked"));

    // Every step brings each waiting passenger nearer the door, and they board one at a time.
    std::vector<int> boardedAtStep;
    for (int step = 0; step < 3000 && s.CurrentPassengers < 3; ++step) {
        std::vector<float> before;
        for (const auto& p : s.passengers)
            before.push_back(flatDistance(p->transform().position(), doorPoint()));
        const int aboard = gm.totalPas;
        steps(1);
        ASSERT_LE(gm.totalPas - aboard, 1) << "two boarded in one step";
        if (gm.totalPas > aboard) boardedAtStep.push_back(step);
        for (std::size_t i = 0; i < s.passengers.size(); ++i) {
            if (!s.passengers[i]->activeSelf()) continue;
            ASSERT_TRUE(walking(s, static_cast<int>(i)));
            ASSERT_LT(flatDistance(s.passengers[i]->transform().position(), doorPoint()), before[i])
                << "passenger " << i;
        }
    }
    ASSERT_EQ(boardedAtStep.size(), 3u);
    EXPECT_EQ(gm.totalPas, 3);
    for (const auto& p : s.passengers) EXPECT_FALSE(p->activeSelf());
    EXPECT_EQ(logCount("All Passengers DeActivated"), 4)
        << "once per boarding, once more when the stop is spent";

    // The last boarding closed the doors and spent the stop.
    expectDoors(false, "after the last boarding");
    EXPECT_FALSE(s.gameObject().getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(s.openDoor->activeSelf());

    // A spent stop never reacts again, even to doors opened inside it.
    driveAway();
    standAt("BusStop1");
    EXPECT_FALSE(s.openDoor->activeSelf());
    gm.doorOpen();
    const int stepsLogged = logCount("Reached All Players");
    steps(10);
    EXPECT_EQ(logCount("Reached All Players"), stepsLogged);
    EXPECT_EQ(gm.totalPas, 3);
    EXPECT_EQ(s.CurrentPassengers, 3);
    EXPECT_TRUE(noErrors());
}

// Every stop of the map (but a leftside one) can be served from the lane beside it: its passengers
// all board within half a minute of game time and the stop ends spent.
TEST_F(Boarding, EveryStopOfTheMapBoardsAllItsPassengersFromTheLaneBesideIt) {
    GameManager& gm = play();
    for (const auto& stopData : data().world.stops) {
        if (stopData.leftside) continue;  // such a stop boards nobody
        SCOPED_TRACE(stopData.name);
        Passengers_Board& s = stop(stopData.name);
        ASSERT_EQ(s.TotalPassengers, stopData.passengers);
        gm.totalPas = 0;
        standAt(stopData.name);
        ASSERT_TRUE(s.openDoor->activeInHierarchy()) << "the bus stands in the stop's volume";
        gm.doorOpen();
        EXPECT_TRUE(stepUntil([&] { return s.CurrentPassengers == s.TotalPassengers; }, 1500));
        EXPECT_EQ(gm.totalPas, stopData.passengers);
        EXPECT_FALSE(Passengers_Board::ReadyToBoard);
        EXPECT_FALSE(s.openDoor->activeSelf());
        driveAway();
    }
    EXPECT_TRUE(noErrors());
}

// One boarding step turns each passenger a tenth of the way towards the door and moves it by the
// smaller of the stop's speed and its fraction of the remaining way, the fraction held to 0..1.
TEST_F(Boarding, OneStepCoversTheSmallerOfTheSpeedAndTheFractionOfTheRemainingWay) {
    enum class Move { Speed, Fraction, Whole, None };
    struct Case {
        const char* name;
        float t;
        float speed;
        Move move;
    };
    const Case cases[] = {
        {"the speed limits the step", 0.08f, 0.03f, Move::Speed},
        {"the fraction limits the step", 0.005f, 0.5f, Move::Fraction},
        {"a fraction above 1 covers the whole way", 2.0f, 100.0f, Move::Whole},
        {"no fraction", 0.0f, 0.03f, Move::None},
        {"a negative fraction counts as none", -0.5f, 100.0f, Move::None},
        {"no speed", 0.08f, 0.0f, Move::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        GameManager& gm = play();
        Passengers_Board& s = stop1();
        s.t = c.t;
        s.speed = c.speed;
        standAt("BusStop1");
        gm.doorOpen();
        const Vector3 g = doorPoint();
        std::vector<Vector3> from = positions(s);
        std::vector<float> turnLeft;
        for (const auto& p : s.passengers) {
            const Vector3 facing = p->transform().forward();
            turnLeft.push_back(
                std::acos(glm::dot(facing, glm::normalize(g - p->transform().position()))));
        }
        steps(1);
        for (std::size_t i = 0; i < from.size(); ++i) {
            SCOPED_TRACE("passenger " + std::to_string(i));
            const Transform& walker = s.passengers[i]->transform();
            const float way = glm::length(g - from[i]);
            const float moved = c.move == Move::Speed      ? c.speed
                                : c.move == Move::Fraction ? c.t * way
                                : c.move == Move::Whole    ? way
                                                           : 0.0f;
            const Vector3 expected = from[i] + (g - from[i]) / way * moved;
            EXPECT_NEAR(walker.position().x, expected.x, 1e-4f);
            EXPECT_NEAR(walker.position().y, expected.y, 1e-4f);
            EXPECT_NEAR(walker.position().z, expected.z, 1e-4f);
            EXPECT_TRUE(walking(s, static_cast<int>(i)));
            const float turned = std::acos(glm::dot(walker.forward(), glm::normalize(g - from[i])));
            EXPECT_NEAR(turned, turnLeft[i] * 0.9f, 1e-3f) << "a tenth of the turn per step";
        }
    }
}

// The target is chosen by distance from the stop, not from the passengers: here the passengers
// stand behind the stop, each nearer the point the stop is farther from, and still head away from
// it.
TEST_F(Boarding, PassengersHeadForTheDoorPointNearerTheStop) {
    struct Case {
        const char* name;
        Vector3 right;  // where destination is put, from the stop
        Vector3 left;   // where destinationLeft is put, from the stop
        bool toRight;
    };
    const Case cases[] = {
        {"the right-hand point nearer", {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -5.8f}, true},
        {"the left-hand point nearer", {0.0f, 0.0f, -5.8f}, {0.0f, 0.0f, 5.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        GameManager& gm = play();
        Passengers_Board& s = stop1();
        standAt("BusStop1");
        const Vector3 at = s.transform().position();
        profile().destination->setPosition(at + c.right);
        profile().destinationLeft->setPosition(at + c.left);
        const Vector3 target =
            (c.toRight ? profile().destination : profile().destinationLeft)->position();
        const Vector3 other =
            (c.toRight ? profile().destinationLeft : profile().destination)->position();
        const std::vector<Vector3> from = positions(s);
        for (const Vector3& p : from)
            ASSERT_LT(glm::length(other - p), glm::length(target - p))
                << "each passenger stands nearer the other point";
        gm.doorOpen();
        steps(1);
        for (std::size_t i = 0; i < from.size(); ++i)
            EXPECT_NEAR(glm::length(target - s.passengers[i]->transform().position()),
                        glm::length(target - from[i]) - s.speed, 1e-4f)
                << "passenger " << i;
    }
}

// Door points as far from the stop as each other, or a stop marked leftside: the boarding step
// runs and logs at every step but moves nobody, and the doors open and close as usual.
TEST_F(Boarding, OnATieOrAtALeftsideStopNobodyMovesAndTheDoorsStillWork) {
    for (const bool tie : {true, false}) {
        SCOPED_TRACE(tie ? "equidistant door points" : "leftside stop");
        restart();
        GameManager& gm = play();
        Passengers_Board& s = stop1();
        standAt("BusStop1");
        if (tie) {
            const Vector3 both = s.transform().position() + Vector3(3.0f, 0.0f, 4.0f);
            profile().destination->setPosition(both);
            profile().destinationLeft->setPosition(both);
        } else {
            s.leftside = true;
        }
        const std::vector<Vector3> waiting = positions(s);
        gm.doorOpen();
        steps(200);
        EXPECT_EQ(positions(s), waiting);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(walking(s, i)) << i;
        EXPECT_EQ(logCount("Reached All Players"), 200);
        EXPECT_EQ(gm.totalPas, 0);
        expectDoors(true, "still open after four seconds");
        gm.doorOpen();
        expectDoors(false, "closed by the next press");
        gm.doorOpen();
        expectDoors(true, "and open again");
        EXPECT_TRUE(noErrors());
    }
}

// One seat left and three walking: the first to touch the door boards, the others stop where they
// are, still walking; the next press closes the doors and the one after only says the bus is full.
TEST_F(Boarding, WithOneSeatLeftTheFirstToTouchBoardsAndTheRestStandStill) {
    GameManager& gm = play();
    Passengers_Board& s = stop1();
    gm.totalPas = profile().Passlimit - 1;
    standAt("BusStop1");
    gm.doorOpen();
    ASSERT_TRUE(stepUntil([&] { return gm.totalPas == profile().Passlimit; }));
    std::vector<int> left;
    for (int i = 0; i < 3; ++i)
        if (s.passengers[static_cast<std::size_t>(i)]->activeSelf()) left.push_back(i);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(s.CurrentPassengers, 1);

    const std::vector<Vector3> stopped = positions(s);
    steps(100);
    EXPECT_EQ(positions(s), stopped);
    for (int i : left) EXPECT_TRUE(walking(s, i)) << i;
    EXPECT_EQ(gm.totalPas, profile().Passlimit);
    expectDoors(true, "the stop is not spent");

    gm.doorOpen();
    expectDoors(false, "the press with the bus full closes the doors");
    EXPECT_FALSE(gm.passengerLimitText->activeSelf());
    gm.doorOpen();
    expectDoors(false, "the press after leaves them shut");
    EXPECT_TRUE(gm.passengerLimitText->activeInHierarchy());
    EXPECT_EQ(logCount("DoorAnim Button Clicked"), 1);
    gameSeconds(1.9);
    EXPECT_TRUE(gm.passengerLimitText->activeSelf());
    gameSeconds(0.2);
    EXPECT_FALSE(gm.passengerLimitText->activeSelf());
    EXPECT_EQ(positions(s), stopped);
    EXPECT_TRUE(noErrors());
}

// Capacity is judged before walking, not at the door: two passengers that reach the door in the
// same step both board, and the bus ends one over its limit.
TEST_F(Boarding, TwoPassengersTouchingTheDoorInOneStepBothBoard) {
    GameManager& gm = play();
    Passengers_Board& s = stop1();
    const int limit = profile().Passlimit;
    gm.totalPas = limit - 1;
    standAt("BusStop1");
    // Two passengers side by side, a short walk from the door; the third further off.
    const Vector3 near = doorPoint() + bus().transform().right() * 1.5f;
    s.passengers[0]->transform().setPosition(near);
    s.passengers[1]->transform().setPosition(near);
    steps(1);
    ASSERT_EQ(gm.totalPas, limit - 1);
    gm.doorOpen();
    ASSERT_TRUE(stepUntil([&] { return gm.totalPas >= limit; }, 200));
    EXPECT_EQ(gm.totalPas, limit + 1);
    EXPECT_EQ(s.CurrentPassengers, 2);
    EXPECT_FALSE(s.passengers[0]->activeSelf());
    EXPECT_FALSE(s.passengers[1]->activeSelf());
    ASSERT_TRUE(s.passengers[2]->activeSelf());
    const Vector3 third = s.passengers[2]->transform().position();
    steps(50);
    EXPECT_EQ(s.passengers[2]->transform().position(), third) << "the bus is over its limit";
    EXPECT_EQ(gm.totalPas, limit + 1);
}

// Closing the doors mid-walk freezes the passengers and opening lets them go on; leaving the stop
// mid-boarding shuts the boarding off, and the stop, left half-boarded, carries on on return.
TEST_F(Boarding, ClosingOrLeavingMidWalkHoldsTheStopAndTheBusComesBackForTheRest) {
    GameManager& gm = play();
    Passengers_Board& s = stop1();
    standAt("BusStop1");
    const std::vector<Vector3> waiting = positions(s);
    gm.doorOpen();
    steps(20);
    const std::vector<Vector3> walked = positions(s);
    ASSERT_NE(walked, waiting);

    gm.doorOpen();
    expectDoors(false, "closed mid-walk");
    steps(50);
    EXPECT_EQ(positions(s), walked);
    gm.doorOpen();
    steps(1);
    for (std::size_t i = 0; i < walked.size(); ++i)
        EXPECT_LT(flatDistance(s.passengers[i]->transform().position(), doorPoint()),
                  flatDistance(walked[i], doorPoint()))
            << "passenger " << i << " walks on";

    ASSERT_TRUE(stepUntil([&] { return gm.totalPas == 1; }));
    driveAway();
    EXPECT_FALSE(Passengers_Board::ReadyToBoard);
    EXPECT_FALSE(s.openDoor->activeSelf());
    EXPECT_TRUE(gm.doorBlue->activeSelf());
    EXPECT_TRUE(gm.doorDasboard->activeSelf());
    EXPECT_TRUE(gm.mainCamera->activeSelf());
    EXPECT_FALSE(profile().passCamera->activeSelf());
    EXPECT_TRUE(doors().getBool("OpenDoors")) << "leaving leaves the door animation alone";
    EXPECT_FALSE(bus().canControl) << "and the control flag";

    // A waiting passenger put against the door of the departed bus does not board.
    std::size_t w = 0;
    while (!s.passengers[w]->activeSelf()) ++w;
    const Vector3 home = s.passengers[w]->transform().position();
    s.passengers[w]->transform().setPosition(doorPoint());
    steps(3);
    EXPECT_TRUE(s.passengers[w]->activeSelf());
    EXPECT_EQ(gm.totalPas, 1);
    EXPECT_EQ(s.CurrentPassengers, 1);
    s.passengers[w]->transform().setPosition(home);
    steps(1);

    standAt("BusStop1");
    EXPECT_TRUE(s.openDoor->activeInHierarchy());
    EXPECT_EQ(s.CurrentPassengers, 1);
    gm.doorOpen();
    expectDoors(true, "opened again on return");
    ASSERT_TRUE(stepUntil([&] { return s.CurrentPassengers == 3; }));
    EXPECT_EQ(gm.totalPas, 3);
    expectDoors(false, "the stop is spent");
    EXPECT_FALSE(s.gameObject().getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(noErrors());
}

// Opening does not look at the bus's speed, so the bus can coast out with the doors open: leaving
// clears the shared flag only, and the next press treats the doors as shut.
TEST_F(Boarding, CoastingOutWithTheDoorsOpenLeavesThemOpenUntilTheNextPresses) {
    {
        SCOPED_TRACE("seats left");
        GameManager& gm = play();
        standAt("BusStop1");
        gm.doorOpen();
        driveAway();
        EXPECT_FALSE(Passengers_Board::ReadyToBoard);
        EXPECT_TRUE(doors().getBool("OpenDoors"));
        EXPECT_FALSE(bus().canControl);
        gm.doorOpen();
        expectDoors(true, "opened again away from the stop");
        EXPECT_EQ(logCount("DoorAnim Button Clicked"), 2);
        const int stepsLogged = logCount("Reached All Players");
        steps(20);
        EXPECT_EQ(logCount("Reached All Players"), stepsLogged)
            << "no stop around, no boarding step";
        gm.doorOpen();
        expectDoors(false, "the press after closes them");
        EXPECT_EQ(gm.totalPas, 0);
    }
    {
        SCOPED_TRACE("bus full");
        restart();
        GameManager& gm = play();
        standAt("BusStop1");
        gm.doorOpen();
        gm.totalPas = profile().Passlimit;
        driveAway();
        gm.doorOpen();
        EXPECT_TRUE(gm.passengerLimitText->activeInHierarchy());
        EXPECT_TRUE(bus().canControl);
        EXPECT_FALSE(Passengers_Board::ReadyToBoard);
        EXPECT_TRUE(doors().getBool("OpenDoors")) << "the door animation stays open";
        EXPECT_EQ(logCount("DoorAnim Button Clicked"), 1);
    }
    EXPECT_TRUE(noErrors());
}

// In the first game the first stop reached stops the bus and points at the door button; opening
// the doors takes the pointer away, closing them gives control back, and no later stop repeats it.
TEST_F(Boarding, FirstStopOfTheFirstGameStartsThePassengerTutorialOnce) {
    GameManager& gm = startLevel(0, 0, "GameScene", /*firstGame=*/true);
    gm.ok();
    gm.UserManualButton();
    ASSERT_TRUE(gm.Is1stGame);
    ASSERT_FALSE(gm.LevelInfoPanel->activeInHierarchy());
    standAt("BusStop1");
    EXPECT_TRUE(gm.DoorAnim->activeInHierarchy());
    EXPECT_FALSE(bus().canControl);
    EXPECT_EQ(store().getInt("isfirstgame", 0), 1);
    EXPECT_FALSE(gm.Is1stGame);
    EXPECT_TRUE(stop1().openDoor->activeInHierarchy());

    gm.doorOpen();
    EXPECT_FALSE(gm.DoorAnim->activeSelf());
    gm.doorOpen();
    EXPECT_TRUE(bus().canControl);

    driveAway();
    standAt("BusStop2");
    EXPECT_FALSE(gm.DoorAnim->activeSelf());
    EXPECT_TRUE(bus().canControl);
    EXPECT_TRUE(stop("BusStop2").openDoor->activeInHierarchy());
    EXPECT_TRUE(noErrors());
}

// However the bus stands inside a stop's volume, at its corners or across it at any angle, the
// passengers waiting there all reach a door and board once the doors open.
TEST_F(Boarding, EveryPassengerBoardsWhereverAndHoweverTheBusStandsInTheStop) {
    struct Case {
        float across;  // from the volume's centre towards its side, as a share of the half-width
        float along;   // along the road, as a share of the half-length
        float yaw;     // the bus's heading from the road's direction, degrees
    };
    // Square across the stop's own line the two door points are exactly as far from the stop,
    // and nobody moves (a rule of its own): those stances stand a little aside of that line.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},   {0.0f, 0.0f, 180.0f},    {0.0f, 0.2f, 90.0f},  {0.0f, -0.2f, -90.0f},
        {0.0f, 0.0f, 45.0f},  {0.0f, 0.0f, 135.0f},    {0.0f, 0.0f, -45.0f}, {0.0f, 0.0f, -135.0f},
        {0.8f, 0.8f, 0.0f},   {0.8f, -0.8f, 0.0f},     {-0.8f, 0.8f, 0.0f},  {-0.8f, -0.8f, 0.0f},
        {0.8f, 0.8f, 180.0f}, {-0.8f, -0.8f, 180.0f},  {0.8f, 0.8f, 90.0f},  {0.8f, -0.8f, -90.0f},
        {-0.8f, 0.8f, 45.0f}, {-0.8f, -0.8f, -135.0f}, {0.8f, 0.0f, 60.0f},  {0.8f, 0.0f, -60.0f},
        {0.5f, 0.3f, 120.0f}, {0.6f, -0.4f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("across " + std::to_string(c.across) + " along " + std::to_string(c.along) +
                     " yaw " + std::to_string(c.yaw));
        restart();
        GameManager& gm = play();
        Passengers_Board& s = stop1();
        const BoxCollider& volume = *s.gameObject().getComponent<BoxCollider>();
        const Transform& at = s.transform();
        Vector3 local = volume.center;
        local.x += c.across * volume.size.value().x * 0.5f;
        local.z += c.along * volume.size.value().z * 0.5f;
        Vector3 where = at.transformPoint(local);
        where.y = 0.0f;
        bus().teleport(where, at.rotation() * math::euler({0.0f, c.yaw, 0.0f}));
        steps(1);
        ASSERT_TRUE(s.openDoor->activeInHierarchy()) << "the bus stands in the stop's volume";
        gm.doorOpen();
        EXPECT_TRUE(stepUntil([&] { return s.CurrentPassengers == s.TotalPassengers; }, 3000))
            << s.CurrentPassengers << " of " << s.TotalPassengers << " boarded";
        EXPECT_EQ(gm.totalPas, s.TotalPassengers);
        EXPECT_FALSE(Passengers_Board::ReadyToBoard) << "the last boarding closes the doors";
    }
    EXPECT_TRUE(noErrors());
}

// Every door button says what a press will do, at a stop and away from one, and open doors always
// leave a control on screen that closes them; leaving the stop counts the doors as shut.
TEST_F(Boarding, DoorButtonsSayWhatAPressWillDoAndOpenDoorsCanAlwaysBeClosed) {
    struct Case {
        const char* where;
        bool atStop;
    };
    for (const Case c : {Case{"at the stop", true}, Case{"away from any stop", false}}) {
        SCOPED_TRACE(c.where);
        restart();
        GameManager& gm = play();
        if (c.atStop)
            standAt("BusStop1");
        else
            driveAway();
        frames(1);
        EXPECT_EQ(caption("DoorButton"), "Open doors");
        if (c.atStop) {
            EXPECT_EQ(caption("OpenDoor BusStop1"), "Open doors");
        }
        ASSERT_TRUE(object("DoorButton").getComponent<Button>()->click());
        frames(1);
        expectDoors(true, "opened");
        const char* closer = c.atStop ? "OpenDoor BusStop1" : "DoorCloseButton";
        EXPECT_TRUE(object(closer).activeInHierarchy());
        EXPECT_EQ(caption(closer), "Close doors");
        EXPECT_EQ(gm.doorClose->activeInHierarchy(), !c.atStop)
            << "at a stop its own button is the one that closes them";
        ASSERT_TRUE(object(closer).getComponent<Button>()->click());
        frames(1);
        expectDoors(false, "closed by the control that showed");
        EXPECT_EQ(caption("DoorButton"), "Open doors");
        if (c.atStop) {
            EXPECT_EQ(caption("OpenDoor BusStop1"), "Open doors");
        }
        EXPECT_EQ(gm.totalPas, 0) << "shut at once: nobody had reached the door";
    }
    // Open at the stop and coasting out: the doors count as shut, the door button is back and
    // says it opens them.
    GameManager& gm = level();
    standAt("BusStop1");
    gm.doorOpen();
    driveAway();
    frames(1);
    EXPECT_FALSE(gm.doorClose->activeSelf());
    EXPECT_TRUE(gm.doorBlue->activeInHierarchy());
    EXPECT_EQ(caption("DoorButton"), "Open doors");
    EXPECT_TRUE(noErrors());
}
