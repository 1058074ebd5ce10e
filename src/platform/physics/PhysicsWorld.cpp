#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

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
    for (Proxy& proxy : proxies_) proxy.collider->slot_ = Collider::kNoSlot;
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
    collider.id_ = takeId();
    Proxy proxy;
    proxy.collider = &collider;
    proxy.body = findBody(collider.gameObject());
    proxy.parent = collider.transform().parent();
    proxy.id = collider.id_;
    proxies_.push_back(proxy);
}

void PhysicsWorld::removeCollider(Collider& collider) {
    if (!collider.registered()) return;
    const std::size_t slot = collider.slot_;
    forgetPairsOf(collider.id_);
    if (slot + 1 != proxies_.size()) {
        proxies_[slot] = proxies_.back();
        proxies_[slot].collider->slot_ = slot;
    }
    proxies_.pop_back();
    collider.slot_ = Collider::kNoSlot;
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
    for (Proxy& proxy : proxies_) {
        proxy.parent = proxy.collider->transform().parent();
        Rigidbody* body = findBody(proxy.collider->gameObject());
        if (body != proxy.body) moveWith(proxy, body);
    }
}

// A collider that moves with another body (or none) is a new collider to the pairs: its
// overlaps end without an exit and start again under a fresh id.
void PhysicsWorld::moveWith(Proxy& proxy, Rigidbody* body) {
    forgetPairsOf(proxy.id);
    proxy.body = body;
    proxy.id = proxy.collider->id_ = takeId();
}

std::uint32_t PhysicsWorld::takeId() {
    const std::uint32_t id = nextId_;
    nextId_ = nextId_ >= kMaxId ? 1 : nextId_ + 1;
    return id;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(double dt) {
    // A collider moved to another parent may have joined or left a body.
    for (const Proxy& proxy : proxies_) {
        if (proxy.collider->gameObject().transform().parent() != proxy.parent) {
            bodiesChanged_ = true;
            break;
        }
    }
    if (bodiesChanged_) attachBodies();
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

void PhysicsWorld::updateShapes() {
    for (Proxy& proxy : proxies_) {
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

// Sweep along x: only colliders whose bounds overlap on x are compared further. The order from
// the last step is nearly sorted already, so an insertion sort keeps it cheap. Colliders without a
// body never pair with one another, and a town has hundreds of them (houses, shelters, volumes)
// against a few bodies, so the sweep looks for the partners of each bodiless collider among the
// bodies only, and for those of each body among everything.
void PhysicsWorld::findCandidates() {
    const std::size_t count = proxies_.size();
    if (order_.size() != count) {
        order_.resize(count);
        for (std::size_t i = 0; i < count; ++i) order_[i] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t moving = order_[i];
        const float key = proxies_[moving].bounds.min.x;
        std::size_t j = i;
        while (j > 0 && proxies_[order_[j - 1]].bounds.min.x > key) {
            order_[j] = order_[j - 1];
            --j;
        }
        order_[j] = moving;
    }
    withBody_.clear();
    withoutBody_.clear();
    for (const std::uint32_t index : order_)
        (proxies_[index].body ? withBody_ : withoutBody_).push_back(index);

    candidates_.clear();
    auto minX = [this](std::uint32_t index) { return proxies_[index].bounds.min.x; };
    // The partners of a, among list, whose bounds start at from or later (after from when
    // strictly), up to a's far side.
    auto pairWith = [&](std::uint32_t a, const std::vector<std::uint32_t>& list, float from,
                        bool strictly) {
        const Proxy& pa = proxies_[a];
        const float reach = pa.bounds.max.x + contactSkin;
        auto it = strictly
                      ? std::upper_bound(list.begin(), list.end(), from,
                                         [&](float x, std::uint32_t i) { return x < minX(i); })
                      : std::lower_bound(list.begin(), list.end(), from,
                                         [&](std::uint32_t i, float x) { return minX(i) < x; });
        for (; it != list.end(); ++it) {
            const Proxy& pb = proxies_[*it];
            if (pb.bounds.min.x > reach) break;
            if (pa.body == pb.body) continue;  // one body's own colliders
            if (!pa.bounds.overlaps(pb.bounds, contactSkin)) continue;
            candidates_.emplace_back(a, *it);
        }
    };
    // Each pair once: from the one whose bounds start first along x. A body and a bodiless
    // collider starting at the same x are paired from the bodiless side. A bodiless collider
    // whose reach ends before the first body starts, or that starts after the last body starts,
    // has no partner among them.
    if (!withBody_.empty()) {
        const float firstBody = minX(withBody_.front());
        const float lastBody = minX(withBody_.back());
        for (const std::uint32_t a : withoutBody_) {
            const float start = minX(a);
            if (start > lastBody) break;
            if (proxies_[a].bounds.max.x + contactSkin < firstBody) continue;
            pairWith(a, withBody_, start, false);
        }
    }
    for (std::size_t i = 0; i < withBody_.size(); ++i) {
        const std::uint32_t a = withBody_[i];
        const Proxy& pa = proxies_[a];
        const float reach = pa.bounds.max.x + contactSkin;
        for (std::size_t j = i + 1; j < withBody_.size(); ++j) {
            const Proxy& pb = proxies_[withBody_[j]];
            if (pb.bounds.min.x > reach) break;
            if (pa.body == pb.body) continue;
            if (!pa.bounds.overlaps(pb.bounds, contactSkin)) continue;
            candidates_.emplace_back(a, withBody_[j]);
        }
        pairWith(a, withoutBody_, minX(a), true);
    }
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
    for (Proxy& proxy : proxies_) {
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
        const ShapeContact contact = contactOf(a->shape, b->shape);
        if (contact.depth < (trigger ? 0.0f : -contactSkin)) continue;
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
            if (!component->isActiveAndEnabled()) continue;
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
    for (const Proxy& proxy : proxies_) {
        if (proxy.collider->isTrigger && !includeTriggers) continue;
        const Bounds& box = proxy.collider->currentBounds();
        if (box.max.x < lineLow.x || box.min.x > lineHigh.x || box.max.z < lineLow.z ||
            box.min.z > lineHigh.z || box.max.y < lineLow.y || box.min.y > lineHigh.y)
            continue;
        // Most colliders are nowhere near the line: their bounds, a little widened so that no
        // graze is lost to rounding, turn them away before the exact test.
        const float reach = best ? best->distance : maxDistance;
        if (!lineMayMeet(box, origin, direction, reach)) continue;
        const std::optional<float> entry =
            lineEntry(proxy.collider->currentShape(), origin, direction, maxDistance);
        if (!entry || (best && *entry >= best->distance)) continue;
        best = RaycastHit{proxy.collider, origin + direction * *entry, *entry};
    }
    return best;
}

}  // namespace corvel
