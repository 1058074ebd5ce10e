#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level/CutsceneSkip.h"
#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "platform/input/Input.h"

using namespace corvel;

namespace {

// The ways a player asks to skip: each pressed for one frame.
struct Press {
    const char* name;
    std::function<void(Input&)> down;
    std::function<void(Input&)> up;
};
const Press kTap{"a tap",
                 [](Input& i) {
                     i.touchDown(0, {640, 360}, nullptr);
                 },
                 [](Input& i) { i.touchUp(0); }};
const Press kClick{"a click", [](Input& i) { i.pressPointer(nullptr); },
                   [](Input& i) { i.releasePointer(); }};
const Press kSpace{"Space", [](Input& i) { i.setKey("space", true); },
                   [](Input& i) { i.setKey("space", false); }};
const Press kEnter{"Enter", [](Input& i) { i.setKey("return", true); },
                   [](Input& i) { i.setKey("return", false); }};

class CutsceneSkipTest : public LevelPlay {
  protected:
    void press(const Press& p) {
        p.down(engine().service<Input>());
        frames(1);
        p.up(engine().service<Input>());
        frames(1);
    }
    int seenBits() { return store().getInt(CutsceneSkip::kSeenKey, 0); }
    GameObject& skipHint() { return *engine().findObject("SkipHint"); }
};

}  // namespace

// An opening seen to its end before ends at a tap, a click, Space or Enter with the hand-over
// to the driver, which then does not come again at 15 seconds; one not seen yet plays whole and
// is remembered as seen at its end.
TEST_F(CutsceneSkipTest, AnOpeningSeenBeforeEndsAtOnceWithTheHandOver) {
    struct Case {
        const char* name;
        int level;  // levels 0 and 4 open with cutscene 0, level 1 with cutscene 2
        int seen;   // the cutscenes seen before, by bit
        Press press;
        bool skipped;
    };
    const Case cases[] = {
        {"the first viewing", 0, 0, kTap, false},
        {"seen before, a tap", 0, 1 << 0, kTap, true},
        {"seen before, a click", 4, 1 << 0, kClick, true},
        {"seen before, Space", 0, 1 << 0, kSpace, true},
        {"seen before, Enter", 0, (1 << 0) | (1 << 5), kEnter, true},
        {"another one seen", 1, 1 << 0, kEnter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.press.name);
        restart();
        store().setInt(CutsceneSkip::kSeenKey, c.seen);
        store().setInt("CurrentLevel", c.level);
        store().setInt("isfirstgame", 1);
        load("GameScene");
        seconds(3.0);
        GameManager& gm = level();
        ASSERT_TRUE(gm.isInvoking("startLevelAfterCutscn"));
        EXPECT_EQ(skipHint().activeInHierarchy(), c.skipped) << "the skip is offered";
        press(c.press);
        EXPECT_EQ(gm.LevelInfoPanel->activeInHierarchy(), c.skipped);
        EXPECT_EQ(gm.MainCanvus->activeSelf(), c.skipped);
        EXPECT_EQ(gm.isInvoking("startLevelAfterCutscn"), !c.skipped);
        const int k = gm.cutsceneOfLevel(c.level);
        EXPECT_EQ(gm.TimeLineObjects[static_cast<std::size_t>(k)]->activeSelf(), !c.skipped);
        EXPECT_FALSE(skipHint().activeInHierarchy());
        seconds(12.5);  // past the 15 seconds of the opening
        EXPECT_TRUE(gm.LevelInfoPanel->activeInHierarchy());
        EXPECT_TRUE(gm.MainCanvus->activeSelf());
        EXPECT_FALSE(gm.isInvoking("startLevelAfterCutscn"));
        EXPECT_EQ(seenBits(), c.seen | (1 << k)) << "seen to its end, or skipped when seen";
        EXPECT_TRUE(noErrors());
    }
}

// An arrival seen before ends at a press with the fare credited and the level-complete panel
// shown at once, as 12 seconds later; the first one runs its 12 seconds and is then remembered.
TEST_F(CutsceneSkipTest, AnArrivalSeenBeforeEndsAtOnceWithTheFareAndThePanel) {
    for (const bool seenBefore : {false, true}) {
        SCOPED_TRACE(seenBefore ? "seen before" : "the first arrival");
        restart();
        store().setInt(CutsceneSkip::kSeenKey, seenBefore ? 1 << CutsceneSkip::kArrivalBit : 0);
        GameManager& gm = startLevel(0);
        gm.ok();
        gm.totalPas = 3;
        const int wallet = coins();
        ASSERT_TRUE(runIntoArrival());
        ASSERT_TRUE(arrival().isInvoking("gameSuccessfull"));
        EXPECT_EQ(skipHint().activeInHierarchy(), seenBefore);
        press(kSpace);
        EXPECT_EQ(gm.gameComPanel->activeInHierarchy(), seenBefore);
        const int fare = 3 * DefineDes::define->Rent;
        EXPECT_EQ(coins(), seenBefore ? wallet + fare : wallet);
        gameSeconds(12.5);
        EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
        EXPECT_EQ(coins(), wallet + fare) << "the fare is credited once";
        EXPECT_TRUE(logged("game success"));
        EXPECT_EQ((seenBits() >> CutsceneSkip::kArrivalBit) & 1, 1);
        EXPECT_TRUE(noErrors());
    }
}
