#pragma once

// Registers the city's component classes with the engine (their operations and fields).
void registerCityClasses();
