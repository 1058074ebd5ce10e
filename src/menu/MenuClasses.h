#pragma once

// Registers the menu's component classes, so that a script can name them before the menu
// scene has been loaded.
void registerMenuClasses();
