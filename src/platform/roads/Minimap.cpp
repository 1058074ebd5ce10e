/*
 * Keeps the map's object above the transform it follows, once per late update, and gives
 * reflection the map's settings along with values computed from its marks.
 */
#include "platform/roads/Minimap.h"

#include <string>

#include "platform/core/Transform.h"

namespace corvel {

void Minimap::reflect(ClassBuilder<Minimap>& c) {
    c.field("height", &Minimap::height).field("viewSize", &Minimap::viewSize);
    c.field("rotateWithPlayer", &Minimap::rotateWithPlayer);
    c.property("player", [](const Minimap& m) { return m.player(); });
    c.property("marks", [](const Minimap& m) { return static_cast<int>(m.marks().size()); });
    c.property("objective", [](const Minimap& m) {
        // With no objective among the marks this reads as an empty string.
        const Mark* o = m.objective();
        return std::string(o ? nameOf(o->kind) : "");
    });
}

const Minimap::Mark* Minimap::objective() const {
    // If several marks are flagged, the first in list order wins; the pointer refers into marks_,
    // so replacing the marks invalidates it.
    for (const Mark& m : marks_)
        if (m.objective) return &m;
    return nullptr;
}

const char* Minimap::nameOf(MarkKind kind) {
    switch (kind) {
        case MarkKind::Stop:
            return "Stop";
        case MarkKind::Toll:
            return "Toll";
        case MarkKind::Pump:
            return "Fuel";
        case MarkKind::End:
            return "End";
    }
    return "";
}

void Minimap::lateUpdate() {
    const Transform* followed = player_.get();
    if (!followed) return;
    Vector3 heading = math::forward();
    if (rotateWithPlayer) {
        const Vector3 f = followed->forward();
        const Vector3 flat{f.x, 0.0f, f.z};
        // A transform facing straight up or down flattens to almost zero length, which cannot be
        // normalized, so the default heading stays.
        if (glm::length(flat) > 1e-4f) heading = glm::normalize(flat);
    }
    // Looking straight down, the view takes the heading as its up direction, since world up would
    // be parallel to the line of sight.
    transform().setPositionAndRotation(followed->position() + Vector3{0.0f, height, 0.0f},
                                       math::lookRotation(-math::up(), heading));
}

}  // namespace corvel
