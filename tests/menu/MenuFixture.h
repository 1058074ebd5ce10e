#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundHandler.h"
#include "menu/CorvelMainMenu.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"

// The game's menu scene, loaded in an engine of its own, with helpers to press its buttons.
class MenuFixture : public ::testing::Test {
  protected:
    static const corvel::GameData& data() {
        static const corvel::GameData loaded = corvel::loadGameData(CORVEL_DATA_DIR);
        return loaded;
    }

    void SetUp() override { makeEngine(1); }
    void makeEngine(std::uint32_t seed) { makeEngine(seed, data()); }
    // An engine whose scenes are built from other content than the game's own.
    void makeEngine(std::uint32_t seed, const corvel::GameData& content) {
        engine_.reset();
        engine_ = std::make_unique<corvel::Engine>(seed);
        corvel::registerGameScenes(*engine_, std::make_shared<corvel::GameData>(content));
    }

    corvel::Engine& engine() { return *engine_; }
    corvel::Store& store() { return engine_->store(); }

    // Loads a scene and runs its first whole frame.
    void load(const std::string& scene = "CorvelMainMenu") {
        engine_->loadScene(scene);
        frames(2);
    }
    // The menu of a player whose profile is confirmed, so the first-run credit stays out.
    CorvelMainMenu& openMenu() {
        store().setInt("Status", 1);
        load();
        return menu();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    CorvelMainMenu& menu() { return CorvelMainMenu::corvelMainMenu.require(); }
    SoundHandler& sound() { return SoundHandler::SoundInstance.require(); }
    void press(const std::string& name) { menu().ButtonPress(name); }

    static bool shown(const corvel::Ref<corvel::GameObject>& object) {
        return object.require().activeInHierarchy();
    }
    // The shown flags of a list, as a text of 1s and 0s.
    static std::string pattern(const std::vector<corvel::Ref<corvel::GameObject>>& list) {
        std::string flags;
        for (const auto& o : list) flags += o.require().activeSelf() ? '1' : '0';
        return flags;
    }

    // Lines of the log that start with "error: ".
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : engine_->log().lines())
            if (line.rfind("error: ", 0) == 0) found.push_back(line);
        return found;
    }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : engine_->log().lines()) n += l == line;
        return n;
    }

    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<corvel::Engine> engine_;
};

// Prints every error line of the run when a test fails.
#define EXPECT_NO_ERRORS() EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors())
