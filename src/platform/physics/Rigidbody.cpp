/*
 * Enters the body in its engine's physics world when enabled and takes it out when disabled or
 * destroyed. Nothing here sets slot_, which registered() reads; that is left to PhysicsWorld, its
 * friend.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace corvel {

void Rigidbody::reflect(ClassBuilder<Rigidbody>& c) {
    c.field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("yawRate", &Rigidbody::yawRate)
        .field("freezeRotation", &Rigidbody::freezeRotation);
}

void Rigidbody::onEnable() {
    PhysicsWorld::of(engine()).addBody(*this);
}
void Rigidbody::onDisable() {
    PhysicsWorld::of(engine()).removeBody(*this);
}
void Rigidbody::onDestroy() {
    PhysicsWorld::of(engine()).removeBody(*this);
}

}  // namespace corvel
