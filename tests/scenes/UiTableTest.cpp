/*
 * Checks UI tables in two stages: checkUiTable compares rows with a controller's reflected class
 * without creating anything, and UiBuilder creates the objects, fills the controller's fields and
 * connects the buttons. UiProbe stands in as the controller and records what reaches it, so tests
 * can read its fields after a build and its counters after a click. The last two tests apply the
 * same row data to the real gameplay table, checking its names against GameManager, its toll
 * captions and the room around the cab mirrors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/TeskAds.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "scenes/GameData.h"
#include "scenes/GameplayUi.h"
#include "scenes/UiTable.h"

using namespace corvel;
using namespace corvel::ui;

namespace {

// A controller as a menu would have one: a panel, a label, a list of images, a slider, an input
// field and a dispatcher of button names.
class UiProbe : public Component {
    CORVEL_COMPONENT(UiProbe)

  public:
    // The strings given here are what a row's fills and calls look up, so they must match the
    // table's spelling. `presses` is registered although it is a plain number: a row that tries to
    // fill it must be refused.
    static void reflect(ClassBuilder<UiProbe>& c) {
        c.field("Panel", &UiProbe::Panel)
            .field("Title", &UiProbe::Title)
            .field("Stars", &UiProbe::Stars)
            .field("Volume", &UiProbe::Volume)
            .field("Name", &UiProbe::Name)
            .field("presses", &UiProbe::presses)
            .op("ButtonPress", &UiProbe::ButtonPress)
            .op("close", &UiProbe::close);
    }
    Ref<GameObject> Panel;
    Ref<TextLabel> Title;
    // A list field takes more than one row: each row that fills it adds an entry, in table order.
    std::vector<Ref<GameObject>> Stars;
    Ref<Slider> Volume;
    Ref<InputField> Name;
    // Counts calls of close, not of ButtonPress, which records its argument in `pressed`.
    int presses = 0;
    std::vector<std::string> pressed;

    void ButtonPress(const std::string& name) { pressed.push_back(name); }
    void close() { ++presses; }
};

const ClassInfo& probeClass() {
    return classInfoOf<UiProbe>();
}

// A valid table with the row kinds and options the build test looks at. Canvas comes first because
// a parent must be an earlier row. Panel and the second star are hidden, two rows fill Stars, and
// Name has a limit of 4 that is shorter than its text "Player".
UiTable probeTable() {
    return {
        object("Canvas"),
        panel("Panel", "Canvas", {0.1f, 0.1f, 0.8f, 0.8f}).hidden().fills("Panel"),
        label("Title", "Panel", "Garage", {0.2f, 0.1f, 0.6f, 0.1f}).fills("Title"),
        image("Star 1", "Panel", "star", {0.2f, 0.3f, 0.1f, 0.1f}).fills("Stars"),
        image("Star 2", "Panel", "star", {0.3f, 0.3f, 0.1f, 0.1f}).hidden().fills("Stars"),
        slider("Volume", "Panel", {0.2f, 0.5f, 0.6f, 0.05f}).range(0.0f, 10.0f).fills("Volume"),
        inputField("Name", "Panel", "Player", {0.2f, 0.6f, 0.6f, 0.05f}).limit(4).fills("Name"),
        button("Play", "Canvas", "Play", {0.4f, 0.9f, 0.2f, 0.1f})
            .calls("ButtonPress", Arg{std::string("Play")}),
        button("Close", "Panel", "X", {0.85f, 0.1f, 0.05f, 0.05f}).calls("close").disabled(),
    };
}

std::string checkError(const UiTable& table) {
    try {
        // No named targets are passed, so a row that calls an operation on another target, such as
        // Ads, has to be reported as unknown.
        checkUiTable("probe", table, probeClass());
    } catch (const UiTableError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(UiTable, BuildsEveryKindAndWiresTheControllerFields) {
    Engine engine;
    // The controller must exist before the builder, which takes a reference to it and writes into
    // its fields during build.
    UiProbe* probe = engine.createObject("Probe")->addComponent<UiProbe>();
    UiBuilder builder(engine, "probe", *probe);
    builder.build(probeTable());

    // The builder finds objects by row name, so this compares the field with the very object made
    // for the row, not just with any object.
    ASSERT_EQ(probe->Panel.get(), builder.object("Panel"));
    EXPECT_FALSE(probe->Panel->activeSelf());
    EXPECT_EQ(probe->Panel->parent(), builder.object("Canvas"));
    ASSERT_TRUE(probe->Title.get());
    EXPECT_EQ(probe->Title->text, "Garage");
    EXPECT_FLOAT_EQ(probe->Title->rect.width, 0.6f);
    // Asserted because the next lines index the list. The order is checked too: it has to follow
    // the rows.
    ASSERT_EQ(probe->Stars.size(), 2u);
    EXPECT_EQ(probe->Stars[0].get(), builder.object("Star 1"));
    EXPECT_EQ(probe->Stars[1].get(), builder.object("Star 2"));
    EXPECT_TRUE(probe->Stars[0]->activeSelf());
    EXPECT_FALSE(probe->Stars[1]->activeSelf());
    ASSERT_TRUE(probe->Volume.get());
    EXPECT_FLOAT_EQ(probe->Volume->maxValue, 10.0f);
    ASSERT_TRUE(probe->Name.get());
    EXPECT_EQ(probe->Name->text, "Play") << "the starting text is cut at the character limit";
    // The row names no sprite; a panel brings its own.
    EXPECT_EQ(builder.widget<Image>("Panel")->sprite, "panel");

    // A button sends its argument to the controller's operation; a disabled one does nothing.
    engine.runFrame(0.0);
    EXPECT_TRUE(builder.widget<Button>("Play")->click());
    EXPECT_EQ(probe->pressed, std::vector<std::string>{"Play"});
    // Close also hangs under the hidden Panel, so the flag set by disabled() is checked by itself
    // before the click.
    EXPECT_FALSE(builder.widget<Button>("Close")->interactable);
    EXPECT_FALSE(builder.widget<Button>("Close")->click());
    EXPECT_EQ(probe->presses, 0);
}

TEST(UiTable, ButtonsReachNamedTargetsAndAttachedComponents) {
    Engine engine;
    UiProbe* probe = engine.createObject("Probe")->addComponent<UiProbe>();
    // Three probes of one class take part: the controller, this one and the helper built from the
    // table. Each has its own count, so the counts tell which of them a click reached.
    UiProbe* other = engine.createObject("Other")->addComponent<UiProbe>();
    UiBuilder builder(engine, "probe", *probe);
    // Registers an object that no row creates under the name that on("Other") uses.
    builder.addTarget("Other", other);
    builder.build({
        object("Canvas"),
        button("ToOther", "Canvas", "", {}).calls("close").on("Other"),
        object("Helper", "Canvas").with<UiProbe>(),
        button("ToHelper", "Canvas", "", {}).calls("close").on("Helper"),
    });
    // The component was attached by the row itself through with<UiProbe>(), so no addTarget is
    // needed: the row's name serves as the target.
    UiProbe* helper = builder.object("Helper")->getComponent<UiProbe>();
    ASSERT_TRUE(helper);
    engine.runFrame(0.0);
    builder.widget<Button>("ToOther")->click();
    builder.widget<Button>("ToHelper")->click();
    builder.widget<Button>("ToHelper")->click();
    // The helper is clicked twice and the other probe once, so swapped targets would show. The
    // controller stays at 0, because a button with a target must not call the controller as well.
    EXPECT_EQ(other->presses, 1);
    EXPECT_EQ(helper->presses, 2);
    EXPECT_EQ(probe->presses, 0);
}

TEST(UiTable, BadRowsAreNamedWithWhatIsWrong) {
    struct Case {
        UiRow row;
        const char* error;
    };
    // Each row is checked behind a valid Canvas row, which gives most of them their parent and
    // makes a second Canvas a duplicate.
    const Case cases[] = {
        {label("Title", "Nowhere", "", {}),
         "ui table probe: row Title: the parent Nowhere is not an earlier row"},
        {object("Canvas"), "ui table probe: row Canvas: the name is used twice"},
        {button("B", "Canvas", "", {}).calls("open"),
         "ui table probe: row B: class UiProbe has no operation open"},
        {button("B", "Canvas", "", {}).calls("ButtonPress"),
         "ui table probe: row B: the operation ButtonPress takes one argument"},
        {button("B", "Canvas", "", {}).calls("close", Arg{1LL}),
         "ui table probe: row B: the operation close takes no argument"},
        {button("B", "Canvas", "", {}).calls("close").on("Ads"),
         "ui table probe: row B: the target Ads is unknown"},
        {label("L", "Canvas", "", {}).calls("close"),
         "ui table probe: row L: only a button calls an operation"},
        {label("L", "Canvas", "", {}).fills("Titel"),
         "ui table probe: row L: class UiProbe has no field Titel"},
        {label("L", "Canvas", "", {}).fills("presses"),
         "ui table probe: row L: the field presses holds no scene reference"},
    };
    // The Canvas row alone passes, so an error in the loop can only come from the row added to it.
    EXPECT_EQ(checkError({object("Canvas")}), "");
    for (const Case& c : cases) EXPECT_EQ(checkError({object("Canvas"), c.row}), c.error);

    // Building reports a field whose type the row's object does not carry.
    Engine engine;
    UiProbe* probe = engine.createObject("Probe")->addComponent<UiProbe>();
    UiBuilder builder(engine, "probe", *probe);
    try {
        // Title exists and holds a scene reference, so its name is fine; the mismatch is that an
        // image object has no TextLabel to put there.
        builder.build({image("Picture", "", "star", {}).fills("Title")});
        ADD_FAILURE() << "an image cannot fill a text label field";
    } catch (const UiTableError& e) {
        EXPECT_STREQ(e.what(),
                     "ui table probe: row Picture: the object does not carry what the field "
                     "Title holds");
    }
}

TEST(UiTable, GameplayTableIsConsistentWithTheLevelController) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    // The table depends on loaded data, the fuel panel and the control schemes, so the check
    // covers the shipped values.
    const UiTable table = gameplayUi(data.world.fuelPanel, data.menu.controlSchemes);
    EXPECT_NO_THROW(checkUiTable("gameplay", table, classInfoOf<GameManager>(),
                                 {{"TeskAds", &classInfoOf<TeskAds>()}}));
    // The toll's captions show the toll the plaza charges.
    int tollCaptions = 0;
    // The captions are compared as fixed text. A change of the toll needs a change here, and a
    // third row with one of these captions fails as well as a missing one.
    for (const UiRow& row : table)
        if (row.caption == "Toll plaza: 50 coins" || row.caption == "Pay 50") ++tollCaptions;
    EXPECT_EQ(tollCaptions, 2);
}

// The cab view's mirrors are pictures, and a picture takes the clicks of whatever lies under it:
// they must lie clear of every button and label on the driving view's own canvases.
TEST(UiTable, CabMirrorsCoverNothingOfTheDrivingView) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const UiTable table = gameplayUi(data.world.fuelPanel, data.menu.controlSchemes);
    for (const UiRow& mirror : busMirrors()) {
        for (const UiRow& row : table) {
            // Only rows directly under these two canvases count; rows nested deeper are passed
            // over.
            if (row.parent != "GamePlayCanvus" && row.parent != "dashCanvus") continue;
            if (row.kind != UiKind::Button && row.kind != UiKind::Label) continue;
            const Rect& a = mirror.rect;
            const Rect& b = row.rect;
            // Two rectangles overlap when they do so on both axes. The comparisons are strict, so
            // touching edges are allowed: a mirror from 0 to 0.25 and a button starting at 0.25
            // are clear of each other.
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                         b.y < a.y + a.height)
                << mirror.name << " covers " << row.name;
        }
    }
}
