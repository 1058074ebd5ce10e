#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace corvel {

namespace {

// A pair's key: both ids (smaller first) and whether it is a trigger pair, so a collider that
// turns from solid to trigger starts a new pair.
std::uint64_t pairKey(std::uint32_t low, std::uint32_t high, bool trigger) {
    return (static_cast<std::uint64_t>(low) << 32) | (static_cast<std::uint64_t>(high) << 1) |
           static_cast<std::uint64_t>(trigger);
}
std::uint32_t lowId(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t highId(std::uint64_t key) {
    return static_cast<std::uint32_t>((key & 0xffffffffu) >> 1);
}

// Ids stay below 2^31 so that they fit the key.
constexpr std::uint32_t kMaxId = 0x7fffffffu;

// Whether the line from origin along the unit direction, up to reach, may meet the box of
// bounds: false only when it plainly misses the box widened by a margin on every side.
bool lineMayMeet(const Bounds& bounds, const Vector3& origin, const Vector3& direction,
                 float reach) {
    const Vector3 size = bounds.max - bounds.min;
    const float margin = 1e-3f + 1e-4f * std::max({size.x, size.y, size.z, reach});
    float enter = 0.0f;
    float leave = reach + margin;
    for (int i = 0; i < 3; ++i) {
        const float low = bounds.min[i] - margin;
        const float high = bounds.max[i] + margin;
        if (std::abs(direction[i]) < 1e-9f) {
            if (origin[i] < low || origin[i] > high) return false;
            continue;
        }
        float t1 = (low - origin[i]) / direction[i];
        float t2 = (high - origin[i]) / direction[i];
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    return true;
}

}  // namespace

bool Collision::compareTag(std::string_view tag) const {
    return gameObject && gameObject->compareTag(tag);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : Service(engine) {}

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    return engine.service<PhysicsWorld>();
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still registered forgets the world, so nothing points into a dead list.
    for (Proxy& proxy : proxies_) {
        Transform& transform = proxy.collider->transform();
        if (transform.watcher() == static_cast<TransformWatcher*>(this))
            transform.setWatcher(nullptr);
        proxy.collider->slot_ = Collider::kNoSlot;
        proxy.collider->world_ = nullptr;
        proxy.collider->queued_ = false;
    }
    for (Rigidbody* body : bodies_) body->slot_ = Rigidbody::kNoSlot;
}

// ---------------------------------------------------------------- registration

Rigidbody* PhysicsWorld::findBody(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (const auto& component : o->components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->registered())
                return body;
    }
    return nullptr;
}

Rigidbody* PhysicsWorld::bodyOf(const Collider& collider) {
    if (!collider.registered()) return findBody(collider.gameObject());
    if (bodiesChanged_) attachBodies();
    return proxies_[collider.slot_].body;
}

void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.registered()) return;
    collider.slot_ = proxies_.size();
    collider.world_ = this;
    collider.id_ = takeId();
    Proxy proxy;
    proxy.collider = &collider;
    proxy.body = findBody(collider.gameObject());
    proxy.parent = collider.transform().parent();
    proxy.id = collider.id_;
    proxies_.push_back(proxy);
    movingChanged_ = true;
    // Filed at the next step or line test, once its fields are set.
    if (!proxy.body) {
        queue(collider);
        watchFor(collider.transform());
    }
}

void PhysicsWorld::removeCollider(Collider& collider) {
    if (!collider.registered()) return;
    const std::size_t slot = collider.slot_;
    forgetPairsOf(collider.id_);
    unfile(proxies_[slot]);
    unqueue(collider);
    if (slot + 1 != proxies_.size()) {
        // The last one takes the freed place, and the grid files it under its new number.
        renumber(proxies_.back(), static_cast<std::uint32_t>(proxies_.size() - 1),
                 static_cast<std::uint32_t>(slot));
        proxies_[slot] = std::move(proxies_.back());
        proxies_[slot].collider->slot_ = slot;
    }
    ++gridVersion_;
    proxies_.pop_back();
    collider.slot_ = Collider::kNoSlot;
    collider.world_ = nullptr;
    movingChanged_ = true;
    watchFor(collider.transform());
}

