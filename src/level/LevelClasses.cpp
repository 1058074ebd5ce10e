/*
 * Asks the component framework for the class information of ten level component types and discards
 * the results, because the call itself does the work. A component that scripts must name early
 * needs its header and its own line here.
 */
#include "level/LevelClasses.h"

#include "level/CoachingHints.h"
#include "level/CutsceneSkip.h"
#include "level/FuelManager.h"
#include "level/GameManager.h"
#include "level/GamePlay_buttons_control.h"
#include "level/ObjectiveGuide.h"
#include "level/Signal_arm_down.h"
#include "level/SteeringSensitivity.h"
#include "level/TimeLineScript.h"
#include "level/ToolPlaza.h"

void registerLevelClasses() {
    corvel::classInfoOf<GameManager>();
    corvel::classInfoOf<TimeLineScript>();
    corvel::classInfoOf<ToolPlaza>();
    corvel::classInfoOf<Signal_arm_down>();
    corvel::classInfoOf<FuelManager>();
    corvel::classInfoOf<GamePlay_buttons_control>();
    corvel::classInfoOf<CoachingHints>();
    corvel::classInfoOf<SteeringSensitivity>();
    corvel::classInfoOf<ObjectiveGuide>();
    corvel::classInfoOf<CutsceneSkip>();
}
