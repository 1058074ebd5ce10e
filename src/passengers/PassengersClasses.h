#pragma once

// Registers the passenger service's component classes (boarding stops, passengers, the bus's
// passenger profile, drop-off), so that scripts can name them before their first instance exists.
void registerPassengersClasses();