void PhysicsWorld::addBody(Rigidbody& body) {
    if (body.registered()) return;
    body.slot_ = bodies_.size();
    bodies_.push_back(&body);
    bodiesChanged_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    if (!body.registered()) return;
    const std::size_t slot = body.slot_;
    if (slot + 1 != bodies_.size()) {
        bodies_[slot] = bodies_.back();
        bodies_[slot]->slot_ = slot;
    }
    bodies_.pop_back();
    body.slot_ = Rigidbody::kNoSlot;
    // Its colliders are loose now; their overlaps end without an exit, as when they are hidden.
    for (Proxy& proxy : proxies_) {
        if (proxy.body == &body) moveWith(proxy, nullptr);
    }
    bodiesChanged_ = true;
}

void PhysicsWorld::forgetPairsOf(std::uint32_t id) {
    std::erase_if(pairs_,
                  [id](const Pair& p) { return lowId(p.key) == id || highId(p.key) == id; });
}

// Works out again which body each collider moves with, after bodies came, went or were reparented.
void PhysicsWorld::attachBodies() {
    bodiesChanged_ = false;
    // The objects that carry a body, each with the first of its bodies, as findBody picks it:
    // a town's thousand colliders then find theirs by their parents alone, not by looking
    // through every component of every parent.
    std::vector<std::pair<const GameObject*, Rigidbody*>> owners;
    owners.reserve(bodies_.size());
    for (Rigidbody* body : bodies_) owners.emplace_back(&body->gameObject(), nullptr);
    const std::less<const GameObject*> before;
    std::sort(owners.begin(), owners.end(),
              [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    for (auto& [object, first] : owners) first = findBody(*object);
    auto bodyFor = [&](const GameObject& object) -> Rigidbody* {
        if (owners.empty()) return nullptr;
        for (const GameObject* o = &object; o; o = o->parent()) {
            const auto it = std::lower_bound(
                owners.begin(), owners.end(), o,
                [&](const auto& e, const GameObject* key) { return before(e.first, key); });
            if (it != owners.end() && it->first == o) return it->second;
        }
        return nullptr;
    };
    for (Proxy& proxy : proxies_) {
        proxy.parent = proxy.collider->transform().parent();
        Rigidbody* body = bodyFor(proxy.collider->gameObject());
        if (body != proxy.body) moveWith(proxy, body);
    }
}

// A collider that moves with another body (or none) is a new collider to the pairs: its
// overlaps end without an exit and start again under a fresh id.
void PhysicsWorld::moveWith(Proxy& proxy, Rigidbody* body) {
    forgetPairsOf(proxy.id);
    const bool wasFree = !proxy.body;
    proxy.body = body;
    proxy.id = proxy.collider->id_ = takeId();
    if (wasFree != !body) {
        // It leaves the grid for the list of moving colliders, or the other way.
        movingChanged_ = true;
        if (body) {
            unfile(proxy);
            unqueue(*proxy.collider);
        } else {
            queue(*proxy.collider);
        }
        watchFor(proxy.collider->transform());
    }
}

// ---------------------------------------------------------------- the grid

void PhysicsWorld::transformMoved(Transform& transform) {
    for (const auto& component : transform.gameObject().components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (collider && collider->registered() && !proxies_[collider->slot_].body) queue(*collider);
    }
}

void PhysicsWorld::colliderMoved(Collider& collider) {
    if (collider.registered() && !proxies_[collider.slot_].body) queue(collider);
}

void PhysicsWorld::queue(Collider& collider) {
    if (collider.queued_) return;
    collider.queued_ = true;
    queued_.push_back(&collider);
}

void PhysicsWorld::unqueue(Collider& collider) {
    if (!collider.queued_) return;
    collider.queued_ = false;
    std::erase(queued_, &collider);
}

// A transform is watched while a collider without a body sits on its object.
void PhysicsWorld::watchFor(Transform& transform) {
    bool wanted = false;
    for (const auto& component : transform.gameObject().components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (collider && collider->registered() && !proxies_[collider->slot_].body) wanted = true;
    }
    if (wanted)
        transform.setWatcher(static_cast<TransformWatcher*>(this));
    else if (transform.watcher() == static_cast<TransformWatcher*>(this))
        transform.setWatcher(nullptr);
}

// The cells a box along the ground covers; none for a box that is not finite (it is filed with
// the large ones instead).
PhysicsWorld::CellRange PhysicsWorld::cellsOf(const Vector3& low, const Vector3& high) {
    // Cells far beyond any town are clamped, so the index always fits an int. The cell's edge is
    // a power of two, so multiplying by its inverse divides exactly, and the rounding down is
    // done on the whole part, which the clamp keeps well inside an int.
    auto cell = [](float v) {
        constexpr float kFarthest = 1.0e6f;
        static_assert(kCellSize == 16.0f, "the inverse below is exact for a power of two only");
        const float q = std::clamp(v, -kFarthest, kFarthest) * (1.0f / kCellSize);
        const int whole = static_cast<int>(q);
        return q < static_cast<float>(whole) ? whole - 1 : whole;
    };
    CellRange range;
    if (!std::isfinite(low.x) || !std::isfinite(low.z) || !std::isfinite(high.x) ||
        !std::isfinite(high.z))
        return range;
    range.x0 = cell(low.x);
    range.z0 = cell(low.z);
    range.x1 = cell(high.x);
    range.z1 = cell(high.z);
    return range;
}

std::uint32_t PhysicsWorld::indexOf(const Proxy& proxy) const {
    return static_cast<std::uint32_t>(&proxy - proxies_.data());
}

void PhysicsWorld::unfile(Proxy& proxy) const {
    if (!proxy.filed) return;
    proxy.filed = false;
    ++gridVersion_;
    const std::uint32_t index = indexOf(proxy);
    if (proxy.large) {
        std::erase(large_, index);
        return;
    }
    for (int x = proxy.cellX0; x <= proxy.cellX1; ++x)
        for (int z = proxy.cellZ0; z <= proxy.cellZ1; ++z) cells_.remove(x, z, index);
}

void PhysicsWorld::file(Proxy& proxy) const {
    const CellRange range = cellsOf(proxy.bounds.min, proxy.bounds.max);
    const bool large = range.count() <= 0 || range.count() > kMostCellsFiled;
    if (proxy.filed && proxy.large == large &&
        (large || (proxy.cellX0 == range.x0 && proxy.cellZ0 == range.z0 &&
                   proxy.cellX1 == range.x1 && proxy.cellZ1 == range.z1)))
        return;
    unfile(proxy);
    ++gridVersion_;
    proxy.filed = true;
    proxy.large = large;
    const std::uint32_t index = indexOf(proxy);
    if (large) {
        large_.push_back(index);
        return;
    }
    proxy.cellX0 = range.x0;
    proxy.cellZ0 = range.z0;
    proxy.cellX1 = range.x1;
    proxy.cellZ1 = range.z1;
    for (int x = range.x0; x <= range.x1; ++x)
        for (int z = range.z0; z <= range.z1; ++z) cells_.add(x, z, index);
}

void PhysicsWorld::renumber(const Proxy& proxy, std::uint32_t from, std::uint32_t to) {
    if (!proxy.filed) return;
    if (proxy.large) {
        std::replace(large_.begin(), large_.end(), from, to);
        return;
    }
    for (int x = proxy.cellX0; x <= proxy.cellX1; ++x)
        for (int z = proxy.cellZ0; z <= proxy.cellZ1; ++z) cells_.replace(x, z, from, to);
}

// Copies the volumes of the colliders without a body that changed and files them where they
// are now. A collider moved to another parent may have joined a body.
void PhysicsWorld::fileMoved() const {
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        Collider& collider = *queued_[i];
        collider.queued_ = false;
        if (!collider.registered()) continue;
        Proxy& proxy = proxies_[collider.slot_];
        if (collider.transform().parent() != proxy.parent) bodiesChanged_ = true;
        if (proxy.body) continue;
        proxy.shape = collider.currentShape();
        proxy.bounds = collider.currentBounds();
        proxy.shapeGeneration = collider.shapeGeneration_;
        file(proxy);
    }
    queued_.clear();
}

template <class Visit>
void PhysicsWorld::visitFiled(const CellRange& range, Visit visit) const {
    if (++searches_ == 0) {
        for (Proxy& proxy : proxies_) proxy.seen = 0;
        searches_ = 1;
    }
    auto meet = [&](std::uint32_t index) {
        Proxy& proxy = proxies_[index];
        if (proxy.seen == searches_) return;
        proxy.seen = searches_;
        visit(index);
    };
    for (const std::uint32_t index : large_) meet(index);
    if (range.count() <= 0) return;
    // A search wider than the grid's filled cells looks at each filled cell instead.
    if (range.count() > static_cast<long long>(cells_.filledCells())) {
        cells_.forEachFilled([&](int x, int z, const CellIndex::List& list) {
            if (x < range.x0 || x > range.x1 || z < range.z0 || z > range.z1) return;
            for (const std::uint32_t index : list) meet(index);
        });
        return;
    }
    for (int x = range.x0; x <= range.x1; ++x) {
        for (int z = range.z0; z <= range.z1; ++z) {
            if (const CellIndex::List* list = cells_.find(x, z))
                for (const std::uint32_t index : *list) meet(index);
        }
    }
}

void PhysicsWorld::listMoving() const {
    if (!movingChanged_) return;
    movingChanged_ = false;
    moving_.clear();
    for (std::size_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].body) moving_.push_back(static_cast<std::uint32_t>(i));
    withBody_ = moving_;
}

