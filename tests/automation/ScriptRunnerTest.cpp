/*
 * Runs small scripts through ScriptRunner against the test scenes and compares exit code and
 * printed lines with exact expectations. A test hands its text to a runScript helper, which passes
 * it to runCollecting and gets back a RunResult with the exit code and the lines. Tests that need
 * options, extra commands or the runner's state afterwards build the runner themselves and set it
 * up before the run. Three outcomes are told apart: all checks passed, some check failed while the
 * run went on, and a script error that ended it. Endless input and an unusable store file are
 * covered too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptOutput.h"
#include "TestScene.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"

using namespace corvel;

namespace {

// Takes the runner by reference, so a test can add commands before the run and still ask the same
// runner about it afterwards, as the throwaway store test does with lastStorePath.
RunResult runScript(ScriptRunner& runner, const std::string& script) {
    return runCollecting(runner, script);
}

// Builds a new runner for every call, so scripts share no runner state. Quiet is the default
// because the tests compare whole line lists, and log lines of the game would otherwise appear
// among them.
RunResult runScript(const std::string& script, bool quiet = true) {
    RunOptions options;
    options.quiet = quiet;
    ScriptRunner runner(testscene::scenes("Lab"), options);
    return runScript(runner, script);
}

}  // namespace

// Each case is placed as the second of three lines. The first line shows that the number in the
// error counts from the start of the script, and the third would print something if the run went
// on.
TEST(ScriptRunner, AnUnrunnableLineStopsTheRunWithExitTwoAndItsNumber) {
    struct Case {
        const char* line;
        const char* message;  // what the error line must say after "error: line 2: "
    };
    // Several values are picked at an edge. 4294967296 is 2^32, which cut to 32 bits would become
    // 0. 340282356779733661637539395458142568448 is 2^128 - 2^103, halfway between the largest
    // float and 2^128, so converting it rounds to infinity. 2e0 equals the true number of gauges
    // and 1e-300 is above 0, so both are refused for their notation and not for their value. Some
    // messages are only the start of the printed text, as the one ending in "steer S for".
    const std::vector<Case> cases = {
        {"bogus 1", "unknown command bogus"},
        {"frames ten", "expected frames N"},
        {"frames 1 2", "expected frames N"},
        {"wait -1", "expected wait SECONDS"},
        {"type \"Name Field\" \"never closed", "a quoted word is not closed"},
        {"print Nowhere.count", "unknown path Nowhere.count: no component class named Nowhere"},
        {"print Gauge.nope", "unknown path Gauge.nope: class Gauge has no field named nope"},
        {"print Gauge.peers[0].nope",
         "unknown path Gauge.peers[0].nope: Gauge.peers[0] is a Gauge, which has no field named "
         "nope"},
        {"print Gauge.count.digits",
         "unknown path Gauge.count.digits: Gauge.count is a number, which has no fields"},
        {"print Gauge.lamp.count", "unknown path Gauge.lamp.count: Gauge.lamp is a scene object"},
        {"print Gauge.readings[x]", "malformed path Gauge.readings[x]"},
        {"print \"Gauge A\".count", "malformed path \"Gauge A\".count"},
        {"print engine.speed", "unknown path engine.speed: the engine has no value named speed"},
        {"call Gauge.nope",
         "unknown operation Gauge.nope: class Gauge has no operation named nope"},
        {"call Nowhere.ok", "unknown component class Nowhere"},
        {"call Gauge.add", "Gauge.add takes one argument"},
        {"call Gauge.bump 3", "Gauge.bump takes no argument"},
        {"click Gauge.count", "Gauge.count is not a button"},
        {"type \"Gauge A\" hello", "\"Gauge A\" is not an input field"},
        {"expect wobble 3", "unknown check wobble"},
        {"expect value Gauge.count many",
         "expected a plain decimal number (as 2.5 or -3, no exponent) or true/false, not many"},
        {"expect value Gauge.count 1e3",
         "expected a plain decimal number (as 2.5 or -3, no exponent) or true/false, not 1e3"},
        {"expect visible Gauge.title", "Gauge.title is not a scene object"},
        {"expect count Nowhere 1", "unknown component class Nowhere"},
        {"expect count Gauge 2e0",
         "expected count CLASS N with N a plain decimal whole number (as 12 or -3, no exponent) "
         "of at least 0, not 2e0"},
        {"until value Gauge.count 1 timeout soon", "expected until CONDITION timeout SECONDS"},
        {"load Nowhere", "no scene named Nowhere"},
        {"store set k int 1.5",
         "store set k int takes a plain decimal whole number (as 12 or -3, no exponent) from "
         "-2147483648 to 2147483647, not 1.5"},
        {"store set k int 4294967296",
         "store set k int takes a plain decimal whole number (as 12 or -3, no exponent) from "
         "-2147483648 to 2147483647, not 4294967296"},
        // Numbers beyond a float, or written with an exponent, are refused as the int form
        // refuses its own, never stored as infinity.
        {"store set k float 1e39",
         "store set k float takes a plain decimal number (as 2.5 or -3, no exponent) from "
         "-340282346638528859811704183484516925440 to 340282346638528859811704183484516925440 (a "
         "32-bit float), not 1e39"},
        {"store set k float 400000000000000000000000000000000000000",
         "store set k float takes a plain decimal number (as 2.5 or -3, no exponent) from "
         "-340282346638528859811704183484516925440 to 340282346638528859811704183484516925440 (a "
         "32-bit float), not 400000000000000000000000000000000000000"},
        {"store set k float -340282356779733661637539395458142568448",
         "store set k float takes a plain decimal number (as 2.5 or -3, no exponent) from "
         "-340282346638528859811704183484516925440 to 340282346638528859811704183484516925440 (a "
         "32-bit float), not -340282356779733661637539395458142568448"},
        {"wait 1e-300",
         "expected wait SECONDS with SECONDS a plain decimal number (as 2.5 or -3, no exponent) of "
         "at least 0, not 1e-300"},
        {"frames 1e3",
         "expected frames N with N a plain decimal whole number (as 12 or -3, no exponent) of at "
         "least 0, not 1e3"},
        {"store set k bool 1", "expected store set KEY int|float|string VALUE, not type bool"},
        {"store fetch k", "unknown store command fetch"},
        {"drive", "expected drive throttle|to ..."},
        {"drive fast", "expected drive throttle|to ..., not drive fast"},
        {"drive throttle 1 brake 0 steer 0",
         "expected drive throttle T brake B steer S for SECONDS"},
        {"drive throttle 1 steer 0 brake 0 for 1", "expected drive throttle T brake B steer S for"},
        {"drive throttle 1.5 brake 0 steer 0 for 1",
         "expected drive throttle T brake B steer S "
         "for SECONDS with T from 0 to 1, not 1.5"},
        {"drive throttle 1 brake -0.5 steer 0 for 1",
         "expected drive throttle T brake B steer S "
         "for SECONDS with B from 0 to 1, not -0.5"},
        {"drive throttle 1 brake 0 steer -2 for 1",
         "expected drive throttle T brake B steer S for "
         "SECONDS with S from -1 to 1, not -2"},
        {"drive throttle 1 brake 0 steer 0 for -1",
         "expected drive throttle T brake B steer S for "
         "SECONDS with SECONDS a plain decimal number (as 2.5 or -3, no exponent) of at least 0, "
         "not -1"},
        {"drive to \"Gauge A\"", "drive to is not available yet"},
        {"teleport", "expected teleport PATH"},
        {"teleport Gauge.count", "Gauge.count is not a scene object"},
        {"ads", "expected ads ready KIND NETWORK on|off, ads complete or ads skip"},
        {"ads watch", "expected ads ready KIND NETWORK on|off, ads complete or ads skip"},
        {"ads ready video AdMob on",
         "expected an ad kind (interstitial, rewarded, banner), not video"},
        {"ads ready rewarded admob on",
         "expected an ad network (default, AudienceNetwork, AdMob), not admob"},
        {"ads ready rewarded AdMob yes", "expected ads ready KIND NETWORK on|off, not yes"},
        {"ads ready rewarded AdMob", "expected ads ready KIND NETWORK on|off"},
        {"ads complete now", "expected ads complete"},
        {"expect above Gauge.count many",
         "expected a plain decimal number (as 2.5 or -3, no exponent), not many"},
        {"expect below Gauge.count", "expected below PATH NUMBER"},
        {"pointer", "expected pointer down|move|up ..."},
        {"pointer down", "expected pointer down PATH"},
        {"pointer down Gauge.count", "Gauge.count is not a scene object"},
        {"pointer move 1", "expected pointer move DX DY"},
        {"pointer move 1 far", "expected pointer move DX DY, not far"},
        {"pointer up now", "expected pointer up"},
        {"touch wiggle", "expected touch down|move|up ..., not touch wiggle"},
        {"touch up 1", "expected touch up"},
        {"scroll", "expected scroll AMOUNT"},
        {"scroll lots", "expected scroll AMOUNT, not lots"},
    };
    for (const Case& c : cases) {
        // The leading store set prints nothing when it works, so the error is the only line the
        // run can leave. A print of engine.timeScale that ran after it would add a second one.
        const RunResult run = runScript(std::string("store set before int 1\n") + c.line +
                                        "\nprint engine.timeScale\n");
        EXPECT_EQ(run.exitCode, ScriptRunner::kScriptError) << c.line;
        // Nothing after the failing line runs, and no summary follows the error.
        ASSERT_EQ(run.lines.size(), 1u) << c.line;
        const std::string prefix = "error: line 2: ";
        // Only the start of the line is compared, over the length of the prefix plus the message,
        // so a case may leave out the end of a long message. A line shorter than that gives a
        // shorter substr and fails as a mismatch instead of throwing.
        EXPECT_EQ(run.lines[0].substr(0, prefix.size() + std::string(c.message).size()),
                  prefix + c.message)
            << c.line;
    }
}

// A time too long for a frame count lasts as long as one can instead of wrapping around: an until
// with a timeout of 10^20 s waits for its condition (here 2 s of game time), and a wait of 10^20 s
// runs on until a frame limit stops it. A frame length outside a sane range is refused.
TEST(ScriptRunner, HugeTimesSaturateAndAFrameLengthOutOfRangeIsRefused) {
    // Even at the longest allowed frame of 1 s, 10^20 s is 10^20 frames, beyond the 1.8 * 10^19
    // that 64 bits can count. If the count wrapped to a short timeout, the until could fail early.
    // The check on gameTime shows that the run really waited, with 0.1 s of slack below the 2 s.
    const RunResult waited = runScript(
        "call Gauge.arm\nuntil log \"fired\" timeout 100000000000000000000\nexpect above "
        "engine.gameTime 1.9\n");
    EXPECT_EQ(waited.exitCode, ScriptRunner::kAllPassed);
    // Must be an ASSERT: back() on an empty vector is undefined, so the test has to stop here if
    // nothing was printed.
    ASSERT_FALSE(waited.lines.empty());
    EXPECT_EQ(waited.lines.back(), "2 passed, 0 failed");

    RunOptions limited;
    limited.quiet = true;
    limited.frameLimit = 600;
    ScriptRunner runner(testscene::scenes("Lab"), limited);
    const RunResult endless = runScript(runner, "wait 100000000000000000000\nexpect scene Lab\n");
    EXPECT_EQ(endless.exitCode, ScriptRunner::kScriptError);
    ASSERT_FALSE(endless.lines.empty());
    EXPECT_EQ(endless.lines.back(), "error: line 1: the run went past its limit of 600 frames");

    // 0.0009 and 1.5 lie just outside the two bounds. NaN needs its own case because every
    // ordering comparison with it is false, so a test of the form "below the minimum or above the
    // maximum" would let it through.
    for (const double frame :
         {0.0, -0.5, 1e-9, 0.0009, 1.5, 1e300, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        RunOptions options;
        options.frameLength = frame;
        ScriptRunner refusing(testscene::scenes("Lab"), options);
        const RunResult refused = runScript(refusing, "wait 1\n");
        EXPECT_EQ(refused.exitCode, ScriptRunner::kScriptError) << frame;
        ASSERT_EQ(refused.lines.size(), 1u) << frame;
        // rfind with position 0 can match only at the start, so a result of 0 means the line
        // begins with this text. What follows "not " is left unchecked. The message has no line
        // number, since the fault lies in the options and not in a script line.
        EXPECT_EQ(refused.lines[0].rfind("error: the frame length must be from 0.001 to 1 seconds, "
                                         "not ",
                                         0),
                  0u)
            << refused.lines[0];
    }
    // Both bounds are themselves allowed: 0.001 and 1 must run, as must the usual sixtieth of a
    // second between them.
    for (const double frame : {0.001, 1.0 / 60.0, 1.0}) {
        RunOptions options;
        options.frameLength = frame;
        ScriptRunner accepting(testscene::scenes("Lab"), options);
        EXPECT_EQ(runScript(accepting, "wait 1\n").exitCode, ScriptRunner::kAllPassed) << frame;
    }
}

namespace {

// A stream without end, as a device (/dev/zero) or a runaway pipe gives: the pattern again and
// again, counting what it handed out.
class EndlessText : public std::streambuf {
  public:
    // Joins 4096 whole copies, so the pattern continues unbroken when reading starts again at the
    // front of the buffer. "x" gives 4096 bytes per refill and the eight bytes of "# again\n" give
    // 32768.
    explicit EndlessText(std::string pattern) : pattern_(std::move(pattern)) {
        for (std::size_t i = 0; i < 4096; ++i) buffer_ += pattern_;
    }
    // Counts whole refills and not the characters actually consumed, so it can exceed what the
    // reader took by up to one buffer.
    std::size_t handedOut() const { return handedOut_; }

  protected:
    // Called by the stream whenever its read area is used up. It points that area at the same
    // unchanged buffer again and never returns end of file, so only the reader can end the input.
    // to_int_type keeps a byte such as 0xFF from being taken for the end-of-file value.
    int_type underflow() override {
        char* data = buffer_.data();
        setg(data, data, data + buffer_.size());
        handedOut_ += buffer_.size();
        return traits_type::to_int_type(*data);
    }

  private:
    std::string pattern_;
    std::string buffer_;
    std::size_t handedOut_ = 0;
};

}  // namespace

// Something that is no script (a device, a binary, a huge log) is refused as soon as that shows,
// not read to its end first; a byte-order mark an editor put before the first line is skipped.
TEST(ScriptRunner, WhatIsNoScriptIsRefusedAsSoonAsItShows) {
    struct Case {
        const char* what;
        // A std::string and not a const char* like its neighbours, because one script contains a
        // NUL byte. That script is built with an explicit length, since a length found by
        // searching for the terminator would stop at the NUL.
        std::string script;
        const char* message;  // the one line printed
    };
    // 65537 bytes, one more than the 65536 that the message names as the limit.
    const std::string longLine(64 * 1024 + 1, 'x');
    // Grows until it is over 16 MiB by less than one comment line. Its lines are short, harmless
    // comments, so nothing but the total size can cause the refusal.
    std::string huge;
    while (huge.size() <= 16 * 1024 * 1024) huge += "# a comment line of a script far too long\n";
    const std::vector<Case> cases = {
        {"a line over 64 KiB", "store get a\n" + longLine + "\n",
         "error: line 2: the line is over 65536 bytes long; a script's lines are commands, at "
         "most that long"},
        {"a script over 16 MiB", huge,
         "error: the script is over 16 MiB (16777216 bytes); a script is a text of commands, at "
         "most that large"},
        {"a NUL byte", std::string("store get a\nstore\0 get a\n", 24),
         "error: line 2: a NUL byte; a script is a text of commands"},
        {"a byte-order mark inside", "mark\n\xEF\xBB\xBFstore get a\n",
         "error: line 2: unknown command \xEF\xBB\xBFstore"},
    };
    for (const Case& c : cases) {
        const RunResult run = runScript(c.script);
        EXPECT_EQ(run.exitCode, ScriptRunner::kScriptError) << c.what;
        EXPECT_EQ(run.lines, std::vector<std::string>{c.message}) << c.what;
    }

    const RunResult marked = runScript("\xEF\xBB\xBFstore set a int 1\nexpect store a 1\n");
    EXPECT_EQ(marked.exitCode, ScriptRunner::kAllPassed);
    EXPECT_EQ(marked.lines, std::vector<std::string>{"1 passed, 0 failed"});

    // Endless input: one endless line, and endless short lines.
    for (const std::string& pattern : {std::string("x"), std::string("# again\n")}) {
        EndlessText endless(pattern);
        std::istream in(&endless);
        ScriptRunner runner(testscene::scenes("Lab"));
        std::ostringstream out;
        // Calls run directly with a stream, since the text cannot be built as a string beforehand.
        // A runner that read to the end first would never return from here.
        EXPECT_EQ(runner.run(in, out), ScriptRunner::kScriptError) << pattern;
        EXPECT_EQ(out.str().rfind("error: ", 0), 0u) << out.str();
        // 17 MiB is the 16 MiB script limit plus 1 MiB of room for what the stream hands out ahead
        // of the reader.
        EXPECT_LE(endless.handedOut(), std::size_t{17} * 1024 * 1024) << pattern;
    }
}

TEST(ScriptRunner, FailedChecksAreCountedAndTheRunGoesOn) {
    const RunResult failing = runScript(
        "expect value Gauge.count 0\n"
        "expect value Gauge.count 1\n"
        "call Gauge.add 1\n"
        "expect value Gauge.count 1\n"
        "click \"No Such Button\"\n");
    EXPECT_EQ(failing.exitCode, ScriptRunner::kCheckFailed);
    EXPECT_EQ(failing.lines,
              (std::vector<std::string>{
                  "FAIL line 2: Gauge.count: expected 1, found 0",
                  "FAIL line 5: click \"No Such Button\": no object named \"No Such Button\"",
                  "2 passed, 2 failed",
              }));

    // The blank line and the comment add nothing to the totals. The count of 2 includes the second
    // gauge, whose object is hidden.
    const RunResult passing =
        runScript("expect scene Lab\n\n# only checks that hold\nexpect count Gauge 2\n");
    EXPECT_EQ(passing.exitCode, ScriptRunner::kAllPassed);
    EXPECT_EQ(passing.lines, (std::vector<std::string>{"2 passed, 0 failed"}));
}

TEST(ScriptRunner, StoreValuesPrintAsTheGameWritesThem) {
    // store set, delete and clear print nothing, so the expected lines come from get, dump and the
    // summary. The dump after clear adds no line either, and asking for a missing key is an answer
    // and not a failed check.
    const RunResult run = runScript(
        "store set coins int -7\n"
        "store set tenth float 0.1\n"
        "store set third float 0.333333333\n"
        "store set whole float 20\n"
        "store set big float 123456789\n"
        "store set name string \"Ann \\\"the\\\" \\\\ driver\"\n"
        "store set empty string \"\"\n"
        "store get tenth\nstore get third\nstore get whole\nstore get big\nstore get name\n"
        "store get nothing\n"
        "store delete whole\n"
        "store dump\n"
        "store clear\nstore dump\nstore get coins\n"
        // The largest float a script can write, in plain decimal.
        "store set most float -340282346638528859811704183484516925440\n"
        "expect store most -340282346638528859811704183484516925440\n");
    EXPECT_EQ(run.exitCode, ScriptRunner::kAllPassed);
    // Floats print with seven significant digits: 0.1 stays 0.1 instead of showing its binary
    // error, and 123456789 becomes 123456800. Strings print quoted with quotes and backslashes
    // escaped, the same form in which the script wrote them. whole is absent from the dump because
    // it was deleted before.
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             "store tenth = float 0.1",
                             "store third = float 0.3333333",
                             "store whole = float 20",
                             "store big = float 123456800",
                             R"(store name = string "Ann \"the\" \\ driver")",
                             "store nothing missing",
                             // dump: every key, sorted by key
                             "store big = float 123456800",
                             "store coins = int -7",
                             R"(store empty = string "")",
                             R"(store name = string "Ann \"the\" \\ driver")",
                             "store tenth = float 0.1",
                             "store third = float 0.3333333",
                             "store coins missing",
                             "1 passed, 0 failed",
                         }));
}

TEST(ScriptRunner, PrintShowsWhatThePathNames) {
    struct Case {
        const char* path;
        const char* value;
    };
    // An object or component prints as true or false for whether it is shown, parents included. An
    // index past the end, a gauge number that does not exist or an unknown object name gives none,
    // while an unknown field is a script error in the first test. gameTime is one frame of 1/60 s
    // although many prints come before it, so printing takes no game time.
    const std::vector<Case> cases = {
        {"Gauge.count", "0"},
        {"Gauge.level", "0.5"},
        {"Gauge.armed", "false"},
        {"Gauge.title", R"("alpha \"one\"")"},
        {"Gauge.readings", "[3, 1, 4]"},
        {"Gauge.readings[2]", "4"},
        {"Gauge.readings[3]", "none"},
        {"Gauge.peers[0].title", "\"beta\""},
        {"Gauge#1.title", "\"beta\""},
        {"Gauge#2.title", "none"},
        {"Gauge.resets", "0"},
        {"Gauge.main.title", R"("alpha \"one\"")"},
        {"Gauge", "true"},     // the object carrying the first gauge: shown
        {"Gauge#1", "false"},  // the second gauge's object is hidden
        {"Gauge.peers", "[false, true]"},
        {"Gauge.name", "\"Gauge A\""},
        {"Gauge.lamp", "true"},
        {"Gauge.lamp.name", "\"Lamp\""},
        {"\"Gauge A\".position", "1 2.5 -3"},
        {"\"Gauge A\".tag", "\"Player\""},
        {"\"Panel Button\".activeSelf", "true"},
        {"\"Panel Button\"", "false"},  // shown itself, but its parent is hidden
        {"\"Nobody\"", "none"},
        {"Console.label", "\"Welcome\""},
        {"Console.volume", "0.25"},
        {"Console.okButton", "true"},
        {"Console.nameField", "\"\""},
        {"TextLabel.text", "\"Welcome\""},
        {"engine.timeScale", "1"},
        {"engine.gameTime", "0.01666667"},
        {"engine.cursorVisible", "true"},
        {"engine.cursorLocked", "false"},
    };
    // All paths go into one script and share one run, so line i of the output belongs to case i. A
    // path added here must not depend on a change of state, since nothing but prints runs.
    std::string script;
    for (const Case& c : cases) script += std::string("print ") + c.path + "\n";
    const RunResult run = runScript(script);
    ASSERT_EQ(run.exitCode, ScriptRunner::kAllPassed);
    // The extra line is the summary. The size has to match before the loop indexes the lines.
    ASSERT_EQ(run.lines.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(run.lines[i], std::string(cases[i].path) + " = " + cases[i].value);
}

TEST(ScriptRunner, TheGameLogIsPrintedUnlessQuiet) {
    const std::string script = "call Gauge.bump\ncall Gauge.overflow\nexpect value Gauge.count 1\n";
    // The error logged by Gauge.overflow is game output, not a script error: the run continues,
    // the check after it passes and the exit code stays that of success.
    const RunResult loud = runScript(script, false);
    EXPECT_EQ(loud.exitCode, ScriptRunner::kAllPassed);
    EXPECT_EQ(loud.lines, (std::vector<std::string>{
                              "log: bumped to 1",
                              "log: error: Gauge.overflow: index 99 is outside a list of 3",
                              "1 passed, 0 failed",
                          }));
    const RunResult quiet = runScript(script, true);
    EXPECT_EQ(quiet.lines, (std::vector<std::string>{"1 passed, 0 failed"}));
}

TEST(ScriptRunner, LaterFeaturesPlugInCommandsAndValues) {
    RunOptions options;
    options.quiet = true;
    ScriptRunner runner(testscene::scenes("Lab"), options);
    // Captured by reference in both lambdas below, so the value that the pause command sets is
    // what the engine path reads on the next line of the script.
    bool paused = false;
    runner.adapters().addEnginePath("audioPaused",
                                    [&paused](Engine&) { return Value::ofBool(paused); });
    // Changes how a gauge prints as a value. Without a reader Gauge.peers shows as [false, true],
    // by visibility; with this one it shows the counts. The cast relies on the reader being
    // registered for Gauge's own class info.
    runner.adapters().addComponentReader(classInfoOf<testscene::Gauge>(), [](const Component& c) {
        return Value::ofInt(static_cast<const testscene::Gauge&>(c).count);
    });
    runner.addCommand("pause", [&paused](ScriptContext&, const ScriptLine&) { paused = true; });
    const RunResult run = runScript(runner,
                                    "expect value engine.audioPaused false\n"
                                    "pause\n"
                                    "expect value engine.audioPaused true\n"
                                    "call Gauge#1.add 4\n"
                                    "print Gauge.peers\n");
    EXPECT_EQ(run.exitCode, ScriptRunner::kAllPassed);
    // Gauge#1 comes first in the peers of the first gauge, so the 4 added to it appears first and
    // the untouched 0 of the other gauge second.
    EXPECT_EQ(run.lines, (std::vector<std::string>{"Gauge.peers = [4, 0]", "2 passed, 0 failed"}));
}

TEST(ScriptRunner, ARunUsesAThrowawayStoreUnlessGivenOne) {
    std::filesystem::path seen;
    bool folderExisted = false;
    // Looks at the store from inside the run, because the throwaway folder is gone by the time run
    // returns. Both runners below use the same probe, and the second run overwrites what the first
    // one recorded.
    auto probe = [&](ScriptContext& context, const ScriptLine&) {
        seen = context.engine().store().path();
        folderExisted = std::filesystem::is_directory(seen.parent_path());
    };

    ScriptRunner throwaway(testscene::scenes(""));
    throwaway.addCommand("probe", probe);
    // The script writes and flushes after the probe, so the folder has to be removed even though
    // its store was in use.
    EXPECT_EQ(runScript(throwaway, "probe\nstore set coins int 5\nstore flush\n").exitCode, 0);
    EXPECT_TRUE(folderExisted);
    // lastStorePath still names the store after the run, although its folder no longer exists.
    EXPECT_EQ(seen, throwaway.lastStorePath());
    // The folder must differ from that of the default store, or a script would change a player's
    // own progress.
    EXPECT_NE(seen.parent_path(), Store::defaultPath().parent_path());
    EXPECT_FALSE(std::filesystem::exists(seen.parent_path()))
        << "the temporary store outlived its run";

    const std::filesystem::path mine =
        std::filesystem::path(testing::TempDir()) / "automation-own-store.db";
    RunOptions options;
    options.storePath = mine;
    ScriptRunner given(testscene::scenes(""), options);
    given.addCommand("probe", probe);
    EXPECT_EQ(runScript(given, "probe\n").exitCode, 0);
    EXPECT_EQ(seen, mine);
    // The run may delete only a folder it made itself, so the folder of a given store has to
    // survive. The test removes the store file on its own.
    EXPECT_TRUE(std::filesystem::is_directory(mine.parent_path()));
    std::filesystem::remove(mine);
}

// A run whose progress never reached its store has lost its results: it says so on an error line
// before the summary and exits 2, whatever its checks said. A run that changed nothing lost
// nothing.
TEST(ScriptRunner, ARunWhoseProgressCouldNotBeSavedEndsWithAnErrorAndExitTwo) {
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "automation-unsaved";
    std::filesystem::create_directories(folder);
    const std::filesystem::path notes = folder / "notes.txt";
    {
        // The inner block closes the stream, so the text is on disk before a runner opens the
        // file.
        std::ofstream out(notes);
        out << "the user's own notes, not a store\n";
    }
    struct Case {
        const char* name;
        const char* script;
        int exitCode;
        // Whether the line about unsaved progress is expected before the summary.
        bool lost;
    };
    // In the first case the check passes, since the value can be read back during the run even
    // though it never reaches the file. In the second the failed check alone would give
    // kCheckFailed, but the lost progress takes precedence and gives kScriptError.
    const std::vector<Case> cases = {
        {"a change that was never saved", "store set coins int 570\nexpect store coins 570\n",
         ScriptRunner::kScriptError, true},
        {"a failed check and a change never saved", "store set coins int 5\nexpect store coins 6\n",
         ScriptRunner::kScriptError, true},
        {"nothing changed", "expect store coins missing\n", ScriptRunner::kAllPassed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.quiet = true;
        // All cases share the one notes file, so a run must leave it as it was. If the first run
        // turned it into a store, the second would save normally and its expected error would not
        // appear.
        options.storePath = notes;
        ScriptRunner runner(testscene::scenes(""), options);
        const RunResult run = runScript(runner, c.script);
        EXPECT_EQ(run.exitCode, c.exitCode);
        ASSERT_GE(run.lines.size(), 1u);
        // The summary stays the last line even when saving failed. Its text always ends in "
        // failed", as in "1 passed, 0 failed", so this tests where the summary stands and not the
        // result.
        EXPECT_TRUE(run.lines.back().ends_with(" failed")) << run.lines.back();
        const std::string error = "error: the progress of this run could not be saved to " +
                                  notes.string() + ": it is not a store of this game";
        // The error belongs directly before the summary, hence the second line from the end. The
        // size test comes first because size() - 2 is unsigned and would wrap to a huge index with
        // a single line, as in the case where nothing changed.
        const bool said =
            run.lines.size() >= 2 && run.lines[run.lines.size() - 2].rfind(error, 0) == 0;
        // Comparing with c.lost checks both directions: the error must appear when a change was
        // lost and must be absent when there was none.
        EXPECT_EQ(said, c.lost) << (run.lines.size() >= 2 ? run.lines[run.lines.size() - 2] : "");
    }
    std::filesystem::remove_all(folder);
}
