/*
 * Asking for a component's class info is what registers it.
 */
#include "menu/MenuClasses.h"

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"

void registerMenuClasses() {
    corvel::classInfoOf<CorvelMainMenu>();
    corvel::classInfoOf<Main_menu>();
}
