#pragma once

#include <stdexcept>
#include <string>

#include "ads/TeskAds.h"
#include "level/LevelFixture.h"
#include "level/TimeLineScript.h"
#include "platform/ads/AdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Timeline.h"
#include "platform/vehicle/VehicleController.h"

// A level of the real scene played from the store to its end: start-up, hand-over, the countdown,
// the arrival, and rewarded ads driven through the ad service.
class LevelPlay : public LevelFixture {
  protected:
    // Game time since the scene loaded.
    double now() const { return engine_->sceneTime(); }

    // Runs frames until the game clock has advanced by s seconds; stops early when the game
    // is frozen (time scale 0).
    void gameSeconds(double s) {
        const double end = engine_->gameClock() + s;
        while (engine_->gameClock() + 1e-9 < end && engine_->timeScale() > 0.0)
            engine_->runFrame(kFrame);
    }

    // The arrival object of the running level.
    corvel::GameObject& arrivalObject() {
        corvel::GameObject* found =
            engine_->findObject("Arrival " + std::to_string(level().curL + 1));
        if (!found) throw std::runtime_error("no arrival object for the level");
        return *found;
    }
    TimeLineScript& arrival() { return *arrivalObject().getComponent<TimeLineScript>(); }

    // Puts the bus in play some metres in front of the level's arrival object, facing it, and
    // drives it in until the arrival has judged the run (the level failed, or the arrival
    // timeline started from its beginning), at most ten seconds; then brakes. Returns whether
    // the arrival reacted.
    bool runIntoArrival() {
        corvel::VehicleController& bus = level().carController.require();
        const corvel::Transform& target = arrivalObject().transform();
        corvel::Vector3 from = target.position() - target.forward() * 14.0f;
        from.y = 0.0f;
        bus.teleport(from, target.rotation());
        bus.engineRunning = true;
        bus.canControl = true;
        bus.setDriverInput(0.5f, 0.0f, 0.0f, false);
        const corvel::Timeline& timeline = arrival().timeline.require();
        bool reacted = false;
        for (int i = 0; i < 600 && !reacted; ++i) {
            const bool wasPlaying = timeline.isPlaying();
            const double wasAt = timeline.time();
            const bool hadFailed = level().IsGameFail;
            engine_->runFrame(kFrame);
            reacted = level().IsGameFail != hadFailed ||
                      (timeline.isPlaying() && (!wasPlaying || timeline.time() < wasAt));
        }
        bus.setDriverInput(0.0f, 1.0f, 0.0f, false);
        return reacted;
    }

    corvel::AdService& ads() { return engine_->service<corvel::AdService>(); }
    // A rewarded ad requested through the facade and watched to the end, then one frame for the
    // service to deliver its event.
    void watchRewardedAd() {
        ads().setReady(corvel::AdKind::Rewarded, corvel::AdNetwork::AudienceNetwork, true);
        TeskAds::_TeskAds->ShowRewardedAd();
        ASSERT_TRUE(ads().completeShownRewarded()) << "no rewarded ad was on screen";
        frames(1);
    }

    int coins() const { return engine_->store().getInt("coins", 0); }
};
