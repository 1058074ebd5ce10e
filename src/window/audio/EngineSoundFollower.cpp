#include "window/audio/EngineSoundFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleController.h"
#include "window/audio/SdlAudioBackend.h"

namespace corvel {

void EngineSoundFollower::frameUpdate(double) {
    AudioSystem* audio = engine().findService<AudioSystem>();
    auto* backend = audio ? dynamic_cast<SdlAudioBackend*>(audio->backend()) : nullptr;
    if (!backend) return;
    float speedShare = 0.0f;
    float throttle = 0.0f;
    if (const VehicleController* bus = VehicleController::activePlayer()) {
        if (bus->maxSpeed > 0.0f) speedShare = std::abs(bus->speedKmh()) / bus->maxSpeed;
        if (bus->engineRunning) throttle = bus->throttleInput();
    }
    backend->setEngineLoad(std::clamp(speedShare, 0.0f, 1.0f), throttle);
}

}  // namespace corvel
