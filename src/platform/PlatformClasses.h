#pragma once

namespace corvel {

// Registers the component classes of the engine layer that scenes are made of (solids, cameras,
// bodies and volumes, sounds, animation, widgets, the vehicle and the roads), so that a script
// can name them before their first instance exists.
void registerPlatformClasses();

}  // namespace corvel
