#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerHandler.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "run/SceneSet.h"

// A small bench of scenes for the automation runner's own tests: "Lab" holds gauges with every
// kind of inspectable field, a console with widgets and buttons, a hidden panel and an object
// that survives loads; "Annex" is where the survivor goes next.
namespace corvel::testscene {

// A gauge: numbers, a flag, a text, lists, a scene object, static fields, a delayed call and a
// routine.
class Gauge : public Component {
    CORVEL_COMPONENT(Gauge)

  public:
    static void reflect(ClassBuilder<Gauge>& c);

    static int resets;
    static Ref<Gauge> main;  // the first gauge to wake

    int count = 0;
    float level = 0.5f;
    bool armed = false;
    std::string title = "gauge";
    std::vector<int> readings{3, 1, 4};
    std::vector<Ref<Gauge>> peers;
    Ref<GameObject> lamp;

    void awake() override;
    void bump();
    void add(int amount);
    void scale(float factor);
    void rename(std::string text);
    void reset();
    // Arms the gauge; it fires 2 s of game time later.
    void arm();
    void fire();
    // Reads past the end of its readings: a failure inside game code.
    void overflow();
    // Counts down from 3, one second of game time a step.
    Routine Countdown();
};

// The console: widgets wired in fields and the operations its buttons call.
class Console : public Component {
    CORVEL_COMPONENT(Console)

  public:
    static void reflect(ClassBuilder<Console>& c);

    Ref<TextLabel> label;
    Ref<InputField> nameField;
    Ref<Slider> volume;
    Ref<Component> okButton;
    Ref<GameObject> panel;

    void ok();
    void submit();
    void setVolume(float value);
    void setSpeed(float scale);
    void showPanel();
    void openAnnex();
};

// An object kept across scene loads; a copy in a later scene removes itself.
class Keeper : public Component {
    CORVEL_COMPONENT(Keeper)

  public:
    static void reflect(ClassBuilder<Keeper>& c);
    static Ref<Keeper> instance;
    int loads = 0;
    void awake() override;
};

// A touch pad: counts the pointer events it hears and keeps what the input service read in the
// last frame update.
class TouchPad : public Component, public PointerHandler {
    CORVEL_COMPONENT(TouchPad)

  public:
    static void reflect(ClassBuilder<TouchPad>& c);

    int downs = 0;
    int ups = 0;
    int exits = 0;
    int drags = 0;
    float dragX = 0.0f;  // canvas pixels, summed over the drags
    float dragY = 0.0f;
    int drops = 0;
    int endDrags = 0;
    int pointerId = -1;  // of the last event
    // Read each frame update.
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    float wheel = 0.0f;
    bool held = false;
    int touchCount = 0;
    float touchDeltaX = 0.0f;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDrop(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    void update() override;
};

// The scene set of the bench, starting in startScene (empty: none).
SceneSet scenes(std::string startScene = "Lab");

}  // namespace corvel::testscene
