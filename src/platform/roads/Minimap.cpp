#include "platform/roads/Minimap.h"

#include "platform/core/Transform.h"

namespace corvel {

void Minimap::reflect(ClassBuilder<Minimap>& c) {
    c.field("height", &Minimap::height).field("viewSize", &Minimap::viewSize);
    c.field("rotateWithPlayer", &Minimap::rotateWithPlayer);
    c.property("player", [](const Minimap& m) { return m.player(); });
}

void Minimap::lateUpdate() {
    const Transform* followed = player_.get();
    if (!followed) return;
    Vector3 heading = math::forward();
    if (rotateWithPlayer) {
        const Vector3 f = followed->forward();
        const Vector3 flat{f.x, 0.0f, f.z};
        if (glm::length(flat) > 1e-4f) heading = glm::normalize(flat);
    }
    transform().setPositionAndRotation(followed->position() + Vector3{0.0f, height, 0.0f},
                                       math::lookRotation(-math::up(), heading));
}

}  // namespace corvel