std::uint32_t PhysicsWorld::takeId() {
    const std::uint32_t id = nextId_;
    nextId_ = nextId_ >= kMaxId ? 1 : nextId_ + 1;
    return id;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(double dt) {
    // A collider moved to another parent may have joined or left a body: those without a body
    // are looked at when their transform tells of the move, those of bodies after any object
    // anywhere changed parent.
    fileMoved();
    listMoving();
    if (engine().parentChanges() != parentChangesSeen_) {
        parentChangesSeen_ = engine().parentChanges();
        for (const std::uint32_t index : moving_) {
            const Proxy& proxy = proxies_[index];
            if (proxy.collider->gameObject().transform().parent() != proxy.parent) {
                bodiesChanged_ = true;
                break;
            }
        }
    }
    if (bodiesChanged_) {
        attachBodies();
        fileMoved();
        listMoving();
    }
    moveBodies(dt);
    updateShapes();
    findCandidates();
    pushOutOfSolids();
    findTouchingPairs();
    compareWithLastStep();
    for (std::size_t i = 0; i < events_.size(); ++i) dispatch(events_[i]);
    events_.clear();
}

void PhysicsWorld::moveBodies(double dt) {
    const float seconds = static_cast<float>(dt);
    for (Rigidbody* body : bodies_) {
        if (body->isKinematic) continue;
        Transform& transform = body->transform();
        if (body->velocity != Vector3{0.0f})
            transform.setPosition(transform.position() + body->velocity * seconds);
        if (body->yawRate != 0.0f && !body->freezeRotation) {
            const Quaternion turn = glm::angleAxis(body->yawRate * seconds, math::up());
            transform.setRotation(glm::normalize(turn * transform.rotation()));
        }
    }
}

// The colliders of bodies; those without a body were filed when they changed.
void PhysicsWorld::updateShapes() {
    for (const std::uint32_t index : moving_) {
        Proxy& proxy = proxies_[index];
        // A collider on a body may have been pushed out of a solid in the last step, which moved
        // its copy; the others' copies are as the collider keeps them unless that changed.
        const Collider& collider = *proxy.collider;
        const CollisionShape& shape = collider.currentShape();
        if (proxy.body || proxy.shapeGeneration != collider.shapeGeneration_ ||
            proxy.shapeGeneration == 0) {
            proxy.shape = shape;
            proxy.bounds = collider.currentBounds();
            proxy.shapeGeneration = collider.shapeGeneration_;
        }
        proxy.trigger = proxy.collider->isTrigger;
        proxy.dynamic = proxy.body && !proxy.body->isKinematic;
    }
}

// The pairs whose bounds overlap, in the order a sweep along x finds them: the bodies' colliders
// are sorted by where their bounds start along x (the order from the last step is nearly sorted
// already, so an insertion sort keeps it cheap); each pair is found from the side whose bounds
// start first, a filed collider before a body's at the same x. Colliders without a body never pair
// with one another, so each body's collider looks for partners among the other bodies' colliders
// after it and among the filed colliders in the cells its bounds cover.
void PhysicsWorld::findCandidates() {
    const std::size_t count = withBody_.size();
    auto minX = [this](std::uint32_t index) { return proxies_[index].bounds.min.x; };
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t moving = withBody_[i];
        const float key = minX(moving);
        std::size_t j = i;
        while (j > 0 && minX(withBody_[j - 1]) > key) {
            withBody_[j] = withBody_[j - 1];
            --j;
        }
        withBody_[j] = moving;
    }

    filedFirst_.clear();
    bodyFirst_.clear();
    for (std::size_t rank = 0; rank < count; ++rank) {
        const std::uint32_t a = withBody_[rank];
        const Proxy& pa = proxies_[a];
        const Vector3 skin{contactSkin};
        for (const std::uint32_t b :
             nearby(proxies_[a], cellsOf(pa.bounds.min - skin, pa.bounds.max + skin))) {
            Proxy& pb = proxies_[b];
            if (!pa.bounds.overlaps(pb.bounds, contactSkin)) continue;
            pb.trigger = pb.collider->isTrigger;
            pb.dynamic = false;
            const auto r = static_cast<std::uint32_t>(rank);
            if (pb.bounds.min.x <= pa.bounds.min.x)
                filedFirst_.push_back({pb.bounds.min.x, pa.bounds.min.x, b, a, r});
            else
                bodyFirst_.push_back({pa.bounds.min.x, pb.bounds.min.x, b, a, r});
        }
    }
    // Ties along x go by the colliders' places in the world's list.
    std::sort(filedFirst_.begin(), filedFirst_.end(),
              [](const FiledCandidate& x, const FiledCandidate& y) {
                  if (x.first != y.first) return x.first < y.first;
                  if (x.staticIndex != y.staticIndex) return x.staticIndex < y.staticIndex;
                  return x.bodyRank < y.bodyRank;
              });
    std::sort(bodyFirst_.begin(), bodyFirst_.end(),
              [](const FiledCandidate& x, const FiledCandidate& y) {
                  if (x.bodyRank != y.bodyRank) return x.bodyRank < y.bodyRank;
                  if (x.second != y.second) return x.second < y.second;
                  return x.staticIndex < y.staticIndex;
              });

    candidates_.clear();
    for (const FiledCandidate& c : filedFirst_)
        candidates_.emplace_back(c.staticIndex, c.bodyIndex);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = withBody_[i];
        const Proxy& pa = proxies_[a];
        const float reach = pa.bounds.max.x + contactSkin;
        for (std::size_t j = i + 1; j < count; ++j) {
            const Proxy& pb = proxies_[withBody_[j]];
            if (pb.bounds.min.x > reach) break;
            if (pa.body == pb.body) continue;
            if (!pa.bounds.overlaps(pb.bounds, contactSkin)) continue;
            candidates_.emplace_back(a, withBody_[j]);
        }
        for (; next < bodyFirst_.size() && bodyFirst_[next].bodyRank == i; ++next)
            candidates_.emplace_back(a, bodyFirst_[next].staticIndex);
    }
}

