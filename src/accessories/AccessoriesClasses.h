#pragma once

// Registers the accessory fitting's component class, so that a script can name it before a
// gameplay scene has been loaded.
void registerAccessoriesClasses();
