#include <gtest/gtest.h>

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"
#include "scenes/GameData.h"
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
