/*
 * Passes the bus's speed and throttle to the mixer every frame while a backend is plugged in. It
 * also polls the device state, because the device opens on another thread; the first frame that
 * finds it missing logs the reason and unplugs the backend.
 */
#include "window/audio/EngineSoundFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleController.h"
#include "window/audio/SdlAudioBackend.h"

namespace corvel {

namespace {
SdlAudioBackend* backendOf(Engine& engine) {
    AudioSystem* audio = engine.findService<AudioSystem>();
    return audio ? dynamic_cast<SdlAudioBackend*>(audio->backend()) : nullptr;
}
}  // namespace

void EngineSoundFollower::reportMissingDevice() {
    SdlAudioBackend* backend = backendOf(engine());
    if (!backend || backend->device() != SdlAudioBackend::Device::Missing) return;
    engine().log().info("audio: no sound device (" + backend->deviceError() +
                        "); the game plays without sound");
    // Comes after the log line, which still reads the backend's error text; the local pointer must
    // not be used past here.
    engine().service<AudioSystem>().setBackend(nullptr);
}

void EngineSoundFollower::frameUpdate(double) {
    SdlAudioBackend* backend = backendOf(engine());
    if (!backend) return;
    if (backend->device() == SdlAudioBackend::Device::Missing) {
        reportMissingDevice();
        return;
    }
    float speedShare = 0.0f;
    float throttle = 0.0f;
    if (const VehicleController* bus = VehicleController::activePlayer()) {
        // Reversing counts as speed too: -15 of 60 gives 0.25.
        if (bus->maxSpeed > 0.0f) speedShare = std::abs(bus->speedKmh()) / bus->maxSpeed;
        if (bus->engineRunning) throttle = bus->throttleInput();
    }
    backend->setEngineLoad(std::clamp(speedShare, 0.0f, 1.0f), throttle);
}

}  // namespace corvel
