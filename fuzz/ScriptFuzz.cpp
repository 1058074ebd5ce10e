// The script lexer and the runner on any text: every line splits into words or raises a
// ScriptError, and every run ends with one of the runner's exit codes. The runner's bench of test
// scenes keeps a run small, and a frame limit stops a script that asks for hours of game time.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "TestScene.h"
#include "automation/ScriptError.h"
#include "automation/ScriptLexer.h"
#include "automation/ScriptRunner.h"
#include "run/RunOptions.h"

using namespace corvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        try {
            (void)ScriptLexer::split(text.substr(start, end - start));
        } catch (const ScriptError&) {
        }
        start = end + 1;
    }
    RunOptions options;
    options.quiet = true;
    options.frameLimit = 3000;
    ScriptRunner runner(testscene::scenes(), options);
    std::ostringstream out;
    const int code = runner.runText(text, out);
    if (code != ScriptRunner::kAllPassed && code != ScriptRunner::kCheckFailed &&
        code != ScriptRunner::kScriptError)
        __builtin_trap();
    return 0;
}
