#pragma once

// Registers the level's component classes (the level controller, the arrival, the toll plaza and
// its barrier, refuelling, the driving buttons), so that scripts can name them before their
// first instance exists.
void registerLevelClasses();
