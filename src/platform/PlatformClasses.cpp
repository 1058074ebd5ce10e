/*
 * Requests the class info of the engine components that scenes are built from, which is what
 * registers each class; the returned info is not used. The calls are grouped by area in the same
 * way as the component headers. A component added to the engine layer needs both its header and a
 * line here, or scripts cannot name it until an instance exists.
 */
#include "platform/PlatformClasses.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Shape.h"
#include "platform/core/Timeline.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/roads/Autopilot.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

// Has to run before the first script that names one of these classes without an instance of it.
void registerPlatformClasses() {
    // core
    classInfoOf<Shape>();
    classInfoOf<Camera>();
    classInfoOf<Animator>();
    classInfoOf<Timeline>();
    // physics
    classInfoOf<Rigidbody>();
    // The two concrete shapes are registered by themselves; Collider has no line of its own.
    classInfoOf<BoxCollider>();
    classInfoOf<SphereCollider>();
    // audio
    classInfoOf<AudioSource>();
    // ui
    classInfoOf<TextLabel>();
    classInfoOf<Image>();
    classInfoOf<Slider>();
    classInfoOf<Button>();
    classInfoOf<InputField>();
    // vehicle
    classInfoOf<VehicleController>();
    classInfoOf<FollowCamera>();
    classInfoOf<DashboardInputs>();
    classInfoOf<DashboardButton>();
    // roads
    classInfoOf<RoadNetwork>();
    classInfoOf<RoadNavigator>();
    classInfoOf<Minimap>();
    classInfoOf<Autopilot>();
}

}  // namespace corvel
