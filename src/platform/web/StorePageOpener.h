#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Service.h"

namespace corvel {

// Opens an application-store page (the maker's other games, this game's rating page) with the
// desktop's opener. The address goes to the opener as one argument of an argument list, never
// through a shell, and only web addresses are opened. Headless (the default, for tests and
// scripted runs, with or without a window; corvelbus play switches it off) it only logs the
// address.
class StorePageOpener : public Service {
  public:
    // Starts a program with its argument list (program first); returns an empty text when it
    // started, kNoSuchProgram when there is no such program, otherwise what went wrong.
    using Launcher = std::function<std::string(const std::vector<std::string>& arguments)>;
    static constexpr const char* kNoSuchProgram = "no such program";

    explicit StorePageOpener(Engine& engine);
    ~StorePageOpener() override;

    // Logs "open store page: ADDRESS" and, unless headless, hands the address to the opener.
    // An empty address does nothing; one that is not an http or https address is refused with an
    // error line. Returns whether the address was accepted.
    bool open(std::string_view address);

    bool headless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }
    // The desktop's opener program, looked up on the PATH.
    const std::string& openerProgram() const { return program_; }
    void setOpenerProgram(std::string program) { program_ = std::move(program); }
    // Replaces how the opener is started (the default spawns it directly).
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

    // True for an http:// or https:// address with a host and no spaces or control characters.
    static bool isWebAddress(std::string_view address);

    // Collects openers that have finished.
    void frameUpdate(double unscaledDelta) override;

  private:
    std::string spawn(const std::vector<std::string>& arguments);
    void reap();

    bool headless_ = true;
    std::string program_ = "xdg-open";
    Launcher launcher_;
    std::vector<int> children_;
};

}  // namespace corvel
