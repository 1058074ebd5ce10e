#include <gtest/gtest.h>

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"
#include "scenes/CoachingUi.h"
#include "scenes/GameData.h"
#include "scenes/GameplayUi.h"
#include "scenes/MenuUi.h"
#include "scenes/UiTable.h"

using namespace corvel;

// The menu's tables name only operations and fields their targets have, parents before children.
TEST(MenuUi, TheTablesFitTheMenuAndTheFreeDriveMenu) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const std::map<std::string, const ClassInfo*> targets = {
        {"FreeDriveMenu", &classInfoOf<Main_menu>()}};
    auto check = [&](const std::string& name, const UiTable& table, const ClassInfo& controller) {
        try {
            checkUiTable(name, table, controller, targets);
        } catch (const UiTableError& e) {
            ADD_FAILURE() << e.what();
        }
    };
    check("menu", menuUi(data), classInfoOf<CorvelMainMenu>());
    // The free drive's panels and the loading screen hang under the menu's canvas.
    UiTable freeDrive = {ui::object("MenuCanvas")};
    for (const UiRow& row : freeDriveUi(data)) freeDrive.push_back(row);
    check("free drive", freeDrive, classInfoOf<Main_menu>());
    UiTable loading = {ui::object("MenuCanvas")};
    for (const UiRow& row : loadingUi(data)) loading.push_back(row);
    check("loading", loading, classInfoOf<CorvelMainMenu>());
}

namespace {

const UiRow* rowNamed(const UiTable& table, const std::string& name) {
    for (const UiRow& row : table)
        if (row.name == name) return &row;
    return nullptr;
}

bool inside(const Rect& inner, const Rect& outer) {
    constexpr float e = 1e-5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e &&
           inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}

}  // namespace

// An ON/OFF lamp shows which switch it belongs to by sitting on it, and a press on the lamp is a
// press on that switch (the lamp lets it through).
TEST(SettingsUi, EveryOnOffLampSitsOnItsOwnSwitchAndLetsPressesThrough) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const UiTable menu = menuUi(data);
    UiTable level = gameplayUi(data.world.fuelPanel, data.menu.controlSchemes);
    const CoachingUi coaching = coachingUi();
    level.insert(level.end(), coaching.hints.begin(), coaching.hints.end());
    struct Case {
        const char* where;
        const UiTable& table;
        const char* lamp;
        const char* toggle;
    };
    const Case cases[] = {
        {"menu", menu, "musicOn", "MusicButton"},   {"menu", menu, "musicOff", "MusicButton"},
        {"menu", menu, "soundOn", "SoundButton"},   {"menu", menu, "soundOff", "SoundButton"},
        {"menu", menu, "hintsOn", "HintsButton"},   {"menu", menu, "hintsOff", "HintsButton"},
        {"level", level, "musicOn", "MusicToggle"}, {"level", level, "musicOff", "MusicToggle"},
        {"level", level, "soundOn", "SoundToggle"}, {"level", level, "soundOff", "SoundToggle"},
        {"level", level, "hintsOn", "HintsToggle"}, {"level", level, "hintsOff", "HintsToggle"},
    };
    for (const Case& c : cases) {
        const UiRow* lamp = rowNamed(c.table, c.lamp);
        const UiRow* toggle = rowNamed(c.table, c.toggle);
        ASSERT_TRUE(lamp && toggle) << c.where << " " << c.lamp;
        EXPECT_TRUE(inside(lamp->rect, toggle->rect))
            << c.where << ": " << c.lamp << " off " << c.toggle;
        EXPECT_FALSE(lamp->raycastTarget) << c.where << ": " << c.lamp << " takes the press";
        // On no other switch of the panel.
        for (const UiRow& other : c.table) {
            if (other.kind != UiKind::Button || other.parent != toggle->parent ||
                other.name == toggle->name)
                continue;
            EXPECT_FALSE(inside(lamp->rect, other.rect))
                << c.where << ": " << c.lamp << " on " << other.name;
        }
    }
}

// A locked mode still shows its name: the badge sits in the button's top corner, clear of the
// middle band where the button's caption is drawn.
TEST(ModesUi, LockBadgesSitOnTheirModesClearOfTheNames) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const UiTable menu = menuUi(data);
    const std::pair<const char*, const char*> badges[] = {
        {"beachModeLock", "Mode2Button"},
        {"WarehouseModeLock", "Mode3Button"},
        {"cityModeLock", "Mode4Button"},
    };
    for (const auto& [lockName, modeName] : badges) {
        const UiRow* lock = rowNamed(menu, lockName);
        const UiRow* mode = rowNamed(menu, modeName);
        ASSERT_TRUE(lock && mode) << lockName;
        EXPECT_TRUE(inside(lock->rect, mode->rect)) << lockName;
        const Rect& m = mode->rect;
        const float middle = m.y + m.height * 0.5f;
        const float band = m.height * 0.18f;  // the caption's line, either side of the middle
        const Rect& l = lock->rect;
        EXPECT_TRUE(l.y + l.height <= middle - band || l.y >= middle + band)
            << lockName << " covers the name of " << modeName;
    }
}
