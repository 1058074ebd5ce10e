/*
 * Connects the game to the ad service through one registered component. Show requests go out to
 * whichever network reports an ad ready, and the outcome of a rewarded ad comes back later through
 * the two subscriptions taken in onEnable. The reward is therefore paid in the completion handler
 * and not where the ad is requested. Which reward it is depends on whether a level controller
 * exists at that moment.
 */
#include "ads/TeskAds.h"

#include "audio/SoundHandler.h"
#include "level/GameManager.h"
#include "menu/CorvelMainMenu.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "progress/_PlayerPref.h"

using namespace corvel;

Ref<TeskAds> TeskAds::_TeskAds;

void TeskAds::reflect(ClassBuilder<TeskAds>& c) {
    c.staticField("_TeskAds", &TeskAds::_TeskAds)
        .op("ShowISAds", &TeskAds::ShowISAds)
        .op("ShowRewardedAd", &TeskAds::ShowRewardedAd)
        .op("ShowBannerAd", &TeskAds::ShowBannerAd)
        .op("HideBannerAd", &TeskAds::HideBannerAd);
}

// The first instance registers itself here, and onEnable compares against that registration, so
// waking has to come before enabling.
void TeskAds::awake() {
    if (!_TeskAds) {
        _TeskAds = this;
    } else {
        engine().destroy(&gameObject());
    }
    engine().dontDestroyOnLoad(&gameObject());
}

void TeskAds::onEnable() {
    // A copy that is about to remove itself must not answer the events in the meantime.
    if (_TeskAds.get() != this) return;
    AdService& ads = engine().service<AdService>();
    // The subscription is kept in a member so that it lasts beyond this call, until onDisable
    // replaces it.
    completed_ = ads.onRewardedCompleted(
        [this](AdNetwork network, const std::string& placement) {
            RewardedAdCompletedHandler(network, placement);
        },
        this, "RewardedAdCompletedHandler");
    skipped_ = ads.onRewardedSkipped(
        [this](AdNetwork network, const std::string& placement) {
            RewardedAdSkippedHandler(network, placement);
        },
        this, "RewardedAdSkippedHandler");
}

// Empty subscriptions take the place of the held ones; the next onEnable subscribes afresh.
void TeskAds::onDisable() {
    completed_ = {};
    skipped_ = {};
}

void TeskAds::ShowISAds() {
    AdService& ads = engine().service<AdService>();
    // Readiness is asked before each show call, so a request with no ad ready ends in a log line
    // and nothing is shown.
    if (ads.isReady(AdKind::Interstitial, AdNetwork::Default)) {
        Log::info("Showing Admob IS ad");
        ads.showInterstitial(AdNetwork::Default);
    } else if (ads.isReady(AdKind::Interstitial, AdNetwork::AudienceNetwork)) {
        Log::info("Showing Facebook IS ad");
        ads.showInterstitial(AdNetwork::AudienceNetwork, AdService::kDefaultPlacement);
    } else {
        Log::info("No Ad is Available Right Now");
    }
}

void TeskAds::ShowRewardedAd() {
    AdService& ads = engine().service<AdService>();
    if (ads.isReady(AdKind::Rewarded, AdNetwork::AudienceNetwork)) {
        Log::info("Showing Facebook Rewarded ad");
        ads.showRewarded(AdNetwork::AudienceNetwork, AdService::kDefaultPlacement);
    } else if (ads.isReady(AdKind::Rewarded, AdNetwork::AdMob)) {
        Log::info("Showing Admob Rewarded ad");
        ads.showRewarded(AdNetwork::AdMob, AdService::kDefaultPlacement);
    } else {
        Log::info("No Rewarded Ad is Available Right Now");
    }
}

void TeskAds::ShowBannerAd() {
    engine().service<AdService>().showBanner(
        AdNetwork::AudienceNetwork, AdService::BannerPosition::Top, AdService::kStandardBanner);
}

void TeskAds::HideBannerAd() {
    engine().service<AdService>().hideBanner(AdNetwork::AudienceNetwork,
                                             AdService::kDefaultPlacement);
}

void TeskAds::RewardedAdCompletedHandler(AdNetwork, const std::string&) {
    Log::info("Rewarded ad has completed. The user should be rewarded now.");
    // A level pays its own reward, and the return keeps the menu's coins from being added on top
    // of it.
    if (GameManager* level = GameManager::gameInstance.get()) {
        level->GiveReward();
        return;
    }
    // The coins are credited before the sound and the menu are looked up, so the player gets them
    // even when neither exists. The menu's display is refreshed last, after the balance has
    // changed.
    _PlayerPref::AddCoins(kMenuReward);
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->PlayCoinSound();
    if (CorvelMainMenu* menu = CorvelMainMenu::corvelMainMenu.get()) menu->updatecoins();
}

// Only logs: no coins are added and the level controller is not told.
void TeskAds::RewardedAdSkippedHandler(AdNetwork, const std::string&) {
    Log::info("Rewarded ad was skipped. The user should NOT be rewarded.");
}
