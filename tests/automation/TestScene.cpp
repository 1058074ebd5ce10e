/*
 * Gives the automation runner two small scenes to drive and inspect. The reflect methods publish
 * members under string names, and buttons and delayed calls refer to operations by such names too.
 * The function scenes returns a set whose callback registers two builder functions, and these
 * create the objects, attach the components and wire their references. Operations then change
 * plain fields, text or the log, so a test can read back what a call did. Static members are
 * shared between components and outlive a single object.
 */
#include "TestScene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"

namespace corvel::testscene {

int Gauge::resets = 0;
Ref<Gauge> Gauge::main;
Ref<Keeper> Keeper::instance;

void Gauge::reflect(ClassBuilder<Gauge>& c) {
    c.field("count", &Gauge::count)
        .field("level", &Gauge::level)
        .field("armed", &Gauge::armed)
        .field("title", &Gauge::title)
        .field("readings", &Gauge::readings)
        .field("peers", &Gauge::peers)
        .field("lamp", &Gauge::lamp)
        .staticField("resets", &Gauge::resets)
        .staticField("main", &Gauge::main);
    // These strings are what callers use: arm passes "fire" to invoke. Change a string here and
    // its users must change with it.
    c.op("bump", &Gauge::bump)
        .op("add", &Gauge::add)
        .op("scale", &Gauge::scale)
        .op("rename", &Gauge::rename)
        .op("reset", &Gauge::reset)
        .op("arm", &Gauge::arm)
        .op("fire", &Gauge::fire)
        .op("overflow", &Gauge::overflow)
        .op("Countdown", &Gauge::Countdown);
}

// The first gauge to get here stays main; later ones leave it alone. The count starts from the
// stored GaugeStart value, with 0 as the fallback.
void Gauge::awake() {
    if (!main) main = this;
    count = engine().store().getInt("GaugeStart", 0);
}
void Gauge::bump() {
    // The increment comes first, so the log shows the new value: a bump from 0 logs "bumped to 1".
    Log::info("bumped to " + std::to_string(++count));
}
void Gauge::add(int amount) {
    count += amount;
}
void Gauge::scale(float factor) {
    level *= factor;
}
void Gauge::rename(std::string text) {
    title = std::move(text);
}
// Goes to 0, not back to GaugeStart. The total is shared by all gauges and is raised before it is
// stored, so the first reset of a run stores 1.
void Gauge::reset() {
    count = 0;
    engine().store().setInt("Resets", ++resets);
}
void Gauge::arm() {
    armed = true;
    invoke("fire", 2.0);
}
void Gauge::fire() {
    armed = false;
    Log::info("fired");
}
void Gauge::overflow() {
    count = at(readings, 99);
}

// Logs tick 3, tick 2 and tick 1 with a one-second wait after each, so liftoff comes about 3 s
// after the start, not straight after tick 1.
Routine Gauge::Countdown() {
    for (int i = 3; i > 0; --i) {
        Log::info("tick " + std::to_string(i));
        co_await WaitForSeconds{1.0};
    }
    Log::info("liftoff");
}

void Console::reflect(ClassBuilder<Console>& c) {
    c.field("label", &Console::label)
        .field("nameField", &Console::nameField)
        .field("volume", &Console::volume)
        .field("okButton", &Console::okButton)
        .field("panel", &Console::panel);
    c.op("ok", &Console::ok)
        .op("submit", &Console::submit)
        .op("setVolume", &Console::setVolume)
        .op("setSpeed", &Console::setSpeed)
        .op("showPanel", &Console::showPanel)
        .op("openAnnex", &Console::openAnnex);
}

void Console::ok() {
    label->text = "OK pressed";
    Log::info("ok");
}
// Needs label and nameField to be wired, as buildLab does. An empty name gives "Hello " with its
// trailing space.
void Console::submit() {
    label->text = "Hello " + nameField->text;
}
void Console::setVolume(float value) {
    volume->setValue(value);
}
// The scale is set through a static call, not kept on this console, and nothing here puts it back.
void Console::setSpeed(float scale) {
    Time::setTimeScale(scale);
}
void Console::showPanel() {
    panel->setActive(true);
}
void Console::openAnnex() {
    SceneManager::loadScene("Annex");
}

void Keeper::reflect(ClassBuilder<Keeper>& c) {
    c.field("loads", &Keeper::loads);
}

// A second keeper destroys its whole object, not just the component, and returns before it can
// replace instance or be marked to survive loads.
void Keeper::awake() {
    if (instance && instance.get() != this) {
        engine().destroy(&gameObject());
        return;
    }
    instance = this;
    engine().dontDestroyOnLoad(&gameObject());
}

void TouchPad::reflect(ClassBuilder<TouchPad>& c) {
    c.field("downs", &TouchPad::downs)
        .field("ups", &TouchPad::ups)
        .field("exits", &TouchPad::exits)
        .field("drags", &TouchPad::drags)
        .field("dragX", &TouchPad::dragX)
        .field("dragY", &TouchPad::dragY)
        .field("drops", &TouchPad::drops)
        .field("endDrags", &TouchPad::endDrags)
        .field("pointerId", &TouchPad::pointerId)
        .field("mouseX", &TouchPad::mouseX)
        .field("mouseY", &TouchPad::mouseY)
        .field("wheel", &TouchPad::wheel)
        .field("held", &TouchPad::held)
        .field("touchCount", &TouchPad::touchCount)
        .field("touchDeltaX", &TouchPad::touchDeltaX);
}

void TouchPad::onPointerDown(const PointerEvent& e) {
    ++downs;
    pointerId = e.pointerId;
}
void TouchPad::onPointerUp(const PointerEvent& e) {
    ++ups;
    pointerId = e.pointerId;
}
void TouchPad::onPointerExit(const PointerEvent& e) {
    ++exits;
    pointerId = e.pointerId;
}
// Sums signed movement, not distance: deltas of 3 and -1 in x leave dragX at 2. With several
// pointers, pointerId holds whichever spoke last.
void TouchPad::onDrag(const PointerEvent& e) {
    ++drags;
    dragX += e.delta.x;
    dragY += e.delta.y;
    pointerId = e.pointerId;
}
void TouchPad::onDrop(const PointerEvent& e) {
    ++drops;
    pointerId = e.pointerId;
}
void TouchPad::onEndDrag(const PointerEvent& e) {
    ++endDrags;
    pointerId = e.pointerId;
}

// Overwrites its readings each time, unlike the event counters, which only grow.
void TouchPad::update() {
    const Input& input = engine().service<Input>();
    mouseX = input.axis("Mouse X");
    mouseY = input.axis("Mouse Y");
    wheel = input.axis("Mouse ScrollWheel");
    held = input.pointerHeld();
    touchCount = static_cast<int>(input.touches().size());
    touchDeltaX = input.firstTouchDelta().x;
}

namespace {

void buildLab(Engine& e) {
    GameObject* gaugeA = e.createObject("Gauge A");
    gaugeA->transform().setPosition({1.0f, 2.5f, -3.0f});
    gaugeA->setTag("Player");
    Gauge* alpha = gaugeA->addComponent<Gauge>();
    alpha->title = "alpha \"one\"";
    GameObject* lamp = e.createObject("Lamp", gaugeA);
    alpha->lamp = lamp;

    GameObject* gaugeB = e.createObject("Gauge B");
    Gauge* beta = gaugeB->addComponent<Gauge>();
    beta->title = "beta";
    gaugeB->setActive(false);
    // Set once both gauges exist. The list includes alpha itself, so code that follows peers meets
    // a cycle.
    alpha->peers = {beta, alpha};

    Console* console = e.createObject("Console")->addComponent<Console>();
    console->label = e.createObject("Title")->addComponent<TextLabel>("Welcome");
    console->okButton = e.createObject("OK Button")->addComponent<Button>(console, "ok");
    // Same target and operation as the OK button; only interactable differs.
    e.createObject("Locked Button")->addComponent<Button>(console, "ok")->interactable = false;
    console->nameField = e.createObject("Name Field")->addComponent<InputField>();
    console->nameField->characterLimit = 12;
    Slider* volume = e.createObject("Volume")->addComponent<Slider>();
    volume->setValue(0.25f);
    console->volume = volume;
    GameObject* panel = e.createObject("Panel");
    e.createObject("Panel Button", panel)->addComponent<Button>(console, "ok");
    // The button inside is a child of the panel, so it is hidden with it until showPanel runs.
    panel->setActive(false);
    console->panel = panel;

    e.createObject("Keeper")->addComponent<Keeper>();

    GameObject* pad = e.createObject("Pad");
    pad->addComponent<TouchPad>();
    e.createObject("Pad Knob", pad);
}

void buildAnnex(Engine& e) {
    e.createObject("Sign")->addComponent<TextLabel>("Annex");
    // Arriving from Lab, this copy finds the surviving keeper and removes itself.
    e.createObject("Keeper")->addComponent<Keeper>();
}

}  // namespace

SceneSet scenes(std::string startScene) {
    SceneSet set;
    // Captures nothing, so it can run long after this function has returned.
    set.registerScenes = [](Engine& e, const RunOptions&) {
        // Static fields belong to the process; each run starts them afresh.
        Gauge::resets = 0;
        classInfoOf<Gauge>();
        classInfoOf<Console>();
        classInfoOf<Keeper>();
        classInfoOf<TouchPad>();
        e.registerScene("Lab", buildLab);
        e.registerScene("Annex", buildAnnex);
    };
    set.startScene = std::move(startScene);
    return set;
}

}  // namespace corvel::testscene
