#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Service.h"
#include "platform/core/Transform.h"
#include "platform/physics/CellIndex.h"
#include "platform/physics/CollisionShape.h"
#include "platform/physics/RaycastHit.h"

namespace corvel {

class Engine;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

// The physics of a run: moves the bodies each fixed step, stops them against solid colliders,
// finds overlaps and reports trigger and collision events to the components of both objects.
//
// A pair of colliders reports only when at least one side carries a physics body (a Rigidbody on
// the collider's object or a parent; kinematic counts): trigger enter, stay (once per step) and
// exit when at least one of them is a trigger, collision enter when both are solid. The events
// go to the components of the collider's own object and, when the body sits on a parent, to the
// components of the body's object too, as one compound body; `other` is the other collider. A
// body with several colliders therefore hears one event per collider. Colliders of one body never
// pair with each other. Hiding an object or disabling a collider ends its overlaps without an
// exit. The events of a step are sent after every body has moved, each to both sides, even when
// a callback of the step has hidden the other side (two passengers that touch the door in one
// step both board); a side whose own collider has left the world hears no more of the step.
//
// Colliders without a body stand still unless their object or a parent is moved or their own
// fields are assigned; they are filed by their bounds in a grid of square cells along the ground,
// and filed anew only when told of such a change. A body's colliders are compared with the ones
// filed in the cells they cover and with the other bodies' colliders; line tests look in the
// cells along the line's box. A town's hundreds of houses, shelters and volumes cost nothing in
// a step while they stand still.
class PhysicsWorld : public Service, private TransformWatcher {
  public:
    explicit PhysicsWorld(Engine& engine);
    // The world of a run, made when its first body or collider joins.
    static PhysicsWorld& of(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of dt seconds of game time.
    void step(double dt);
    void fixedStep(double dt) override { step(dt); }

    // The first collider met on the straight line from one point to another: solid ones only
    // unless includeTriggers. A collider the line starts inside is not met.
    std::optional<RaycastHit> linecast(const Vector3& from, const Vector3& to,
                                       bool includeTriggers = false) const;
    // The same along a direction, up to maxDistance.
    std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance, bool includeTriggers = false) const;

    // Obstacles whose top is at most this far above a body's bottom are kerbs it rolls over, not
    // walls it stops at (metres).
    float stepHeight = 0.3f;
    // Solid colliders closer than this count as touching (metres).
    float contactSkin = 0.01f;

    // How many colliders and bodies take part now.
    std::size_t colliderCount() const { return proxies_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }

    // The body a collider moves with, for Collider::attachedRigidbody.
    Rigidbody* bodyOf(const Collider& collider);
    // The first shown, enabled Rigidbody on object or its nearest parent that has one.
    static Rigidbody* findBody(const GameObject& object);

    // The edge of the grid's square cells that colliders without a body are filed in (metres).
    static constexpr float kCellSize = 16.0f;
    // A collider covering more cells than this is kept in a list of its own, tested always.
    static constexpr int kMostCellsFiled = 64;

  private:
    friend class Collider;
    friend class Rigidbody;

    // A range of grid cells.
    struct CellRange {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        long long count() const {
            return static_cast<long long>(x1 - x0 + 1) * static_cast<long long>(z1 - z0 + 1);
        }
    };
    // A collider taking part, with its world volume of the current step.
    struct Proxy {
        Collider* collider = nullptr;
        Rigidbody* body = nullptr;
        const Transform* parent = nullptr;  // the collider's parent when its body was looked up
        std::uint32_t id = 0;
        bool trigger = false;
        bool dynamic = false;  // moves with a dynamic body
        // The collider's kept volume that shape and bounds were copied from (0: none yet).
        std::uint32_t shapeGeneration = 0;
        CollisionShape shape;
        Bounds bounds;
        // For a collider without a body: whether it is filed, in the list of large ones or in
        // the cells from (cellX0, cellZ0) to (cellX1, cellZ1).
        bool filed = false;
        bool large = false;
        int cellX0 = 0, cellZ0 = 0, cellX1 = -1, cellZ1 = -1;
        // The last search that met it, so a collider filed in several cells is met once.
        std::uint32_t seen = 0;
        // For a collider of a body: the filed colliders of the cells from nearRange, as the
        // grid stood at gridVersion_ nearVersion.
        std::vector<std::uint32_t> near;
        CellRange nearRange;
        std::uint64_t nearVersion = ~std::uint64_t{0};
    };
    // Two colliders touching, by their ids (smaller first).
    struct Pair {
        std::uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
        bool trigger = false;
        Vector3 point{0.0f};
        Vector3 normal{0.0f};  // from b towards a
    };
    enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        Pair pair;
    };

    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void forgetPairsOf(std::uint32_t id);
    void attachBodies();
    void moveWith(Proxy& proxy, Rigidbody* body);
    // A fresh collider id; ids wrap round below 2^31 and never read 0.
    std::uint32_t takeId();

