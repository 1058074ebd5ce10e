#pragma once

// Registers the movers, spinners, orbit camera and touch area, so that scripts can name them
// before their first instance exists.
void registerMotionClasses();