// The colliders filed in the cells of range and the large ones, as a body's collider keeps them:
// listed anew only when its bounds reach other cells or what is filed where changed, which for a
// bus driving through a town is once every few dozen steps.
const std::vector<std::uint32_t>& PhysicsWorld::nearby(Proxy& proxy, const CellRange& range) {
    if (proxy.nearVersion != gridVersion_ || proxy.nearRange.x0 != range.x0 ||
        proxy.nearRange.z0 != range.z0 || proxy.nearRange.x1 != range.x1 ||
        proxy.nearRange.z1 != range.z1) {
        proxy.nearVersion = gridVersion_;
        proxy.nearRange = range;
        proxy.near.clear();
        visitFiled(range, [&](std::uint32_t index) { proxy.near.push_back(index); });
    }
    return proxy.near;
}

// A dynamic body's solid colliders are pushed out of the solid colliders of others along the
// ground, and the part of its velocity that drives into them is taken away, so it rests against
// them. Two passes settle a body caught between two obstacles.
void PhysicsWorld::pushOutOfSolids() {
    for (int pass = 0; pass < 2; ++pass) {
        bool moved = false;
        for (const auto& [first, second] : candidates_) {
            Proxy* a = &proxies_[first];
            Proxy* b = &proxies_[second];
            if (a->trigger || b->trigger || (!a->dynamic && !b->dynamic)) continue;
            if (!a->dynamic) std::swap(a, b);
            // Kerbs are rolled over and what lies above the roof is passed under.
            if (b->bounds.max.y <= a->bounds.min.y + stepHeight ||
                b->bounds.min.y >= a->bounds.max.y)
                continue;
            const std::optional<Vector3> push = groundPushOut(a->shape, b->shape);
            if (!push) continue;
            const float length = glm::length(*push);
            if (length <= 0.0f) continue;
            const Vector3 away = *push / length;
            Rigidbody* bodyA = a->body;
            Rigidbody* bodyB = b->dynamic ? b->body : nullptr;
            const Vector3 shareA = bodyB ? *push * 0.5f : *push;
            const float intoB = glm::dot(bodyA->velocity, away);
            if (intoB < 0.0f) bodyA->velocity -= away * intoB;
            shiftBody(*bodyA, shareA);
            if (bodyB) {
                const float intoA = glm::dot(bodyB->velocity, -away);
                if (intoA < 0.0f) bodyB->velocity += away * intoA;
                shiftBody(*bodyB, shareA - *push);
            }
            moved = true;
        }
        if (!moved) break;
    }
}

