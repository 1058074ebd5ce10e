#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// The simple menu of the free drive: a main panel, a mode panel and a level panel, leading to
// the practice map. It plays no sound and requests no ads.
class Main_menu : public corvel::Component {
    CORVEL_COMPONENT(Main_menu)

  public:
    static void reflect(corvel::ClassBuilder<Main_menu>& c);

    corvel::Ref<corvel::GameObject> mainPanel;
    corvel::Ref<corvel::GameObject> modePanel;
    corvel::Ref<corvel::GameObject> levelPanel;
    int curLevel = 0;

    void btnPress(const std::string& btn);
    void LevelBtn(int n);
};
