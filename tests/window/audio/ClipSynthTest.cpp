#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"
#include "window/audio/ClipSynth.h"

using namespace corvel;

namespace {

float peak(const SynthClip& clip) {
    float top = 0.0f;
    for (float s : clip.samples) top = std::max(top, std::abs(s));
    return top;
}

// Every clip an audio source of any scene of the game names, the scenes built from the shipped
// data.
std::set<std::string> clipsTheScenesUse() {
    Engine engine;
    registerGameScenes(engine, std::make_shared<const GameData>(loadGameData(CORVEL_DATA_DIR)));
    std::set<std::string> clips;
    for (const char* scene : {"CorvelMainMenu", "GameScene", "GameScene1", "GameScene2"}) {
        if (!engine.hasScene(scene)) continue;
        engine.loadScene(scene);
        engine.runFrame(0.0);
        for (Component* c : engine.liveComponents(classInfoOf<AudioSource>()))
            clips.insert(static_cast<AudioSource*>(c)->clip);
    }
    return clips;
}

}  // namespace

TEST(ClipSynth, MakesEveryClipTheScenesPlay) {
    const auto clips = ClipSynth::makeAll();
    const std::set<std::string> used = clipsTheScenesUse();
    ASSERT_FALSE(used.empty());
    for (const std::string& name : used) {
        auto it = clips.find(name);
        ASSERT_NE(it, clips.end()) << "no clip for " << name;
        EXPECT_GT(it->second.seconds(), 0.01) << name;
        EXPECT_GT(peak(it->second), 0.3f) << name << " is too quiet";
        EXPECT_LE(peak(it->second), 1.0f) << name << " clips";
    }
    // The other sounds of a level and the menu, ready for the scenes that play them.
    for (const char* name :
         {"level-music", "doors", "coins", "level-complete", "level-failed", "toll-barrier"})
        EXPECT_TRUE(clips.contains(name)) << name;
}

TEST(ClipSynth, LoopsJoinWithoutASeamAndOnlyTheEngineFollowsTheBus) {
    const auto clips = ClipSynth::makeAll();
    for (const char* name : {"music", "level-music", "engine-running"}) {
        const SynthClip& clip = clips.at(name);
        // The jump from the last sample back to the first is no bigger than a step inside it.
        float biggestStep = 0.0f;
        for (std::size_t i = 1; i < clip.samples.size(); ++i)
            biggestStep = std::max(biggestStep, std::abs(clip.samples[i] - clip.samples[i - 1]));
        EXPECT_LE(std::abs(clip.samples.front() - clip.samples.back()), biggestStep) << name;
    }
    for (const auto& [name, clip] : clips) EXPECT_EQ(clip.followsEngine, name == "engine-running");
    // Music loops last a few bars.
    EXPECT_GT(clips.at("music").seconds(), 4.0);
    EXPECT_GT(clips.at("level-music").seconds(), 4.0);
}

// The audio system times a clip by the length its recipe gives before the clip is made: that
// length is the made clip's to the sample, for every clip, and the recipes name each clip once.
TEST(ClipSynth, RecipesKnowTheirClipsLengthBeforeMakingThem) {
    const auto clips = ClipSynth::makeAll();
    std::set<std::string> named;
    for (const ClipRecipe& recipe : ClipSynth::recipes()) {
        EXPECT_TRUE(named.insert(recipe.name).second) << recipe.name << " twice";
        const SynthClip made = recipe.make();
        EXPECT_EQ(made.samples.size(),
                  static_cast<std::size_t>(std::llround(recipe.seconds * ClipSynth::kSampleRate)))
            << recipe.name;
        EXPECT_DOUBLE_EQ(made.seconds(), recipe.seconds) << recipe.name;
    }
    EXPECT_EQ(named.size(), clips.size());
    // The menu's own sounds come before the level's, so a start has them first.
    const auto& recipes = ClipSynth::recipes();
    auto place = [&](const char* name) {
        return std::find_if(recipes.begin(), recipes.end(),
                            [&](const ClipRecipe& r) { return r.name == name; }) -
               recipes.begin();
    };
    for (const char* menu : {"click", "music", "complete", "fail"})
        EXPECT_LT(place(menu), place("level-music")) << menu;
}
