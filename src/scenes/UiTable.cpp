/*
 * Turns rows describing a user interface into live objects, with an optional check of the whole
 * table beforehand. The ui functions make rows, checkUiTable tests names, parents, targets,
 * operations and fields against class information, and UiBuilder creates the objects in row order.
 * The builder remembers objects, anchors and targets by name across tables, so later tables can
 * refer to earlier ones. Parents and targets must therefore come first, and errors are thrown as
 * UiTableError.
 */
#include "scenes/UiTable.h"

#include <set>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace corvel {

namespace ui {

namespace {
// Sets what all kinds share; the remaining members keep the defaults of UiRow.
UiRow row(UiKind kind, std::string name, std::string parent, Rect rect) {
    UiRow r;
    r.kind = kind;
    r.name = std::move(name);
    r.parent = std::move(parent);
    r.rect = rect;
    return r;
}
}  // namespace

UiRow object(std::string name, std::string parent) {
    return row(UiKind::Object, std::move(name), std::move(parent), {});
}
UiRow panel(std::string name, std::string parent, Rect rect, std::string sprite) {
    UiRow r = row(UiKind::Panel, std::move(name), std::move(parent), rect);
    r.sprite = std::move(sprite);
    return r;
}
UiRow label(std::string name, std::string parent, std::string caption, Rect rect) {
    UiRow r = row(UiKind::Label, std::move(name), std::move(parent), rect);
    r.caption = std::move(caption);
    return r;
}
UiRow image(std::string name, std::string parent, std::string sprite, Rect rect) {
    UiRow r = row(UiKind::Image, std::move(name), std::move(parent), rect);
    r.sprite = std::move(sprite);
    return r;
}
UiRow button(std::string name, std::string parent, std::string caption, Rect rect) {
    UiRow r = row(UiKind::Button, std::move(name), std::move(parent), rect);
    r.caption = std::move(caption);
    return r;
}
UiRow slider(std::string name, std::string parent, Rect rect) {
    return row(UiKind::Slider, std::move(name), std::move(parent), rect);
}
UiRow inputField(std::string name, std::string parent, std::string caption, Rect rect) {
    UiRow r = row(UiKind::InputField, std::move(name), std::move(parent), rect);
    r.caption = std::move(caption);
    return r;
}

}  // namespace ui

// Creates nothing and stops at the first problem. Names are collected per call, so a parent has to
// be in this same table; fields are looked up in the controller alone.
void checkUiTable(const std::string& tableName, const UiTable& table, const ClassInfo& controller,
                  const std::map<std::string, const ClassInfo*>& targets) {
    // Never returns, and the code below relies on it: it->second, op and f are used without a
    // further test.
    auto fail = [&](const std::string& rowName, const std::string& what) {
        throw UiTableError("ui table " + tableName + ": row " + rowName + ": " + what);
    };
    std::set<std::string> names;
    // A copy, so that classes attached by rows can be added without changing the caller's map.
    std::map<std::string, const ClassInfo*> classes = targets;
    for (const UiRow& r : table) {
        if (r.name.empty()) fail("(unnamed)", "the row has no name");
        // Tested before the row's own name is inserted, so a row naming itself as parent is
        // refused too.
        if (!r.parent.empty() && !names.count(r.parent))
            fail(r.name, "the parent " + r.parent + " is not an earlier row");
        if (!names.insert(r.name).second) fail(r.name, "the name is used twice");
        if (r.attachedClass) classes[r.name] = &r.attachedClass();
        if (r.kind == UiKind::Button) {
            const ClassInfo* receiver = &controller;
            if (!r.target.empty()) {
                auto it = classes.find(r.target);
                if (it == classes.end()) fail(r.name, "the target " + r.target + " is unknown");
                receiver = it->second;
            }
            const ClassInfo::Operation* op = receiver->findOperation(r.operation);
            if (!op) fail(r.name, "class " + receiver->name() + " has no operation " + r.operation);
            // True on a mismatch. An operation of arity 1 with an argument compares true with true
            // and passes; the same operation without one compares true with false and fails.
            if ((op->arity == 1) != !std::holds_alternative<std::monostate>(r.argument))
                fail(r.name, "the operation " + r.operation + " takes " +
                                 (op->arity == 1 ? "one argument" : "no argument"));
        } else if (!r.operation.empty()) {
            fail(r.name, "only a button calls an operation");
        }
        if (!r.field.empty()) {
            const ClassInfo::Field* f = controller.findField(r.field);
            if (!f) fail(r.name, "class " + controller.name() + " has no field " + r.field);
            if (!f->wire) fail(r.name, "the field " + r.field + " holds no scene reference");
        }
    }
}

