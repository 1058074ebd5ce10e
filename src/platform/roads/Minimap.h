#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

// The overhead map: an object that stays above the transform it follows (the bus in play) after
// every frame, looking straight down, for a front end to draw the view from. While the followed
// transform is absent or gone it stays where it is.
class Minimap : public Component {
    CORVEL_COMPONENT(Minimap)

  public:
    static void reflect(ClassBuilder<Minimap>& c);

    // Metres above the followed transform.
    float height = 60.0f;
    // Metres of the world the map shows across.
    float viewSize = 120.0f;
    // The map turns with the followed transform's heading instead of keeping +z up.
    bool rotateWithPlayer = false;

    // The transform to follow.
    void follow(Ref<Transform> followed) { player_ = std::move(followed); }
    void setPlayer(Transform* player) { player_ = player; }
    Transform* player() const { return player_.get(); }

    // A route to draw on the map (the navigator's way to its target).
    void setRoute(std::vector<Vector3> points) { route_ = std::move(points); }
    const std::vector<Vector3>& route() const { return route_; }

    // The places a map marks, each drawn by its kind; the one to go to next is the objective.
    enum class MarkKind { Stop, Toll, Pump, End };
    struct Mark {
        MarkKind kind = MarkKind::Stop;
        Vector3 position{0.0f};
        bool objective = false;
        bool operator==(const Mark&) const = default;
    };
    void setMarks(std::vector<Mark> marks) { marks_ = std::move(marks); }
    const std::vector<Mark>& marks() const { return marks_; }
    // The objective among the marks, or nullptr.
    const Mark* objective() const;
    // What a mark's kind is called on the map ("Stop", "Toll", "Fuel", "End").
    static const char* nameOf(MarkKind kind);

    void lateUpdate() override;

  private:
    Ref<Transform> player_;
    std::vector<Vector3> route_;
    std::vector<Mark> marks_;
};

}  // namespace corvel
