// A scripted run with a window (corvelbus run --window) on SDL's off-screen driver: closing the
// window ends the run between two frames, as a stop signal does, with the store saved and one
// line saying why.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TestScene.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "window/WindowCommands.h"
#include "window/WindowFrontEnd.h"

using namespace corvel;

TEST(WindowRun, ClosingTheWindowEndsTheRunSavingAndSaysSo) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path store = std::filesystem::temp_directory_path() /
                                        ("corvel-window-run-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(store);
    {
        window::WindowFrontEnd frontEnd;
        window::WindowOptions windowOptions;
        windowOptions.width = 320;
        windowOptions.height = 180;
        windowOptions.vsync = false;
        windowOptions.pauseWhenAway = false;
        std::string failure;
        ASSERT_TRUE(frontEnd.open(windowOptions, failure)) << failure;
        RunOptions options;
        options.quiet = true;
        options.storePath = store;
        // A run the close did not end stops here instead of waiting all its time.
        options.frameLimit = 120;
        window::renderEveryFrame(options, frontEnd);
        // The player closes the window in the first frame of the wait, before any periodic save
        // could have written the key.
        options.afterFrame = [draw = options.afterFrame, closed = false](Engine& engine) mutable {
            if (!closed && engine.store().hasKey("kept")) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                closed = SDL_PushEvent(&quit) == 1;
            }
            draw(engine);
        };
        ScriptRunner runner(testscene::scenes("Lab"), options);
        window::addWindowCommands(runner, &frontEnd);
        std::ostringstream out;
        const int exit =
            runner.runText("store set kept int 3\nwait 100000\nprint engine.timeScale\n", out);
        EXPECT_EQ(exit, ScriptRunner::kScriptError);
        EXPECT_EQ(out.str(), "error: line 2: the run was interrupted (its window was closed)\n");
    }
    Store saved;
    ASSERT_TRUE(saved.open(store));
    EXPECT_EQ(saved.getInt("kept", -1), 3);
    saved.close();
    std::filesystem::remove(store);
}
