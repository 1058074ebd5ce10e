#pragma once

// Makes the city's components known to the class registry (for scripts and scene files).
void registerCityClasses();
