#include "level/CutsceneSkip.h"

#include "level/GameManager.h"
#include "level/TimeLineScript.h"
#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/input/Input.h"

using namespace corvel;

namespace {

// The delayed calls that end the opening and the arrival.
constexpr const char* kHandOver = "startLevelAfterCutscn";
constexpr const char* kArrivalEnd = "gameSuccessfull";

}  // namespace

void CutsceneSkip::reflect(ClassBuilder<CutsceneSkip>& c) {
    c.field("skipHint", &CutsceneSkip::skipHint);
}

bool CutsceneSkip::seen(int bit) {
    return bit >= 0 && bit < 31 && (PreferenceStore::getInt(kSeenKey, 0) >> bit & 1) != 0;
}

void CutsceneSkip::markSeen(int bit) {
    if (bit < 0 || bit >= 31 || seen(bit)) return;
    PreferenceStore::setInt(kSeenKey, PreferenceStore::getInt(kSeenKey, 0) | (1 << bit));
}

bool CutsceneSkip::skipPressed() const {
    const Input* input = engine().findService<Input>();
    if (!input) return false;
    if (input->pointerPressed() || input->keyPressed("space") || input->keyPressed("return"))
        return true;
    for (const Touch& t : input->touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

void CutsceneSkip::start() {
    for (Component* c : engine().liveComponents(classInfoOf<TimeLineScript>()))
        arrivals_.emplace_back(static_cast<TimeLineScript*>(c));
}

void CutsceneSkip::update() {
    GameManager* level = GameManager::gameInstance.get();
    if (!level) return;
    bool skippable = false;

    // The opening plays until the hand-over's delayed call has run.
    const int opening = level->cutsceneOfLevel(level->curL);
    if (opening >= 0 && level->isInvoking(kHandOver)) {
        opening_ = true;
        if (seen(opening)) {
            skippable = true;
            if (skipPressed()) {
                level->cancelInvoke(kHandOver);
                engine().guarded(level, kHandOver, [&] { level->startLevelAfterCutscn(); });
                skippable = false;
            }
        }
    } else if (opening_) {
        opening_ = false;
        markSeen(opening);
    }

    // The arrival plays until its delayed call pays the fare.
    TimeLineScript* arrival = nullptr;
    if (engine().anyInvoking(kArrivalEnd))
        for (const Ref<TimeLineScript>& a : arrivals_)
            if (TimeLineScript* t = a.get(); t && t->isInvoking(kArrivalEnd)) arrival = t;
    if (arrival) {
        arriving_ = true;
        if (seen(kArrivalBit) && !skippable) {
            skippable = true;
            if (skipPressed()) {
                arrival->cancelInvoke(kArrivalEnd);
                engine().guarded(arrival, kArrivalEnd, [&] { arrival->gameSuccessfull(); });
                skippable = false;
            }
        }
    } else if (arriving_) {
        arriving_ = false;
        markSeen(kArrivalBit);
    }

    if (GameObject* hint = skipHint.get(); hint && hint->activeSelf() != skippable)
        hint->setActive(skippable);
}
