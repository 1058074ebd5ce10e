#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Value.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Widget.h"

namespace corvel {

// What one row of a user-interface table makes.
enum class UiKind {
    Object,      // an empty holder (a canvas, a group) that shows or hides what is under it
    Panel,       // a framed background (an Image with the "panel" sprite unless named)
    Label,       // a line of text: the caption
    Image,       // a picture: the sprite
    Button,      // a caption that calls an operation with its argument when pressed
    Slider,      // a gauge between minValue and maxValue
    InputField,  // a text box; the caption is its starting text
};

// One widget of a scene's user interface. Rows are made with the helpers below and read as a
// table: ui::button("PayToll", "TPlazaPanel", "Pay", {...}).calls("payTool").
struct UiRow {
    UiKind kind = UiKind::Object;
    std::string name;
    std::string parent;   // the name of an earlier row; empty for a top-level canvas
    std::string caption;  // label and input text, button caption
    std::string sprite;   // image and panel picture
    std::string operation;
    Arg argument;
    std::string refusal;  // a button's operation for a press while it is not interactable
    // Whom a button calls: empty for the scene's controller, else a target named with
    // UiBuilder::addTarget or a row that attaches a component.
    std::string target;
    Rect rect;
    bool shown = true;
    bool interactable = true;
    // The controller's reflected field that this row's object fills (a list field gets one more
    // entry); empty for none.
    std::string field;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    std::size_t characterLimit = 0;
    float fontSize = 0.0f;      // a label's text size on the reference canvas; 0 for the usual
    bool centred = false;       // a label's text centred across its rect
    bool oneLine = false;       // a label's text kept on one line, cut with "..." to fit its rect
    bool raycastTarget = true;  // false: presses go through to what lies under it
    bool handle = false;        // a slider the player drags by its knob, not a gauge
    // The edge or corner of the screen the row keeps to on a screen that is not 16:9; without
    // one it keeps to its parent row's (a backdrop's rows to the middle), a top row to the middle.
    std::optional<Anchor> anchor;
    // A component the row's object carries besides its widget; its row name then names it as a
    // button target.
    Component* (*attach)(GameObject&) = nullptr;
    const ClassInfo& (*attachedClass)() = nullptr;

    // --- the fluent part of a row ---
    // A label set as a heading: its text size, centred across the row's rect.
    UiRow& heading(float size) {
        fontSize = size;
        centred = true;
        return *this;
    }
    // A label that never wraps: cut with "..." where it would leave its rect.
    UiRow& singleLine() {
        oneLine = true;
        return *this;
    }
    // A picture that presses pass through, to the button it sits on.
    UiRow& passThrough() {
        raycastTarget = false;
        return *this;
    }
    // Keeps to that edge or corner of the screen, with what it holds.
    UiRow& keepsTo(Anchor edge) {
        anchor = edge;
        return *this;
    }
    // A slider the player sets by dragging its knob.
    UiRow& draggable() {
        handle = true;
        return *this;
    }
    UiRow& calls(std::string op, Arg arg = {}) {
        operation = std::move(op);
        argument = std::move(arg);
        return *this;
    }
    // What a press of the grey button calls, with the same argument: it says why.
    UiRow& refuses(std::string op) {
        refusal = std::move(op);
        return *this;
    }
    UiRow& on(std::string targetName) {
        target = std::move(targetName);
        return *this;
    }
    UiRow& fills(std::string controllerField) {
        field = std::move(controllerField);
        return *this;
    }
    UiRow& hidden() {
        shown = false;
        return *this;
    }
    UiRow& disabled() {
        interactable = false;
        return *this;
    }
    UiRow& range(float low, float high) {
        minValue = low;
        maxValue = high;
        return *this;
    }
    UiRow& limit(std::size_t characters) {
        characterLimit = characters;
        return *this;
    }
    template <class C>
    UiRow& with() {
        attach = [](GameObject& o) -> Component* { return o.addComponent<C>(); };
        attachedClass = &classInfoOf<C>;
        return *this;
    }
};

// The rows of one scene's user interface, parents before their children, in building order.
using UiTable = std::vector<UiRow>;

// The row helpers, one per kind.
namespace ui {
UiRow object(std::string name, std::string parent = {});
UiRow panel(std::string name, std::string parent, Rect rect, std::string sprite = "panel");
UiRow label(std::string name, std::string parent, std::string caption, Rect rect);
UiRow image(std::string name, std::string parent, std::string sprite, Rect rect);
UiRow button(std::string name, std::string parent, std::string caption, Rect rect);
UiRow slider(std::string name, std::string parent, Rect rect);
UiRow inputField(std::string name, std::string parent, std::string caption, Rect rect);
}  // namespace ui

// A table row that cannot be built: names the table, the row and what is wrong.
class UiTableError : public std::runtime_error {
  public:
    explicit UiTableError(const std::string& what) : std::runtime_error(what) {}
};

// Checks a table without building it: unique names, parents and button targets that come
// earlier, buttons with an operation of their target, and fields the controller class can be
// wired through. Throws a UiTableError at the first problem. targets names the targets a
// builder will add with addTarget, with their classes.
void checkUiTable(const std::string& tableName, const UiTable& table, const ClassInfo& controller,
                  const std::map<std::string, const ClassInfo*>& targets = {});

// The anchor a row keeps to: its own, else its parent's (a backdrop's rows keep to the middle),
// else the middle. anchors holds those of the rows before it, by name.
Anchor anchorOf(const UiRow& row, const std::map<std::string, Anchor>& anchors);
// The anchor of every row of a table, by name, as the builder gives them to the widgets.
std::map<std::string, Anchor> tableAnchors(const UiTable& table);

// Builds the rows of a table into the current scene and wires them into a controller component.
class UiBuilder {
  public:
    UiBuilder(Engine& engine, std::string tableName, Component& controller)
        : engine_(engine), tableName_(std::move(tableName)), controller_(controller) {}

    // A component outside the table that buttons name as their target.
    void addTarget(const std::string& name, Component* target);

    // Builds every row in order.
    void build(const UiTable& table);
    // Builds one row; its field is filled on fieldOwner (the controller unless given). Rows
    // made per stop or per bus are built this way with their own name and owner.
    GameObject* build(const UiRow& row, Component* fieldOwner = nullptr);

    // The object a row built, by row name; throws a UiTableError when there is none.
    GameObject* object(const std::string& name) const;
    // The widget of type W a row built.
    template <class W>
    W* widget(const std::string& name) const {
        W* w = object(name)->getComponent<W>();
        if (!w) fail(name, "the row carries no such widget");
        return w;
    }

  private:
    [[noreturn]] void fail(const std::string& row, const std::string& what) const;
    Component* targetOf(const UiRow& row) const;

    Engine& engine_;
    std::string tableName_;
    Component& controller_;
    std::map<std::string, GameObject*> objects_;
    // The anchor each row built keeps to, for the rows under it.
    std::map<std::string, Anchor> anchors_;
    std::map<std::string, Component*> targets_;
};

}  // namespace corvel
