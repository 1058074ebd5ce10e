/*
 * Steps through three panels by the string each button sends, hiding one as it shows the next; an
 * unknown string changes nothing.
 */
#include "menu/Main_menu.h"

#include "platform/core/SceneManager.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

void Main_menu::reflect(ClassBuilder<Main_menu>& c) {
    c.field("mainPanel", &Main_menu::mainPanel)
        .field("modePanel", &Main_menu::modePanel)
        .field("levelPanel", &Main_menu::levelPanel)
        .field("curLevel", &Main_menu::curLevel)
        .op("btnPress", &Main_menu::btnPress)
        .op("LevelBtn", &Main_menu::LevelBtn);
}

void Main_menu::btnPress(const std::string& btn) {
    if (btn == "MainToMode") {
        mainPanel->setActive(false);
        modePanel->setActive(true);
    } else if (btn == "ModeToLevel") {
        modePanel->setActive(false);
        levelPanel->setActive(true);
    } else if (btn == "LevelToGamePlay") {
        // The level is stored before the scene load is requested; without an earlier LevelBtn
        // call, curLevel goes in as it stands, 0 by default.
        _Player_Prefs::SetCurrentLevel(curLevel);
        SceneManager::loadScene("GameScene1");
    }
}

void Main_menu::LevelBtn(int n) {
    curLevel = n;
}
