#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/CityLife.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/store/Store.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"

// A gameplay scene of the real game, loaded in an engine of its own, with helpers to step it.
class LevelFixture : public ::testing::Test {
  protected:
    static const corvel::GameData& data() {
        static const corvel::GameData loaded = corvel::loadGameData(CORVEL_DATA_DIR);
        return loaded;
    }

    void SetUp() override {
        engine_ = std::make_unique<corvel::Engine>();
        corvel::registerGameScenes(*engine_, std::make_shared<corvel::GameData>(data()));
        // The empty city, as a scripted run starts: the level's rules meet only what a test
        // puts in their way, never a car or a person of the city's own life.
        engine_->service<corvel::CityLife>().density = 0.0f;
    }

    corvel::Engine& engine() { return *engine_; }
    corvel::Store& store() { return engine_->store(); }

    // Loads a scene and runs its first whole frame.
    void load(const std::string& scene) {
        engine_->loadScene(scene);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->runFrame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    GameManager& level() { return GameManager::gameInstance.require(); }

    // Stores the level and bus (and, unless it is to be a first game, "isfirstgame" 1), loads
    // the scene and runs it up to the moment after the hand-over.
    GameManager& startLevel(int levelIndex, int bus = 0, const std::string& scene = "GameScene",
                            bool firstGame = false) {
        store().setInt("CurrentLevel", levelIndex);
        store().setInt("CurrentBus", bus);
        if (!firstGame) store().setInt("isfirstgame", 1);
        load(scene);
        seconds(15.1);
        return level();
    }

    // A fresh engine, for the next case of a table.
    void restart() {
        engine_.reset();
        SetUp();
    }

    // Lines of the log that start with "error: ".
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const std::string& line : engine_->log().lines())
            if (line.rfind("error: ", 0) == 0) found.push_back(line);
        return found;
    }
    // Success when the log holds no error line; otherwise a failure that lists every one.
    ::testing::AssertionResult noErrors() const {
        const std::vector<std::string> found = errors();
        if (found.empty()) return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << found.size() << " error line(s):";
        for (const std::string& line : found) failure << "\n  " << line;
        return failure;
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : engine_->log().lines())
            if (l == line) return true;
        return false;
    }

    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<corvel::Engine> engine_;
};
