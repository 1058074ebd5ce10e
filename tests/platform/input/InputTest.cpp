/*
 * Drives an engine's Input service by hand and checks what game code would see of it: axes and key
 * states, pointer and touch events sent to objects, clicks, typed text, the cursor and the quit
 * request. The fixture owns one engine, and objects made by probed() report into its events list,
 * so the order of events across several objects can be compared at once. Pressed, released and
 * movement readings last until frame() runs, so where a test calls frame() is part of what it
 * checks. The quit test uses no fixture: it builds its own engine and a store on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Cursor.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

using namespace corvel;

namespace {

// Records every pointer event its object hears, as "NAME@OBJECT".
class PointerProbe : public Component, public PointerHandler {
    CORVEL_COMPONENT(PointerProbe)

  public:
    // Shared by all probes, so events of several objects land in one list in the order they
    // happened. It must point at a live vector before a probe hears anything, since note() writes
    // straight through it.
    static std::vector<std::string>* record;
    bool throwOnDown = false;

    void onPointerDown(const PointerEvent&) override {
        // Throwing before note() leaves no "down" entry, so the list shows that the handler did
        // not finish.
        if (throwOnDown) throw std::runtime_error("probe refuses");
        note("down");
    }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onPointerExit(const PointerEvent&) override { note("exit"); }
    void onDrag(const PointerEvent& e) override {
        // Only the whole part of x is kept: a delta of (2, 1) is noted as "drag 2", and its y does
        // not show.
        note("drag " + std::to_string(static_cast<int>(e.delta.x)));
    }
    void onDrop(const PointerEvent&) override { note("drop"); }
    void onEndDrag(const PointerEvent&) override { note("endDrag"); }

  private:
    void note(const std::string& what) { record->push_back(what + "@" + gameObject().name()); }
};
std::vector<std::string>* PointerProbe::record = nullptr;

// Counts its button's clicks.
class Clicks : public Component {
    CORVEL_COMPONENT(Clicks)

  public:
    // The click test names the method to its Button as the string "hit", so both names must stay
    // the same.
    static void reflect(ClassBuilder<Clicks>& c) { c.op("hit", &Clicks::hit); }
    int count = 0;
    void hit() { ++count; }
};

class InputTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the pointer must be set to the new events
    // vector each time.
    void SetUp() override { PointerProbe::record = &events; }
    void frame() { engine.runFrame(1.0 / 60.0); }
    GameObject* probed(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name, parent);
        o->addComponent<PointerProbe>();
        return o;
    }

    Engine engine;
    Input& input = engine.service<Input>();
    std::vector<std::string> events;
};

TEST_F(InputTest, PointerAxesAndButtonLastOneFrame) {
    // The starting position is read, not assumed to be zero; the expected positions are worked out
    // from it.
    const CanvasPoint start = input.pointerPosition();
    input.movePointer({12.0f, -5.0f});
    input.movePointer({3.0f, 0.0f});
    input.scroll(-1.5f);
    input.pressPointer(nullptr);
    // Movement to the right and up reads positive; the position is on the canvas, y down.
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 15.0f);
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 5.0f);
    EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), -1.5f);
    EXPECT_EQ(input.pointerPosition(), (CanvasPoint{start.x + 15.0f, start.y - 5.0f}));
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(input.pointerPressed());
    // The new frame clears movement, scroll and the pressed edge, while the position and the held
    // state carry over.
    frame();
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 0.0f);
    EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(input.pointerPosition(), (CanvasPoint{start.x + 15.0f, start.y - 5.0f}));
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerPressed());
    input.releasePointer();
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_TRUE(input.pointerReleased());
    frame();
    EXPECT_FALSE(input.pointerReleased());
    EXPECT_FLOAT_EQ(input.axis("no such axis"), 0.0f);
}

TEST_F(InputTest, KeysHeldPressedReleasedAndTheDirectionAxes) {
    input.setKey("left", true);
    input.setKey("w", true);
    EXPECT_TRUE(input.key("left"));
    EXPECT_TRUE(input.keyPressed("left"));
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0f);
    frame();
    EXPECT_TRUE(input.key("left"));
    EXPECT_FALSE(input.keyPressed("left"));
    // A key reported down again while held is no new press.
    input.setKey("left", true);
    EXPECT_FALSE(input.keyPressed("left"));
    // "left" is still held, so its -1 and the +1 of "d" cancel to 0. Once "left" is released, "d"
    // alone gives 1.
    input.setKey("d", true);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    input.setKey("left", false);
    EXPECT_FALSE(input.key("left"));
    EXPECT_TRUE(input.keyReleased("left"));
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1.0f);
    frame();
    EXPECT_FALSE(input.keyReleased("left"));
    // Releasing a key that is not down is nothing.
    input.setKey("space", false);
    EXPECT_FALSE(input.keyReleased("space"));
}

TEST_F(InputTest, PressDragAndDropReachTheirObjectsInOrder) {
    GameObject* handle = probed("Handle");
    GameObject* slot = probed("Slot");
    input.pressPointer(handle);
    input.movePointer({4.0f, 0.0f});
    input.movePointer({2.0f, 1.0f});
    input.pointerOver(slot);
    // Handle stays the pressed object although the pointer has left it, so it still gets "up" and
    // "endDrag"; the drop goes to Slot, the object now under the pointer, between those two.
    input.releasePointer();
    EXPECT_EQ(events, (std::vector<std::string>{"down@Handle", "drag 4@Handle", "drag 2@Handle",
                                                "exit@Handle", "up@Handle", "drop@Slot",
                                                "endDrag@Handle"}));
    // Movement with the button up drags nothing.
    events.clear();
    input.movePointer({5.0f, 0.0f});
    EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, EventsOfAnObjectWithoutHandlerGoToTheNearestParentWithOne) {
    GameObject* area = probed("Area");
    GameObject* picture = engine.createObject("Picture", area);
    input.pressPointer(picture);
    // The pointer did not move while pressed, so no drag began and neither a drop nor an endDrag
    // follows.
    input.releasePointer();
    EXPECT_EQ(events, (std::vector<std::string>{"down@Area", "up@Area"}));
}

TEST_F(InputTest, ReleaseOnThePressedButtonClicksItAndReleaseElsewhereDoesNot) {
    GameObject* owner = engine.createObject("Owner");
    Clicks* clicks = owner->addComponent<Clicks>();
    GameObject* buttonObject = engine.createObject("Button");
    buttonObject->addComponent<Button>(clicks, "hit");
    input.pressPointer(buttonObject);
    EXPECT_EQ(clicks->count, 0);
    input.releasePointer();
    EXPECT_EQ(clicks->count, 1);
    input.pressPointer(buttonObject);
    // The button was pressed, but nothing is under the pointer at release, so the count stays at
    // 1.
    input.pointerOver(nullptr);
    input.releasePointer();
    EXPECT_EQ(clicks->count, 1);
}

TEST_F(InputTest, FingersHaveTheirPhasesAndLeaveWhatTheyTouchedWhenLifted) {
    GameObject* pad = probed("Pad");
    input.touchDown(3, {100.0f, 200.0f}, pad);
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].fingerId, 3);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    // Began lasts only for the frame of the touch; a finger that has not moved since then turns
    // Stationary.
    frame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.touchMove(3, {10.0f, -4.0f});
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.firstTouchDelta(), (CanvasPoint{10.0f, -4.0f}));
    EXPECT_EQ(input.touches()[0].position, (CanvasPoint{110.0f, 196.0f}));
    // A finger is not the mouse.
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 0.0f);
    EXPECT_FALSE(input.pointerHeld());
    frame();
    EXPECT_EQ(input.firstTouchDelta(), (CanvasPoint{}));
    // A lifted finger stays in the list as Ended for the rest of the frame, so game code can still
    // see it go; the next frame removes it.
    input.touchUp(3);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    frame();
    EXPECT_TRUE(input.touches().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"down@Pad", "drag 10@Pad", "up@Pad", "drop@Pad",
                                                "endDrag@Pad", "exit@Pad"}));
    // Moving or lifting a finger that is not down is nothing.
    input.touchMove(3, {1.0f, 1.0f});
    input.touchUp(3);
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(InputTest, TypingGoesToThePressedFieldOnly) {
    GameObject* fieldObject = engine.createObject("Name");
    InputField* field = fieldObject->addComponent<InputField>();
    field->characterLimit = 6;
    // No field has the focus yet, so the text reaches none, but typedText() still reports it for
    // this frame.
    input.typeText("lost");
    EXPECT_EQ(field->text, "");
    EXPECT_EQ(input.typedText(), "lost");
    input.pressPointer(fieldObject);
    input.releasePointer();
    EXPECT_EQ(input.focusedField(), field);
    input.typeText("Jos\xc3\xa9");  // five bytes, four characters
    EXPECT_EQ(field->text, "Jos\xc3\xa9");
    // Backspace takes off a whole character: both bytes of the last one go, leaving three of the
    // five bytes.
    input.setKey("backspace", true);
    EXPECT_EQ(field->text, "Jos");
    // "Jos" and "eph!" make seven characters against a limit of six, so only the "!" is dropped.
    input.typeText("eph!");
    EXPECT_EQ(field->text, "Joseph");  // cut at the limit
    frame();
    EXPECT_EQ(input.typedText(), "");
    // A press on nothing takes the focus away, whereas the release above left it in place.
    input.pressPointer(nullptr);
    EXPECT_EQ(input.focusedField(), nullptr);
    input.typeText("x");
    EXPECT_EQ(field->text, "Joseph");
}

TEST_F(InputTest, AFailingHandlerCostsAnErrorLineAndTheRestGoesOn) {
    GameObject* pad = probed("Pad");
    pad->getComponent<PointerProbe>()->throwOnDown = true;
    input.pressPointer(pad);
    input.releasePointer();
    EXPECT_EQ(events, (std::vector<std::string>{"up@Pad"}));
    ASSERT_FALSE(engine.log().lines().empty());
    // The line names the component type, the method and the exception's text, in that order.
    EXPECT_EQ(engine.log().lines().back(), "error: PointerProbe.onPointerDown: probe refuses");
}

TEST_F(InputTest, TheCursorFacadeKeepsItsStateOnTheInputService) {
    EXPECT_TRUE(Cursor::visible());
    EXPECT_FALSE(Cursor::locked());
    // The Cursor calls name no engine, yet the change must show on the input service of the
    // fixture's engine.
    Cursor::setVisible(false);
    Cursor::setLocked(true);
    EXPECT_FALSE(input.cursorVisible());
    EXPECT_TRUE(input.cursorLocked());
}

TEST(Quit, AQuitRequestMakesTheStoreDurableAtOnce) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("corvel-quit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".db");
    // A file left by an earlier run with the same seed could already hold the coins, and the test
    // would then pass without a write.
    std::filesystem::remove(file);
    {
        // The inner scope destroys the reader and the engine before the files are removed below.
        Engine engine;
        engine.store().open(file);
        engine.store().setInt("coins", 250);
        EXPECT_FALSE(Application::quitRequested());
        // No frame runs between this call and the read below, so the quit itself must have written
        // the value.
        Application::quit();
        EXPECT_TRUE(engine.quitRequested());
        // Read from another connection while the game still runs.
        Store reader;
        ASSERT_TRUE(reader.open(file));
        EXPECT_EQ(reader.getInt("coins", 0), 250);
    }
    std::filesystem::remove(file);
    // SQLite keeps these side files next to a database in write-ahead mode; removing one that does
    // not exist is no error.
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
}

}  // namespace