void PhysicsWorld::shiftBody(const Rigidbody& body, const Vector3& offset) {
    body.transform().translate(offset);
    for (const std::uint32_t index : moving_) {
        Proxy& proxy = proxies_[index];
        if (proxy.body != &body) continue;
        proxy.shape.center += offset;
        proxy.bounds.min += offset;
        proxy.bounds.max += offset;
    }
}

void PhysicsWorld::findTouchingPairs() {
    current_.clear();
    for (const auto& [first, second] : candidates_) {
        const Proxy* a = &proxies_[first];
        const Proxy* b = &proxies_[second];
        if (b->id < a->id) std::swap(a, b);
        const bool trigger = a->trigger || b->trigger;
        const float least = trigger ? 0.0f : -contactSkin;
        const ShapeContact contact = contactOf(a->shape, b->shape, least);
        if (contact.depth < least) continue;
        Pair pair;
        pair.key = pairKey(a->id, b->id, trigger);
        pair.a = a->collider;
        pair.b = b->collider;
        pair.bodyA = a->body;
        pair.bodyB = b->body;
        pair.trigger = trigger;
        pair.point = b->shape.closestPoint(a->shape.center);
        pair.normal = contact.normal;
        current_.push_back(pair);
    }
    std::sort(current_.begin(), current_.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// Pairs new in this step enter, pairs that go on stay, pairs that no longer touch exit. Pairs
// whose collider left the world were already forgotten and send nothing.
void PhysicsWorld::compareWithLastStep() {
    events_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
            if (pairs_[i].trigger) events_.push_back({EventKind::TriggerExit, pairs_[i]});
            ++i;
        } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
            events_.push_back(
                {current_[j].trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter,
                 current_[j]});
            ++j;
        } else {
            if (current_[j].trigger) events_.push_back({EventKind::TriggerStay, current_[j]});
            ++i;
            ++j;
        }
    }
    pairs_.swap(current_);
}

