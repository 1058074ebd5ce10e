#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

class GameObject;
class Transform;

// Told when a transform's kept world matrix goes stale: the transform or a parent moved, turned,
// was scaled or reparented. A transform tells only when it goes from current to stale, so a
// watcher that works the matrix out again (localToWorld()) after each call hears every change
// without looking at the transforms that did not move.
class TransformWatcher {
  public:
    virtual void transformMoved(Transform& transform) = 0;

  protected:
    ~TransformWatcher() = default;
};

// Position, rotation and scale of a scene object, relative to its parent.
class Transform {
    // What setLocalRotationTurnedLater leaves: the two fixed turns and the angle between them.
    struct PendingTurn {
        Quaternion before{1.0f, 0.0f, 0.0f, 0.0f};
        Quaternion after{1.0f, 0.0f, 0.0f, 0.0f};
        float yawRadians = 0.0f;
        bool hasBefore = false;
    };

  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    // A transform lives as long as its object.
    std::weak_ptr<LifeToken> lifeToken() const;

    // World-space position, rotation and Euler angles. A child's position is kept while its
    // parent's matrix and its own local position stay the same, and its rotation while its own
    // matrix stays current (see worldStale()): the places a frame asks for again and again
    // (stops, pumps, the ends of a shuttle's path) cost a comparison, not a matrix product.
    Vector3 position() const {
        if (!parent_) return localPosition_;
        if (!parent_->worldDirty_ && keptPositionVersion_ == parent_->worldVersion_ &&
            sameBits(localPosition_, keptLocalPosition_))
            return keptPosition_;
        return positionFromParent();
    }
    void setPosition(const Vector3& world);
    Quaternion rotation() const {
        if (parent_ && !worldDirty_ && keptRotationVersion_ == worldVersion_) return keptRotation_;
        return rotationFromParent();
    }
    void setRotation(const Quaternion& world);
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& degrees);

    // Values relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& local) {
        localPosition_ = local;
        changed();
    }
    const Quaternion& localRotation() const {
        if (turnPending_) settleTurn();
        return localRotation_;
    }
    void setLocalRotation(const Quaternion& local) {
        turnPending_ = false;
        localRotation_ = local;
        changed();
    }
    // Sets the local rotation to before * (a turn of yawRadians about the vertical) * after, as
    // setLocalRotation would (before left out when null), but works the product out only when
    // something reads the rotation: a sign that spins every frame costs nothing in a frame that
    // nobody draws. The values are taken now, so what is read later is exactly what
    // setLocalRotation would have stored.
    void setLocalRotationTurnedLater(const Quaternion* before, float yawRadians,
                                     const Quaternion& after) {
        PendingTurn& turn = pendingTurn();
        turn.hasBefore = before != nullptr;
        if (before) turn.before = *before;
        turn.yawRadians = yawRadians;
        turn.after = after;
        turnPending_ = true;
        changed();
    }
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& scale) {
        localScale_ = scale;
        changed();
    }

    // Position and rotation in one call, as placing a bus on a start point does.
    void setPositionAndRotation(const Vector3& world, const Quaternion& rotation);

    // The object's axes in world space.
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    // Local point to world, and back.
    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    // Moves by a world-space offset.
    void translate(const Vector3& worldOffset) { setPosition(position() + worldOffset); }

    // The full local-to-world matrix. It is kept between calls and worked out again only after
    // this transform or one of its parents changed, so asking for it every step is cheap.
    const glm::mat4& localToWorld() const;
    // Goes up each time the local-to-world matrix is worked out anew, so a cache built from the
    // matrix can tell it is stale by comparing this after calling localToWorld().
    std::uint32_t worldVersion() const { return worldVersion_; }
    // True while the kept matrix is stale (the next localToWorld() works it out and bumps the
    // version): a cache that saw this false and the same version is up to date without asking.
    bool worldStale() const { return worldDirty_; }

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    // Reparents; by default the object keeps its world position and rotation.
    void setParent(Transform* parent, bool worldPositionStays = true);
    // True when this transform is ancestor below (or ancestor itself).
    bool isChildOf(const Transform& ancestor) const;

    // The one watcher told of this transform's changes (nullptr: none).
    TransformWatcher* watcher() const { return watcher_; }
    void setWatcher(TransformWatcher* watcher) { watcher_ = watcher; }

  private:
    friend class GameObject;
    friend class Engine;

    // The cached world matrix is stale: this transform or a parent changed. A stale transform's
    // children are stale too, so marking stops at one that already is.
    void changed() {
        if (!worldDirty_) markTreeChanged();
    }
    // Marks this transform and everything below it stale, after a change of parent.
    void markTreeChanged();
    // Works out the turn setLocalRotationTurnedLater left, into localRotation_.
    void settleTurn() const;
    // position() worked out from the parent's matrix, which that makes current, and kept with
    // the parent's version and the local position it is of; rotation() worked out from the
    // parent's, and kept while this matrix is current: any change of this transform or a parent
    // makes it stale, and working it out again gives it a new version.
    Vector3 positionFromParent() const;
    Quaternion rotationFromParent() const;
    // Compared bit for bit: a point at -0 is not quite the point at +0.
    static bool sameBits(const Vector3& a, const Vector3& b) {
        return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
               std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
               std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
    }
    // The record of a turn left for later, made on first use.
    PendingTurn& pendingTurn() {
        if (!turn_) turn_ = std::make_unique<PendingTurn>();
        return *turn_;
    }

    GameObject* owner_;
    // Whether the kept world matrix is current, and its version, first: the checks made of every
    // transform every frame read them and little else.
    mutable bool worldDirty_ = true;
    mutable bool turnPending_ = false;
    mutable std::uint32_t worldVersion_ = 0;
    TransformWatcher* watcher_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    // Mutable only for the turn left to be worked out when read (turnPending_).
    mutable Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    // What position() gave, the local position and the parent's worldVersion_ it is of (0:
    // none; a new parent forgets it), and what rotation() gave and this worldVersion_ it is of (0:
    // none).
    mutable Vector3 keptPosition_{0.0f};
    mutable Vector3 keptLocalPosition_{0.0f};
    mutable Quaternion keptRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable std::uint32_t keptPositionVersion_ = 0;
    mutable std::uint32_t keptRotationVersion_ = 0;
    // What setLocalRotationTurnedLater left, made on its first use.
    std::unique_ptr<PendingTurn> turn_;
    // The inverse of the world matrix, and the worldVersion_ it is of (0: none yet), made on the
    // first inverseTransformPoint.
    mutable std::unique_ptr<glm::mat4> inverse_;
    mutable std::uint32_t inverseVersion_ = 0;
};

}  // namespace corvel
