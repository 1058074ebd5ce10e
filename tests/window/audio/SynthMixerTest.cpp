#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "window/audio/ClipSynth.h"
#include "window/audio/Measure.h"
#include "window/audio/SynthMixer.h"

using namespace corvel;

namespace {

const ClipBank& clips() {
    static const ClipBank all(ClipSynth::makeAll());
    return all;
}

// Mixes seconds of output in device-sized blocks.
std::vector<float> render(SynthMixer& mixer, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * ClipSynth::kSampleRate));
    for (std::size_t at = 0; at < out.size(); at += 512)
        mixer.mix(out.data() + at, static_cast<int>(std::min<std::size_t>(512, out.size() - at)));
    return out;
}

AudioVoice voice(std::uint64_t id, const char* clip, float volume = 1.0f, bool loop = false) {
    return {id, clip, volume, loop};
}

}  // namespace

TEST(SynthMixer, OneShotsSoundAtTheirVolumeAndEndWithTheirClip) {
    SynthMixer mixer(clips());
    EXPECT_EQ(measure::rms(render(mixer, 0.1)), 0.0);
    mixer.start(voice(1, "horn"));
    const double loud = measure::rms(render(mixer, 0.3));
    EXPECT_GT(loud, 0.1);

    SynthMixer quiet(clips());
    quiet.start(voice(1, "horn", 0.25f));
    EXPECT_NEAR(measure::rms(render(quiet, 0.3)) / loud, 0.25, 0.03);

    // The horn's clip is 0.7 s: by 1 s it is over and dropped.
    render(mixer, 0.7);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_EQ(measure::rms(render(mixer, 0.1)), 0.0);

    // A clip the synthesiser does not make plays silently.
    mixer.start(voice(2, "no-such-clip"));
    EXPECT_EQ(measure::rms(render(mixer, 0.1)), 0.0);
}

TEST(SynthMixer, LoopsGoOnUntilStoppedAndVolumeChangesFollow) {
    SynthMixer mixer(clips());
    mixer.start(voice(1, "engine-running", 1.0f, true));
    render(mixer, 2.5);  // well past the one-second clip
    const double full = measure::rms(render(mixer, 0.5));
    EXPECT_GT(full, 0.05);
    mixer.change(voice(1, "engine-running", 0.5f, true));
    EXPECT_NEAR(measure::rms(render(mixer, 0.5)) / full, 0.5, 0.05);
    // Looping switched off: the voice ends at the end of its clip.
    mixer.change(voice(1, "engine-running", 0.5f, false));
    render(mixer, 1.1);
    EXPECT_EQ(mixer.voiceCount(), 0u);

    mixer.start(voice(2, "music", 1.0f, true));
    EXPECT_GT(measure::rms(render(mixer, 0.5)), 0.02);
    mixer.stop(2);
    EXPECT_EQ(measure::rms(render(mixer, 0.1)), 0.0);
}

TEST(SynthMixer, PauseSilencesEveryVoiceAndHoldsItsPlace) {
    SynthMixer mixer(clips());
    mixer.start(voice(1, "horn"));
    const std::vector<float> first = render(mixer, 0.2);
    mixer.setPaused(true);
    EXPECT_EQ(measure::rms(render(mixer, 2.0)), 0.0);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    mixer.setPaused(false);
    const std::vector<float> after = render(mixer, 0.2);

    // The same horn played straight through gives what the paused one gave on both sides.
    SynthMixer straight(clips());
    straight.start(voice(1, "horn"));
    render(straight, 0.2);
    const std::vector<float> expected = render(straight, 0.2);
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); i += 97) ASSERT_FLOAT_EQ(after[i], expected[i]) << i;
}

TEST(SynthMixer, RunningEngineRisesInPitchWithSpeedAndInLoudnessWithThrottle) {
    struct Load {
        float speed, throttle;
    };
    auto measure = [](Load load, double& pitch, double& level) {
        SynthMixer mixer(clips());
        mixer.setEngineLoad(load.speed, load.throttle);
        mixer.start(voice(1, "engine-running", 1.0f, true));
        render(mixer, 0.3);  // let the eased pitch settle
        const std::vector<float> s = render(mixer, 1.0);
        pitch = measure::fundamental(s);
        level = measure::rms(s);
    };
    double idlePitch, idleLevel, halfPitch, halfLevel, fullPitch, fullLevel, coastPitch, coastLevel;
    measure({0.0f, 0.0f}, idlePitch, idleLevel);
    measure({0.5f, 0.0f}, halfPitch, halfLevel);
    measure({1.0f, 0.0f}, fullPitch, fullLevel);
    measure({1.0f, 1.0f}, coastPitch, coastLevel);
    // The idle clip fires 36 times a second; faster playback raises that in proportion.
    EXPECT_NEAR(idlePitch, 36.0, 1.5);
    EXPECT_NEAR(halfPitch, 36.0 * SynthMixer::engineRate(0.5f, 0.0f), 3.0);
    EXPECT_NEAR(fullPitch, 36.0 * SynthMixer::engineRate(1.0f, 0.0f), 4.0);
    EXPECT_GT(fullPitch, halfPitch * 1.3);
    EXPECT_GT(coastLevel, fullLevel * 1.5);

    // Other clips keep their pitch whatever the bus does.
    SynthMixer slow(clips()), fast(clips());
    fast.setEngineLoad(1.0f, 1.0f);
    slow.start(voice(1, "horn"));
    fast.start(voice(1, "horn"));
    EXPECT_EQ(render(slow, 0.3), render(fast, 0.3));
}

// Clips made in the background: a voice started before its clip is made is held, and starts
// from the clip's beginning once it is; the bank made that way holds the same sounds.
TEST(SynthMixer, AVoiceAskedForBeforeItsClipIsMadeStartsFromItsBeginning) {
    const std::unique_ptr<ClipBank> bank = ClipBank::makeInBackground();
    SynthMixer mixer(*bank);
    // The level's music is made last: asked for at once, it is not there yet.
    mixer.start(voice(1, "level-music", 1.0f, true));
    mixer.start(voice(2, "click"));
    EXPECT_EQ(mixer.voiceCount(), 2u);
    bank->waitUntilMade();
    const ClipBank::Entry* music = bank->find("level-music");
    const ClipBank::Entry* click = bank->find("click");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(click, nullptr);
    ASSERT_TRUE(music->ready.load());
    std::vector<float> out(512);
    mixer.mix(out.data(), static_cast<int>(out.size()));
    // Both from their first sample, at full volume, under the master gain.
    for (std::size_t i = 0; i < out.size(); i += 7) {
        float expected = music->clip.samples[i];
        if (i < click->clip.samples.size()) expected += click->clip.samples[i];
        ASSERT_NEAR(out[i], std::clamp(expected * 0.8f, -1.0f, 1.0f), 1e-5f) << i;
    }
    // The same sounds as made at once.
    for (const auto& entry : bank->entries()) {
        const ClipBank::Entry* same = clips().find(entry->name);
        ASSERT_NE(same, nullptr) << entry->name;
        EXPECT_EQ(entry->clip.samples, same->clip.samples) << entry->name;
        EXPECT_EQ(entry->clip.followsEngine, same->clip.followsEngine) << entry->name;
    }
}