void PhysicsWorld::dispatch(const Event& event) {
    deliver(event.kind, event.pair, true);
    deliver(event.kind, event.pair, false);
}

// Sends one side's event to the components of the collider's object and, for a body on a
// parent, of the body's object. Objects are only freed at the end of a frame, so both colliders
// and bodies outlive the step even when a callback hides or disables them.
void PhysicsWorld::deliver(EventKind kind, const Pair& pair, bool selfIsA) {
    Collider& self = selfIsA ? *pair.a : *pair.b;
    Collider& other = selfIsA ? *pair.b : *pair.a;
    Rigidbody* selfBody = selfIsA ? pair.bodyA : pair.bodyB;
    Rigidbody* otherBody = selfIsA ? pair.bodyB : pair.bodyA;
    const std::uint32_t selfId = selfIsA ? lowId(pair.key) : highId(pair.key);
    auto listening = [&] { return self.registered() && self.id_ == selfId; };
    if (!listening()) return;

    Collision collision;
    if (kind == EventKind::CollisionEnter) {
        collision.collider = &other;
        collision.rigidbody = otherBody;
        collision.gameObject = otherBody ? &otherBody->gameObject() : &other.gameObject();
        collision.point = pair.point;
        collision.normal = selfIsA ? pair.normal : -pair.normal;
        collision.relativeVelocity = (selfBody ? selfBody->velocity : Vector3{0.0f}) -
                                     (otherBody ? otherBody->velocity : Vector3{0.0f});
    }

    GameObject* receivers[2] = {&self.gameObject(), nullptr};
    if (selfBody && &selfBody->gameObject() != receivers[0]) receivers[1] = &selfBody->gameObject();
    for (GameObject* object : receivers) {
        if (!object) continue;
        for (std::size_t k = 0; k < object->components().size(); ++k) {
            if (!listening()) return;
            Component* component = object->components()[k].get();
            if (!component->hearsPhysicsEvents() || !component->isActiveAndEnabled()) continue;
            switch (kind) {
                case EventKind::TriggerEnter:
                    engine().guarded(component, "onTriggerEnter",
                                     [&] { component->onTriggerEnter(other); });
                    break;
                case EventKind::TriggerStay:
                    engine().guarded(component, "onTriggerStay",
                                     [&] { component->onTriggerStay(other); });
                    break;
                case EventKind::TriggerExit:
                    engine().guarded(component, "onTriggerExit",
                                     [&] { component->onTriggerExit(other); });
                    break;
                case EventKind::CollisionEnter:
                    engine().guarded(component, "onCollisionEnter",
                                     [&] { component->onCollisionEnter(collision); });
                    break;
            }
        }
    }
}

