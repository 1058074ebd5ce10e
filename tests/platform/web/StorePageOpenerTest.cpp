/*
 * Exercises the service that opens a web page through the desktop's opener program, watching its
 * two visible results: the argument list handed to the launcher and the lines left in the engine
 * log. The service comes from a newly built Engine each time, so settings and log lines never
 * carry over. Where the launcher is swapped for a recorder, headless mode must also be turned off
 * before a launch can show up. The last test keeps the real launcher and changes only the program
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/web/StorePageOpener.h"

using namespace corvel;

namespace {

// An opener whose launches are written down instead of started.
struct OpenerFixture {
    Engine engine;
    StorePageOpener& opener = engine.service<StorePageOpener>();
    std::vector<std::vector<std::string>> launches;

    OpenerFixture() {
        // The lambda keeps a pointer to this fixture, so the fixture must stay in place for as
        // long as the opener may launch. The empty string it returns counts as a start without an
        // error, which leaves the address as the only log line.
        opener.setLauncher([this](const std::vector<std::string>& arguments) {
            launches.push_back(arguments);
            return std::string();
        });
    }
    const std::vector<std::string>& log() { return engine.log().lines(); }
};

constexpr const char* kStorePage = "https://apps.example.com/store/apps/dev?id=42&hl=en";

}  // namespace

TEST(StorePageOpener, HeadlessByDefaultOnlyLogsTheAddress) {
    OpenerFixture f;
    EXPECT_TRUE(f.opener.headless());
    EXPECT_TRUE(f.opener.open(kStorePage));
    EXPECT_TRUE(f.launches.empty());
    EXPECT_EQ(f.log(), (std::vector<std::string>{std::string("open store page: ") + kStorePage}));
}

TEST(StorePageOpener, HandsTheAddressToTheOpenerAsOneArgument) {
    OpenerFixture f;
    f.opener.setHeadless(false);
    // Characters a shell would act on reach the opener untouched, as part of the one argument.
    const std::string address = "https://example.com/a;b&c=$(x)|`y`'z'";
    EXPECT_TRUE(f.opener.open(address));
    ASSERT_EQ(f.launches.size(), 1u);
    EXPECT_EQ(f.launches[0], (std::vector<std::string>{"xdg-open", address}));
    EXPECT_EQ(f.log(), (std::vector<std::string>{"open store page: " + address}));
}

TEST(StorePageOpener, RefusesEverythingButWebAddresses) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {kStorePage, true},
        {"HTTP://Example.COM", true},
        {"http://localhost:8080/rate", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"-https://example.com", false},
        {"https://", false},
        {"http:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"market://details?id=game", false},
    };
    for (const Case& c : cases) {
        // A new fixture per case lets the counts below be absolute: one launch or none, and
        // exactly one log line either way.
        OpenerFixture f;
        f.opener.setHeadless(false);
        EXPECT_EQ(StorePageOpener::isWebAddress(c.address), c.accepted) << c.address;
        EXPECT_EQ(f.opener.open(c.address), c.accepted) << c.address;
        EXPECT_EQ(f.launches.size(), c.accepted ? 1u : 0u) << c.address;
        ASSERT_EQ(f.log().size(), 1u) << c.address;
        EXPECT_EQ(f.log()[0].starts_with("error: store page opener: refused"), !c.accepted)
            << f.log()[0];
    }
    OpenerFixture quiet;
    EXPECT_FALSE(quiet.opener.open(""));
    EXPECT_TRUE(quiet.log().empty())
        << "an empty address (the menu's unassigned buttons) is no error";
}

TEST(StorePageOpener, ReportsAnOpenerThatCannotBeStarted) {
    Engine engine;
    StorePageOpener& opener = engine.service<StorePageOpener>();
    opener.setHeadless(false);
    opener.setOpenerProgram("corvel-no-such-opener");
    // The result is true although nothing starts: it tells that the address was accepted, while
    // the failed start appears only as a second log line.
    EXPECT_TRUE(opener.open(kStorePage));
    ASSERT_EQ(engine.log().lines().size(), 2u);
    EXPECT_EQ(engine.log().lines()[1],
              "error: store page opener: there is no corvel-no-such-opener here to open the page "
              "https://apps.example.com/store/apps/dev?id=42&hl=en with (xdg-utils provides it)");

    // A harmless program in place of the desktop opener starts and is collected.
    engine.log().clear();
    opener.setOpenerProgram("true");
    EXPECT_TRUE(opener.open(kStorePage));
    // The one line is the address itself; a failed start would have added another.
    EXPECT_EQ(engine.log().lines().size(), 1u);
}