    // The grid of colliders without a body.
    void transformMoved(Transform& transform) override;
    void colliderMoved(Collider& collider);
    void queue(Collider& collider);
    void unqueue(Collider& collider);
    void watchFor(Transform& transform);
    void fileMoved() const;
    void file(Proxy& proxy) const;
    void unfile(Proxy& proxy) const;
    // A filed proxy moves from place from in the list to place to.
    void renumber(const Proxy& proxy, std::uint32_t from, std::uint32_t to);
    std::uint32_t indexOf(const Proxy& proxy) const;
    static CellRange cellsOf(const Vector3& low, const Vector3& high);
    // Calls visit(index) once for each collider without a body filed in the cells of range or
    // in the list of large ones.
    template <class Visit>
    void visitFiled(const CellRange& range, Visit visit) const;
    void listMoving() const;

    void moveBodies(double dt);
    void updateShapes();
    void findCandidates();
    const std::vector<std::uint32_t>& nearby(Proxy& proxy, const CellRange& range);
    void pushOutOfSolids();
    void shiftBody(const Rigidbody& body, const Vector3& offset);
    void findTouchingPairs();
    void compareWithLastStep();
    void dispatch(const Event& event);
    void deliver(EventKind kind, const Pair& pair, bool selfIsA);

    std::optional<RaycastHit> lineTest(const Vector3& origin, const Vector3& direction,
                                       float maxDistance, bool includeTriggers) const;

    // Proxies and the grid are mutable because a line test files the colliders that moved
    // since the last step before it looks.
    mutable std::vector<Proxy> proxies_;
    std::vector<Rigidbody*> bodies_;
    // Colliders without a body to be filed anew (moved, resized, or just registered).
    mutable std::vector<Collider*> queued_;
    // The grid: colliders by cell, and those too large to file by cell, by their places in
    // proxies_; gridVersion_ goes up whenever what is filed where changes or places change.
    mutable CellIndex cells_;
    mutable std::vector<std::uint32_t> large_;
    mutable std::uint64_t gridVersion_ = 0;
    mutable std::uint32_t searches_ = 0;
    // The proxies moving with a body, by index; listed again after colliders came, went or
    // changed body.
    mutable std::vector<std::uint32_t> moving_;
    mutable bool movingChanged_ = true;
    std::uint32_t nextId_ = 1;
    // The engine's count of parent changes when the bodies' colliders were last looked at.
    std::uint64_t parentChangesSeen_ = 0;
    mutable bool bodiesChanged_ = false;

    // Work lists of a step, kept to avoid allocating every step.
    mutable std::vector<std::uint32_t> withBody_;  // the proxies moving with a body by bounds.min.x
    // A body's collider and a filed one whose bounds overlap, with what orders the pairs.
    struct FiledCandidate {
        float first;   // bounds.min.x of the side the pair is found from
        float second;  // and of the other side
        std::uint32_t staticIndex;
        std::uint32_t bodyIndex;
        std::uint32_t bodyRank;  // the body collider's place in withBody_
    };
    std::vector<FiledCandidate> filedFirst_;                           // found from the filed side
    std::vector<FiledCandidate> bodyFirst_;                            // found from the body's side
    std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates_;  // bounds overlap
    std::vector<Pair> pairs_;    // touching after the last step
    std::vector<Pair> current_;  // touching in this step
    std::vector<Event> events_;
};

}  // namespace corvel
