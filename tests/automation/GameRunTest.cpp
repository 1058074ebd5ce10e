#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptOutput.h"
#include "automation/ScriptRunner.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "run/GameRun.h"
#include "run/GameSceneSet.h"

using namespace corvel;

namespace {

const GameContent& content() {
    static const GameContent loaded = loadGameContent(CORVEL_DATA_DIR);
    return loaded;
}

// The game with a stand-in main menu: one marked object.
SceneSet gameWithMenu() {
    SceneSet set = gameSceneSet(content());
    set.registerScenes = [game = set.registerScenes](Engine& engine, const RunOptions& options) {
        game(engine, options);
        engine.registerScene(kMainMenuScene, [](Engine& e) { e.createObject("Menu marker"); });
    };
    return set;
}

// The scene a script run is in at its first line, as the runner started it.
RunResult runFromStart(SceneSet game, const std::string& script) {
    RunOptions options;
    options.quiet = true;
    ScriptRunner runner(std::move(game), options);
    return runCollecting(runner, script);
}

}  // namespace

TEST(GameRun, OpensAThrowawayStoreAndRegistersEveryFolderOfTheGame) {
    std::filesystem::path folder;
    {
        GameRun run(gameSceneSet(content()));
        ASSERT_TRUE(run.hasStore());
        folder = run.storePath().parent_path();
        // Nothing is registered before the run opens (this test runs first in its process).
        EXPECT_EQ(ClassRegistry::instance().find("GameManager"), nullptr);
        run.open();
        EXPECT_TRUE(run.engine().store().isOpen());
        run.engine().store().setInt("coins", 5);
        EXPECT_TRUE(run.engine().store().flush());
        EXPECT_TRUE(std::filesystem::exists(run.storePath()));
        for (const char* scene : {"GameScene", "GameScene1", "GameScene2"})
            EXPECT_TRUE(run.engine().hasScene(scene)) << scene;
        // One class of each folder, and engine pieces the scenes are made of.
        for (const char* name : {"GameManager", "Passengers_Board", "SoundHandler", "TeskAds",
                                 "VehicleController", "Camera", "Autopilot", "Button"})
            EXPECT_NE(ClassRegistry::instance().find(name), nullptr) << name;
        // The game starts in its main menu (without one, nowhere: a script loads its level).
        const bool menu = run.engine().hasScene(kMainMenuScene);
        EXPECT_EQ(run.startScene(), menu ? kMainMenuScene : "");
        EXPECT_EQ(run.requestStart(), menu);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(GameRun, KeepsTheStoreItIsGiven) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "corvel-gamerun-given.db";
    std::filesystem::remove(file);
    {
        RunOptions options;
        options.storePath = file;
        GameRun run(gameSceneSet(content()), options);
        EXPECT_EQ(run.storePath(), file);
        run.open();
        run.engine().store().setInt("coins", 7);
    }
    {
        Store reader;
        ASSERT_TRUE(reader.open(file));
        EXPECT_EQ(reader.getInt("coins", 0), 7);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The script runner (and play, which runs its demo drive through it) starts where a game run
// starts: in the main menu once it is registered, and nowhere before.
TEST(GameRun, TheRunnerStartsWhereTheGameRunStarts) {
    {
        GameRun run(gameWithMenu());
        run.open();
        EXPECT_EQ(run.startScene(), kMainMenuScene);
        ASSERT_TRUE(run.requestStart());
        run.engine().runFrame(1.0 / 60.0);
        EXPECT_EQ(run.engine().activeSceneName(), kMainMenuScene);
    }
    const RunResult menu = runFromStart(
        gameWithMenu(), std::string("expect scene ") + kMainMenuScene +
                            "\nexpect visible \"Menu marker\"\nexpect count GameManager 0\n");
    EXPECT_EQ(menu.exitCode, ScriptRunner::kAllPassed);
    EXPECT_EQ(menu.lines.back(), "3 passed, 0 failed");

    // The game's own scenes: wherever its run starts, the runner's first line is there.
    GameRun plain(gameSceneSet(content()));
    plain.open();
    const std::string start = plain.startScene();
    const RunResult own =
        runFromStart(gameSceneSet(content()),
                     (start.empty() ? std::string() : "expect scene " + start + "\n") +
                         "expect count GameManager 0\nload GameScene\nexpect scene GameScene\n"
                         "expect count GameManager 1\n");
    EXPECT_EQ(own.exitCode, ScriptRunner::kAllPassed) << own.lines.back();
}

// ads.json is read from the folder given, as the other data files are, and its errors name it
// that way, on one line whatever its keys hold.
TEST(GameContent, AdsErrorsNameTheFolderReadOnOneLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvel-ads-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(CORVEL_DATA_DIR))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    std::ofstream(dir / "ads.json", std::ios::trunc) << R"({"bad\tkey": 1})";
    std::string message;
    try {
        loadGameContent(dir);
    } catch (const DataError& failure) {
        message = failure.what();
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(message, (dir / "ads.json").string() + ": bad\\tkey: unknown entry");
}
