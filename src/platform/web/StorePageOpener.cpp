#include "platform/web/StorePageOpener.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/core/Engine.h"

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace corvel {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The address as it may appear in a log line: anything unprintable shown as '?'.
std::string printable(std::string_view address) {
    std::string shown(address);
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
            ch = '?';
    return shown;
}

}  // namespace

StorePageOpener::StorePageOpener(Engine& engine) : Service(engine) {
    launcher_ = [this](const std::vector<std::string>& arguments) { return spawn(arguments); };
}

StorePageOpener::~StorePageOpener() {
    reap();
}

bool StorePageOpener::isWebAddress(std::string_view address) {
    std::size_t hostStart = 0;
    if (startsWithNoCase(address, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(address, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= address.size()) return false;
    const char first = address[hostStart];
    if (first == '/' || first == '?' || first == '#') return false;
    for (char ch : address) {
        const auto code = static_cast<unsigned char>(ch);
        if (code <= 0x20 || code >= 0x7f) return false;
    }
    return true;
}

bool StorePageOpener::open(std::string_view address) {
    if (address.empty()) return false;
    if (!isWebAddress(address)) {
        engine().log().error("store page opener: refused \"" + printable(address) +
                             "\": not an http or https address");
        return false;
    }
    engine().log().info("open store page: " + std::string(address));
    if (headless_) return true;
    const std::string failure = launcher_({program_, std::string(address)});
    if (failure == kNoSuchProgram) {
        engine().log().error("store page opener: there is no " + program_ +
                             " here to open the page " + std::string(address) +
                             " with (xdg-utils provides it)");
    } else if (!failure.empty()) {
        engine().log().error("store page opener: could not start " + program_ + ": " + failure);
    }
    return true;
}

#if defined(__EMSCRIPTEN__)
// In the browser the page opens in a new tab, cut off from ours; there is no program to start
// and no child to collect.
std::string StorePageOpener::spawn(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) return "no address";
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, arguments[1].c_str());
    return {};
}

void StorePageOpener::frameUpdate(double unscaledDelta) {
    (void)unscaledDelta;
}

void StorePageOpener::reap() {}
#else
std::string StorePageOpener::spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The opener must not write into the game's own output (the automation runner prints there).
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return "out of memory";
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The opener starts with every signal at its default and none blocked, whatever the game
    // catches or ignores for itself (its stop signals, a full file-size limit).
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return "out of memory";
    }
    // The classic signals only: the C library keeps a few below SIGRTMIN for itself.
    sigset_t classic, none;
    sigemptyset(&classic);
    for (int signal = 1; signal < SIGRTMIN; ++signal) sigaddset(&classic, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &classic);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int failure =
        posix_spawnp(&child, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure == ENOENT) return kNoSuchProgram;
    if (failure != 0) return std::strerror(failure);
    children_.push_back(child);
    return {};
}

void StorePageOpener::frameUpdate(double unscaledDelta) {
    (void)unscaledDelta;
    if (!children_.empty()) reap();
}

void StorePageOpener::reap() {
    std::erase_if(children_, [](int child) {
        int status = 0;
        return waitpid(child, &status, WNOHANG) != 0;
    });
}
#endif

}  // namespace corvel
