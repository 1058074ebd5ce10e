/*
 * Defines the fixed physics step; a call changes no state.
 */
#include "PhysicsWorld.h"

namespace corvel {

void PhysicsWorld::step(double dt) {
    (void)dt;
    (void)engine_;
}

}  // namespace corvel
