/*
 * Keeps a body in the physics world just while its component is enabled, with destruction removing
 * it as well. The motion settings are exposed by name through reflect.
 */
#include "Rigidbody.h"

#include "Engine.h"
#include "PhysicsWorld.h"

namespace corvel {

void Rigidbody::reflect(ClassBuilder<Rigidbody>& c) {
    c.field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("yawRate", &Rigidbody::yawRate)
        .field("freezeRotation", &Rigidbody::freezeRotation);
}

void Rigidbody::onEnable() { engine().physics().addBody(*this); }
void Rigidbody::onDisable() { engine().physics().removeBody(*this); }
void Rigidbody::onDestroy() { engine().physics().removeBody(*this); }

}  // namespace corvel
