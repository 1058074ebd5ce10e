/*
 * Drives the ad service of a real Engine and checks what it reports back through return values,
 * the overlay or banner on display, the history and the events heard. Most tests follow one path:
 * mark an ad ready, show it, end it, then run frames, because an ending reaches its listeners in a
 * frame's update and not in the call that raised it. The fixture records completed and skipped
 * endings, while a small probe component stands in for a listener whose life is tied to a game
 * object. The last tests cover the text form of the config, with its exact error messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"

using namespace corvel;

namespace {

using Action = AdService::Action;

// One event as a listener heard it.
struct Heard {
    AdNetwork network;
    std::string placement;
    // Defaulted equality compares both fields, so whole vectors of events can be matched with one
    // EXPECT_EQ, order included.
    friend bool operator==(const Heard&, const Heard&) = default;
};

// A component that listens while it is enabled, as the game's ad facade does.
class AdListenerProbe : public Component {
    CORVEL_COMPONENT(AdListenerProbe)

  public:
    // Static, so a test can set it before the component exists. It points at a vector the test
    // owns and must be set back to null before that vector goes. Null means events are heard but
    // not recorded.
    static std::vector<Heard>* heard;
    // When set, the handler throws before it records anything.
    bool failing = false;

    // Subscribes afresh on every enable, naming itself as owner and giving the handler a name. The
    // component's name and this handler name both show up in the error line logged when the
    // handler throws.
    void onEnable() override {
        completed_ = engine().service<AdService>().onRewardedCompleted(
            [this](AdNetwork network, const std::string& placement) { handle(network, placement); },
            this, "RewardedAdCompletedHandler");
    }
    // Dropping the handle ends the subscription, so a disabled probe no longer counts among the
    // service's listeners.
    void onDisable() override { completed_.reset(); }

  private:
    void handle(AdNetwork network, const std::string& placement) {
        if (failing) throw GameError("no menu controller");
        if (heard) heard->push_back({network, placement});
    }
    AdSubscription completed_;
};
std::vector<Heard>* AdListenerProbe::heard = nullptr;

// An engine with its ad service and a record of both events.
class AdServiceTest : public ::testing::Test {
  protected:
    // Both lambdas capture the fixture itself, so the subscriptions must not outlive the vectors
    // they push into; the member order below sees to that.
    AdServiceTest() : ads(engine.service<AdService>()) {
        completedSub = ads.onRewardedCompleted([this](AdNetwork n, const std::string& p) {
            completed.push_back({n, p});
        });
        skippedSub = ads.onRewardedSkipped([this](AdNetwork n, const std::string& p) {
            skipped.push_back({n, p});
        });
    }
    // Runs whole frames, by default sixty to the second, so a test can write a duration as seconds
    // * 60.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // Makes every kind ready on every network, with 3 s interstitials and 15 s rewarded ads. It
    // does not switch the service to timed endings: a test that wants them must also call
    // setEndMode.
    static AdConfig timedConfig(AdConfig::Ending ending) {
        AdConfig c;
        c.interstitialSeconds = 3.0;
        c.rewardedSeconds = 15.0;
        c.rewardedEnding = ending;
        for (AdKind k : kAdKinds)
            for (AdNetwork n : kAdNetworks) c.setReady(k, n, true);
        return c;
    }

    // Must stay the first member: members are initialised in declaration order and the reference
    // below is taken from this engine. Destruction runs backwards, so the subscriptions go first,
    // then the vectors, then the engine.
    Engine engine;
    AdService& ads;
    std::vector<Heard> completed;
    std::vector<Heard> skipped;
    AdSubscription completedSub;
    AdSubscription skippedSub;
};

std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
    // The process id keeps test runs that share the temp folder apart.
    const auto path =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out for reading.
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST_F(AdServiceTest, ReadinessIsKeptPerKindAndNetwork) {
    for (AdKind k : kAdKinds)
        for (AdNetwork n : kAdNetworks)
            EXPECT_FALSE(ads.isReady(k, n)) << "nothing is loaded before a config";

    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.setReady(AdKind::Interstitial, AdNetwork::Default, true);
    for (AdKind k : kAdKinds) {
        for (AdNetwork n : kAdNetworks) {
            // Just two pairs are expected to be ready. A flag stored per kind alone, or per
            // network alone, would turn up in a third pair and fail.
            const bool expected = (k == AdKind::Rewarded && n == AdNetwork::AdMob) ||
                                  (k == AdKind::Interstitial && n == AdNetwork::Default);
            EXPECT_EQ(ads.isReady(k, n), expected) << adKindName(k) << " " << adNetworkName(n);
        }
    }
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, false);
    EXPECT_FALSE(ads.isReady(AdKind::Rewarded, AdNetwork::AdMob));
}

TEST_F(AdServiceTest, NamesOfKindsAndNetworksRoundTripExactly) {
    EXPECT_EQ(adNetworkFromName("default"), AdNetwork::Default);
    EXPECT_EQ(adNetworkFromName("AudienceNetwork"), AdNetwork::AudienceNetwork);
    EXPECT_EQ(adNetworkFromName("AdMob"), AdNetwork::AdMob);
    // Matching is case-sensitive, and an unknown name gives nullopt instead of falling back to the
    // default network.
    EXPECT_EQ(adNetworkFromName("admob"), std::nullopt);
    EXPECT_EQ(adKindFromName("rewarded"), AdKind::Rewarded);
    EXPECT_EQ(adKindFromName("Rewarded"), std::nullopt);
    // Walking the lists rather than literals means a network or kind added to them is checked here
    // too, without a new line.
    for (AdNetwork n : kAdNetworks) EXPECT_EQ(adNetworkFromName(adNetworkName(n)), n);
    for (AdKind k : kAdKinds) EXPECT_EQ(adKindFromName(adKindName(k)), k);
}

TEST_F(AdServiceTest, ShowingUsesTheLoadedAdUpAndNeedsAFreeScreen) {
    struct Case {
        AdKind kind;
        // A plain function pointer is enough because the lambdas below capture nothing; it lets
        // the same steps run for both full-screen kinds.
        bool (*show)(AdService&, AdNetwork);
    };
    const Case cases[] = {
        {AdKind::Interstitial, [](AdService& s, AdNetwork n) { return s.showInterstitial(n); }},
        {AdKind::Rewarded, [](AdService& s, AdNetwork n) { return s.showRewarded(n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adKindName(c.kind)));
        // Both rounds share one service, and the history is compared whole further down, so
        // records of the first round must go.
        ads.clearHistory();
        ads.setReady(c.kind, AdNetwork::AudienceNetwork, true);
        ads.setReady(c.kind, AdNetwork::AdMob, true);

        EXPECT_FALSE(c.show(ads, AdNetwork::Default)) << "nothing loaded on the default network";
        EXPECT_FALSE(ads.currentOverlay());

        ASSERT_TRUE(c.show(ads, AdNetwork::AudienceNetwork));
        EXPECT_FALSE(ads.isReady(c.kind, AdNetwork::AudienceNetwork));
        EXPECT_TRUE(ads.isReady(c.kind, AdNetwork::AdMob));
        const auto overlay = ads.currentOverlay();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->kind, c.kind);
        EXPECT_EQ(overlay->network, AdNetwork::AudienceNetwork);
        EXPECT_EQ(overlay->placement, AdService::kDefaultPlacement);

        EXPECT_FALSE(c.show(ads, AdNetwork::AdMob)) << "no ad over another full-screen ad";
        EXPECT_TRUE(ads.isReady(c.kind, AdNetwork::AdMob)) << "a refused show uses nothing up";

        const std::string p = AdService::kDefaultPlacement;
        // The last field tells whether the ad was shown: refused attempts are recorded as well, in
        // the order they were made. The comparison comes before the ad ends, since an ending can
        // add a record of its own.
        EXPECT_EQ(ads.history(), (std::vector<AdService::Record>{
                                     {Action::Show, c.kind, AdNetwork::Default, p, false},
                                     {Action::Show, c.kind, AdNetwork::AudienceNetwork, p, true},
                                     {Action::Show, c.kind, AdNetwork::AdMob, p, false}}));
        // Ends the ad in the rewarded round. In the interstitial round it finds no rewarded ad and
        // changes nothing, and the frame below clears the screen instead.
        ads.skipShownRewarded();
        frames(1);  // an interstitial leaves the screen at the frame's end in manual mode
        EXPECT_FALSE(ads.currentOverlay());
    }
}

TEST_F(AdServiceTest, RewardedEventsArriveInTheNextFrameUpdateNeverInsideTheCall) {
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);

    ASSERT_TRUE(ads.showRewarded(AdNetwork::AdMob, "LevelFailed"));
    // Half a second of frames, to show that passing time alone does not end the ad.
    frames(30);
    EXPECT_TRUE(ads.currentOverlay()) << "in manual mode a rewarded ad waits for its ending";
    EXPECT_TRUE(completed.empty());
    ASSERT_TRUE(ads.completeShownRewarded());
    EXPECT_FALSE(ads.currentOverlay());
    EXPECT_TRUE(completed.empty()) << "not delivered from inside the call";
    frames(1);
    EXPECT_EQ(completed, (std::vector<Heard>{{AdNetwork::AdMob, "LevelFailed"}}));
    frames(3);
    EXPECT_EQ(completed.size(), 1u) << "exactly one event per ending";

    // No placement is given this time, so the event must carry the default one.
    ASSERT_TRUE(ads.showRewarded(AdNetwork::AudienceNetwork));
    ASSERT_TRUE(ads.skipShownRewarded());
    frames(1);
    EXPECT_EQ(skipped,
              (std::vector<Heard>{{AdNetwork::AudienceNetwork, AdService::kDefaultPlacement}}));
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(AdServiceTest, ListenerShowingTheNextAdInsideAnEventIsNotReentered) {
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    int calls = 0;
    // The listener readies, shows and completes another ad on every call, so each delivery raises
    // the next ending. Delivered at once, that would recurse without end; held over, it gives one
    // call per frame: 1 after the first frame, 2 after the second.
    AdSubscription again = ads.onRewardedCompleted([&](AdNetwork, const std::string&) {
        ++calls;
        // Needed on each call because showing the previous ad used up its readiness.
        ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
        ads.showRewarded(AdNetwork::AdMob);
        ads.completeShownRewarded();
    });
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    frames(1);
    EXPECT_EQ(calls, 1) << "an ending raised while delivering waits for the next frame";
    frames(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(AdServiceTest, CompleteAndSkipNeedARewardedAdOnScreen) {
    EXPECT_FALSE(ads.completeShownRewarded());
    EXPECT_FALSE(ads.skipShownRewarded());

    ads.setReady(AdKind::Interstitial, AdNetwork::Default, true);
    ASSERT_TRUE(ads.showInterstitial());
    EXPECT_FALSE(ads.completeShownRewarded()) << "an interstitial is not a rewarded ad";
    EXPECT_TRUE(ads.currentOverlay());

    // Takes the interstitial off the screen; without this frame the rewarded ad below would be
    // refused, as the screen would not be free.
    frames(1);
    ads.setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
    ASSERT_TRUE(ads.showRewarded(AdNetwork::AudienceNetwork));
    EXPECT_TRUE(ads.completeShownRewarded());
    EXPECT_FALSE(ads.skipShownRewarded()) << "it has already ended";
    frames(1);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_TRUE(skipped.empty());
}

TEST_F(AdServiceTest, ListenersOfDestroyedOrDisabledComponentsAreNotCalled) {
    std::vector<Heard> heard;
    AdListenerProbe::heard = &heard;
    GameObject* facade = engine.createObject("ads");
    facade->addComponent<AdListenerProbe>();
    // Two listeners: the fixture's own and the probe's.
    EXPECT_EQ(ads.completedListeners(), 2u);

    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    frames(1);
    EXPECT_EQ(heard.size(), 1u);

    facade->setActive(false);
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    frames(1);
    EXPECT_EQ(heard.size(), 1u) << "a disabled listener has unsubscribed";
    // Enabling subscribes the probe again, so the next step starts with a live listener.
    facade->setActive(true);

    // The ending is raised, then its listener's object goes before the event is delivered.
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    engine.destroy(facade);
    frames(2);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(ads.completedListeners(), 1u);
    // Three endings were raised: one with the probe enabled, one with it disabled and one just
    // before its object was destroyed. The fixture's listener is tied to no component and heard
    // them all.
    EXPECT_EQ(completed.size(), 3u) << "the other listener heard every ending";

    // A handle kept away from its owner is still skipped once the owner is gone.
    GameObject* other = engine.createObject("other");
    AdListenerProbe* owner = other->addComponent<AdListenerProbe>();
    int strayCalls = 0;
    // The handle lives in the test and not in the probe, so the probe's onDisable cannot reset it.
    // Only the owner passed as the last argument ties this listener to the component.
    AdSubscription stray =
        ads.onRewardedCompleted([&](AdNetwork, const std::string&) { ++strayCalls; }, owner);
    engine.destroy(other);
    frames(1);
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    frames(1);
    EXPECT_EQ(strayCalls, 0);
    EXPECT_FALSE(stray.active());
    // The vector is local to this test, so the static pointer would dangle once the test returns.
    AdListenerProbe::heard = nullptr;
}

TEST_F(AdServiceTest, FailingListenerLogsOneErrorAndOthersStillHear) {
    GameObject* facade = engine.createObject("ads");
    facade->addComponent<AdListenerProbe>()->failing = true;
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    ads.showRewarded(AdNetwork::AdMob);
    ads.completeShownRewarded();
    frames(1);
    // The exception must not escape from the frame; it becomes a single log line made of the
    // component, the handler name given on subscribing and the exception's text.
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0],
              "error: AdListenerProbe.RewardedAdCompletedHandler: no menu controller");
    EXPECT_EQ(completed.size(), 1u);
}

// A plain TEST without the fixture, because the engine has to die in the inner block while the
// handle lives on.
TEST(AdSubscription, HandleOutlivingItsServiceIsHarmless) {
    AdSubscription kept;
    {
        Engine engine;
        kept =
            engine.service<AdService>().onRewardedCompleted([](AdNetwork, const std::string&) {});
        EXPECT_TRUE(kept.active());
        // Copying yields an empty handle and leaves the source subscribed, so two handles never
        // stand for the same subscription.
        AdSubscription copy = kept;
        EXPECT_FALSE(copy.active()) << "a copy carries no subscription";
        EXPECT_TRUE(kept.active());
    }
    EXPECT_FALSE(kept.active());
    // Resetting after the service is gone must do nothing, which matters for components that reset
    // their handle late in a shutdown.
    kept.reset();
}

TEST_F(AdServiceTest, TimedModeEndsAdsByThemselvesInUnscaledTimeAtTimeScaleZero) {
    struct Case {
        AdConfig::Ending ending;
        bool watched;
    };
    for (const Case c :
         {Case{AdConfig::Ending::Watched, true}, Case{AdConfig::Ending::Skipped, false}}) {
        SCOPED_TRACE(c.watched ? "watched" : "skipped");
        completed.clear();
        skipped.clear();
        // Also makes the ads ready again: the second round shows the same network's rewarded ad,
        // which the first round used up.
        ads.applyConfig(timedConfig(c.ending));
        ads.setEndMode(AdService::EndMode::Timed);
        // Ads must run on real frame time, since a game paused at scale 0 would otherwise never
        // get past one.
        engine.setTimeScale(0.0);

        ASSERT_TRUE(ads.showRewarded(AdNetwork::AudienceNetwork, "Toll"));
        // 899 frames of 1/60 s come to about 14.983 s, which leaves one frame of the 15 s.
        frames(15 * 60 - 1);
        ASSERT_TRUE(ads.currentOverlay()) << "one frame short of 15 s";
        // A tolerance is needed because 899 rounded steps have been added up.
        EXPECT_NEAR(ads.currentOverlay()->secondsLeft, 1.0 / 60.0, 1e-6);
        EXPECT_TRUE(completed.empty() && skipped.empty());
        // In timed mode the ad leaves the screen and its event is heard within this same frame; no
        // further frame is needed for delivery.
        frames(1);
        EXPECT_FALSE(ads.currentOverlay());
        const std::vector<Heard> once{{AdNetwork::AudienceNetwork, "Toll"}};
        EXPECT_EQ(completed, c.watched ? once : std::vector<Heard>{});
        EXPECT_EQ(skipped, c.watched ? std::vector<Heard>{} : once);
    }

    // Still timed, and ready from the last applyConfig. Its 3 s take 180 frames, so it is up after
    // 179 and gone after one more.
    ASSERT_TRUE(ads.showInterstitial());
    frames(3 * 60 - 1);
    EXPECT_TRUE(ads.currentOverlay());
    frames(1);
    EXPECT_FALSE(ads.currentOverlay());
    EXPECT_EQ(ads.history().back().action, Action::Closed);
    EXPECT_EQ(engine.gameClock(), 0.0) << "game time held still throughout";
}

TEST_F(AdServiceTest, ManualModeKeepsARewardedAdButClosesAnInterstitialAtTheFramesEnd) {
    ads.applyConfig(timedConfig(AdConfig::Ending::Watched));
    ASSERT_TRUE(ads.showRewarded(AdNetwork::AdMob));
    // 3600 frames, or 60 s: four times the configured 15 s, which manual mode must ignore.
    frames(60 * 60);
    EXPECT_TRUE(ads.currentOverlay()) << "a minute later it still waits for complete or skip";
    EXPECT_TRUE(completed.empty());
    // Frees the screen, as the interstitial below would be refused over a rewarded ad.
    ads.skipShownRewarded();

    ASSERT_TRUE(ads.showInterstitial(AdNetwork::Default));
    frames(1);
    EXPECT_FALSE(ads.currentOverlay());
}

TEST_F(AdServiceTest, NetworkLoadsItsNextAdAfterTheReloadDelay) {
    AdConfig config = timedConfig(AdConfig::Ending::Watched);
    config.reloadSeconds = 5.0;
    ads.applyConfig(config);

    ads.showRewarded(AdNetwork::AudienceNetwork);
    frames(60);  // the delay runs from the moment the ad leaves the screen
    ads.completeShownRewarded();
    // 299 frames after the ending, about 4.983 s of the 5 s. Had the delay run from the show, the
    // 60 frames watched would count too, and the ad would be ready after 240 of these.
    frames(5 * 60 - 1);
    EXPECT_FALSE(ads.isReady(AdKind::Rewarded, AdNetwork::AudienceNetwork));
    frames(1);
    EXPECT_TRUE(ads.isReady(AdKind::Rewarded, AdNetwork::AudienceNetwork));

    ads.showRewarded(AdNetwork::AudienceNetwork);
    ads.skipShownRewarded();
    // Comes while the reload started by the skip is still pending, and must cancel it. The 600
    // frames that follow are twice the delay, so a surviving reload would show.
    ads.setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, false);
    frames(10 * 60);
    EXPECT_FALSE(ads.isReady(AdKind::Rewarded, AdNetwork::AudienceNetwork))
        << "a script's \"ads ready ... off\" is not undone by a reload under way";
}

TEST_F(AdServiceTest, BannerSitsWhereAskedAndHidesOnlyForItsNetworkAndPlacement) {
    // Nothing is loaded yet, so the call is refused and leaves no banner behind.
    EXPECT_FALSE(ads.showBanner(AdNetwork::AudienceNetwork, AdService::BannerPosition::Top));
    EXPECT_FALSE(ads.banner());

    ads.setReady(AdKind::Banner, AdNetwork::AudienceNetwork, true);
    ASSERT_TRUE(ads.showBanner(AdNetwork::AudienceNetwork, AdService::BannerPosition::Top,
                               AdService::kStandardBanner));
    ASSERT_TRUE(ads.banner());
    EXPECT_EQ(ads.banner()->position, AdService::BannerPosition::Top);
    EXPECT_EQ(ads.banner()->size, (AdService::BannerSize{320, 50}));
    EXPECT_FALSE(ads.currentOverlay()) << "a banner is no full-screen ad";

    // Hiding needs both the network and the placement to match; a mismatch returns false and
    // leaves the banner up.
    EXPECT_FALSE(ads.hideBanner(AdNetwork::AdMob));
    EXPECT_FALSE(ads.hideBanner(AdNetwork::AudienceNetwork, "Elsewhere"));
    EXPECT_TRUE(ads.banner());
    EXPECT_TRUE(ads.hideBanner(AdNetwork::AudienceNetwork));
    EXPECT_FALSE(ads.banner());
    // Unlike a full-screen ad, a banner does not use up its readiness, so it can be shown again
    // without another setReady.
    EXPECT_TRUE(ads.showBanner(AdNetwork::AudienceNetwork, AdService::BannerPosition::Top))
        << "a banner stays loaded when hidden";
}

TEST_F(AdServiceTest, GameDataConfigLoadsWithWhatTheGameAsksFor) {
    // Reads the game's own data file through a path macro that the build must define. Removing one
    // of the pairs checked below from that file fails here, before the game asks for an ad that is
    // not there.
    ads.loadConfig(std::filesystem::path(CORVEL_DATA_DIR) / "ads.json");
    EXPECT_TRUE(ads.isReady(AdKind::Interstitial, AdNetwork::Default));
    EXPECT_TRUE(ads.isReady(AdKind::Interstitial, AdNetwork::AudienceNetwork));
    EXPECT_TRUE(ads.isReady(AdKind::Rewarded, AdNetwork::AudienceNetwork));
    EXPECT_TRUE(ads.isReady(AdKind::Rewarded, AdNetwork::AdMob));
    EXPECT_TRUE(ads.isReady(AdKind::Banner, AdNetwork::AudienceNetwork));
    EXPECT_GT(ads.config().rewardedSeconds, 0.0);
    EXPECT_GT(ads.config().interstitialSeconds, 0.0);
}

TEST(AdConfig, BadTextIsRefusedNamingTheEntry) {
    // These two fragments carry no outer braces, so a case can join them with a faulty piece and
    // leave the rest of the text valid.
    const std::string good_ready = R"("ready": {"rewarded": {"AdMob": true}})";
    const std::string good_rest =
        R"("durationSeconds": {"interstitial": 3, "rewarded": 15}, "rewardedEnding": "watched")";
    struct Case {
        std::string text;
        // Empty means the text must load; otherwise it is how the error message must begin.
        std::string message;
    };
    // Messages give the dotted path to the faulty entry. Leaving out reloadSeconds and setting it
    // to null are both accepted. In the 1e400 case the number exceeds the range of a double, and
    // column 19 is its first digit: brace, quoted 13-letter key, colon and space fill columns 1 to
    // 18.
    const Case cases[] = {
        {"{" + good_ready + ", " + good_rest + "}", ""},
        {"{" + good_ready + ", " + good_rest + R"(, "reloadSeconds": null})", ""},
        {R"({"ready": {"rewarded": {"Admob": true}}, )" + good_rest + "}",
         "ads.json: ready.rewarded.Admob: unknown network"},
        {R"({"ready": {"video": {}}, )" + good_rest + "}",
         "ads.json: ready.video: unknown ad kind"},
        {R"({"ready": {"rewarded": {"AdMob": 1}}, )" + good_rest + "}",
         "ads.json: ready.rewarded.AdMob: expected true or false"},
        {"{" + good_ready + R"(, "rewardedEnding": "watched"})",
         "ads.json: durationSeconds: missing"},
        {"{" + good_ready +
             R"(, "durationSeconds": {"interstitial": 3}, "rewardedEnding": "watched"})",
         "ads.json: durationSeconds.rewarded: missing"},
        {"{" + good_ready +
             R"(, "durationSeconds": {"interstitial": -1, "rewarded": 15}, "rewardedEnding": "watched"})",
         "ads.json: durationSeconds.interstitial: expected seconds"},
        {"{" + good_ready +
             R"(, "durationSeconds": {"interstitial": 3, "rewarded": 15}, "rewardedEnding": "maybe"})",
         "ads.json: rewardedEnding: expected \"watched\" or \"skipped\""},
        {"{" + good_ready + ", " + good_rest + R"(, "reloadSeconds": "soon"})",
         "ads.json: reloadSeconds: expected a number"},
        {"{" + good_ready + ", " + good_rest + R"(, "reload": 5})",
         "ads.json: reload: unknown entry"},
        {"{" + good_ready + ", ", "ads.json: not valid JSON"},
        {R"({"reloadSeconds": 1e400})",
         "ads.json: not valid JSON at line 1, column 19: the number 1e400 is too large for a "
         "number"},
        {"[]", "ads.json: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.message.empty()) {
            EXPECT_NO_THROW(AdConfig::fromText(c.text, "ads.json"));
            continue;
        }
        try {
            AdConfig::fromText(c.text, "ads.json");
            // Reached only when nothing was thrown, so text that is wrongly accepted cannot pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const GameError& e) {
            // rfind with position 0 can match only at the start, so this is a prefix test: a
            // message may go on with further detail, such as where the parser stopped.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST_F(AdServiceTest, BadFileNamesItselfAndLeavesTheServiceAsItWas) {
    // State set before the failed load. It must still hold afterwards, so the config has to be
    // read and checked in full before it is applied.
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    const auto bad =
        writeTemp("corvel-ads-bad.json", R"({"ready": {"rewarded": {"AdMob": "yes"}}})");
    try {
        ads.loadConfig(bad);
        ADD_FAILURE() << "accepted";
    } catch (const GameError& e) {
        // Compared whole, not by prefix: loading from a file puts its full path where fromText
        // puts the given label.
        EXPECT_EQ(std::string(e.what()),
                  bad.string() + ": ready.rewarded.AdMob: expected true or false");
    }
    EXPECT_TRUE(ads.isReady(AdKind::Rewarded, AdNetwork::AdMob));
    std::filesystem::remove(bad);

    const auto missing = std::filesystem::temp_directory_path() / "corvel-no-such-ads.json";
    // The inner catch checks the message and then rethrows, because EXPECT_THROW sees only an
    // exception that leaves the block.
    EXPECT_THROW(
        {
            try {
                ads.loadConfig(missing);
            } catch (const GameError& e) {
                EXPECT_EQ(std::string(e.what()), missing.string() + ": cannot be read");
                throw;
            }
        },
        GameError);
}