// The row's own choice wins, then the holder's anchor, then Centre. A bus card kept to the top
// left passes that on to its labels, while a button on a stretched backdrop is centred.
Anchor anchorOf(const UiRow& row, const std::map<std::string, Anchor>& anchors) {
    if (row.anchor) return *row.anchor;
    auto up = anchors.find(row.parent);
    if (up == anchors.end()) return Anchor::Centre;
    // What a backdrop holds is laid out over its middle; anything else goes with its holder.
    return up->second == Anchor::Stretch ? Anchor::Centre : up->second;
}

std::map<std::string, Anchor> tableAnchors(const UiTable& table) {
    std::map<std::string, Anchor> anchors;
    // Parents are already resolved when their children are reached, so looking one level up is
    // enough.
    for (const UiRow& row : table) anchors.emplace(row.name, anchorOf(row, anchors));
    return anchors;
}

// Has to be called before the rows that name the target are built; a second call with the same
// name replaces the first.
void UiBuilder::addTarget(const std::string& name, Component* target) {
    targets_[name] = target;
}

void UiBuilder::build(const UiTable& table) {
    for (const UiRow& r : table) {
        // Covers earlier tables of this builder as well. The single-row build below does not make
        // this test.
        if (objects_.count(r.name)) fail(r.name, "the name is used twice");
        build(r);
    }
}

// Without a fieldOwner the controller's class is searched for the row's field. The parent is
// looked up before anything is created, so an unknown one throws without leaving an object behind.
GameObject* UiBuilder::build(const UiRow& r, Component* fieldOwner) {
    GameObject* parent = r.parent.empty() ? nullptr : object(r.parent);
    GameObject* o = engine_.createObject(r.name, parent);
    objects_.emplace(r.name, o);  // rows built once per stop or bus keep the first by name
    const Anchor anchor = anchorOf(r, anchors_);
    anchors_.emplace(r.name, anchor);
    switch (r.kind) {
        case UiKind::Object:
            break;
        case UiKind::Panel:
        case UiKind::Image:
            o->addComponent<Image>(r.sprite)->rect = r.rect;
            break;
        case UiKind::Label: {
            TextLabel* l = o->addComponent<TextLabel>(r.caption);
            l->rect = r.rect;
            // Zero means that the row asks for no size, and the label keeps its own.
            if (r.fontSize > 0.0f) l->fontSize = r.fontSize;
            l->centred = r.centred;
            l->oneLine = r.oneLine;
            break;
        }
        case UiKind::Button: {
            Button* b = o->addComponent<Button>(targetOf(r), r.operation, r.argument);
            b->label = r.caption;
            b->rect = r.rect;
            b->interactable = r.interactable;
            b->refusal = r.refusal;
            break;
        }
        case UiKind::Slider: {
            Slider* s = o->addComponent<Slider>();
            s->minValue = r.minValue;
            s->maxValue = r.maxValue;
            s->handle = r.handle;
            s->rect = r.rect;
            break;
        }
        case UiKind::InputField: {
            InputField* field = o->addComponent<InputField>();
            // The limit is in place before the text is entered.
            field->characterLimit = r.characterLimit;
            field->type(r.caption);
            field->rect = r.rect;
            break;
        }
    }
    // An Object row has no widget, so its anchor lives only in anchors_, where its children find
    // it.
    if (Widget* w = o->getComponent<Widget>()) {
        w->anchor = anchor;
        // Only ever switched off; otherwise the widget's own setting stands.
        if (!r.raycastTarget) w->raycastTarget = false;
    }
    if (!r.shown) o->setActive(false);
    // The attached component becomes a target under the row's name for the rows built after this
    // one.
    if (r.attach) targets_[r.name] = r.attach(*o);
    if (!r.field.empty()) {
        Component& owner = fieldOwner ? *fieldOwner : controller_;
        const ClassInfo::Field* f = owner.classInfo().findField(r.field);
        if (!f || !f->wire)
            fail(r.name,
                 "class " + owner.classInfo().name() + " has no reference field " + r.field);
        // Wiring comes last, so a field may also hold a component that was attached just above.
        if (!f->wire(owner, *o))
            fail(r.name, "the object does not carry what the field " + r.field + " holds");
    }
    return o;
}

// Throws instead of returning null, so callers can use the result directly.
GameObject* UiBuilder::object(const std::string& name) const {
    auto it = objects_.find(name);
    if (it == objects_.end()) fail(name, "no row of that name was built");
    return it->second;
}

Component* UiBuilder::targetOf(const UiRow& r) const {
    if (r.target.empty()) return &controller_;
    auto it = targets_.find(r.target);
    // A target registered as null counts as unknown, so a button does not get a null receiver.
    if (it == targets_.end() || !it->second) fail(r.name, "the target " + r.target + " is unknown");
    return it->second;
}

void UiBuilder::fail(const std::string& row, const std::string& what) const {
    throw UiTableError("ui table " + tableName_ + ": row " + row + ": " + what);
}

}  // namespace corvel