// ---------------------------------------------------------------- line tests

std::optional<RaycastHit> PhysicsWorld::linecast(const Vector3& from, const Vector3& to,
                                                 bool includeTriggers) const {
    const Vector3 along = to - from;
    const float length = glm::length(along);
    if (length < 1e-9f) return std::nullopt;
    return lineTest(from, along / length, length, includeTriggers);
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, bool includeTriggers) const {
    const float length = glm::length(direction);
    if (length < 1e-9f || maxDistance < 0.0f) return std::nullopt;
    return lineTest(origin, direction / length, maxDistance, includeTriggers);
}

// Tests the colliders as they stand now, not as the last step saw them: cameras ask after the
// frame's movement.
std::optional<RaycastHit> PhysicsWorld::lineTest(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, bool includeTriggers) const {
    std::optional<RaycastHit> best;
    // The box around the whole line, widened as lineMayMeet widens: a collider whose bounds lie
    // outside it is missed, and that costs a few comparisons to see.
    const Vector3 end = origin + direction * maxDistance;
    const Vector3 lineLow = glm::min(origin, end) - Vector3{1e-3f + 1e-4f * maxDistance};
    const Vector3 lineHigh = glm::max(origin, end) + Vector3{1e-3f + 1e-4f * maxDistance};
    // The colliders of bodies, as they stand now, and those filed in the cells the line's box
    // covers, whose copies fileMoved has just brought up to date. Of two met at the same distance
    // the one earlier in the world's list wins, whatever order they are met in.
    fileMoved();
    listMoving();
    std::uint32_t bestIndex = 0;
    auto test = [&](std::uint32_t index, const Bounds& box, auto shapeOf) {
        if (box.max.x < lineLow.x || box.min.x > lineHigh.x || box.max.z < lineLow.z ||
            box.min.z > lineHigh.z || box.max.y < lineLow.y || box.min.y > lineHigh.y)
            return;
        if (!includeTriggers && proxies_[index].collider->isTrigger) return;
        // Most colliders are nowhere near the line: their bounds, a little widened so that no
        // graze is lost to rounding, turn them away before the exact test.
        const float reach = best ? best->distance : maxDistance;
        if (!lineMayMeet(box, origin, direction, reach)) return;
        const std::optional<float> entry = lineEntry(shapeOf(), origin, direction, maxDistance);
        if (!entry) return;
        if (best && (*entry > best->distance || (*entry == best->distance && index > bestIndex)))
            return;
        best = RaycastHit{proxies_[index].collider, origin + direction * *entry, *entry};
        bestIndex = index;
    };
    for (const std::uint32_t index : moving_) {
        const Collider& collider = *proxies_[index].collider;
        test(index, collider.currentBounds(),
             [&]() -> const CollisionShape& { return collider.currentShape(); });
    }
    visitFiled(cellsOf(lineLow, lineHigh), [&](std::uint32_t index) {
        const Proxy& proxy = proxies_[index];
        test(index, proxy.bounds, [&]() -> const CollisionShape& { return proxy.shape; });
    });
    return best;
}

}  // namespace corvel
