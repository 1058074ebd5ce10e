#pragma once

#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

// The game's one way to ads: picks the network to ask, in a fixed order, and routes the reward
// of a completed rewarded ad (inside a level to the level controller, in the menu 50 coins).
// The first one to wake serves the whole run and survives scene loads.
class TeskAds : public corvel::Component {
    CORVEL_COMPONENT(TeskAds)

  public:
    static void reflect(corvel::ClassBuilder<TeskAds>& c);

    // The registered instance.
    static corvel::Ref<TeskAds> _TeskAds;

    // Coins credited for a rewarded ad watched outside a level.
    static constexpr int kMenuReward = 50;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Requests an interstitial: the default network first, then Audience Network.
    void ShowISAds();
    // Requests a rewarded ad: Audience Network first, then AdMob.
    void ShowRewardedAd();
    // The Audience Network banner at the top of the screen, standard size.
    void ShowBannerAd();
    void HideBannerAd();

    // The service's rewarded-ad events; both ignore network and placement.
    void RewardedAdCompletedHandler(corvel::AdNetwork network, const std::string& placement);
    void RewardedAdSkippedHandler(corvel::AdNetwork network, const std::string& placement);

  private:
    corvel::AdSubscription completed_;
    corvel::AdSubscription skipped_;
};
