#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CollisionShape.h"

using namespace corvel;

namespace {

CollisionShape box(const Vector3& center, const Vector3& degrees, const Vector3& half) {
    CollisionShape shape;
    shape.kind = CollisionShape::Kind::Box;
    shape.center = center;
    const Quaternion turn = math::euler(degrees);
    shape.axes[0] = turn * math::right();
    shape.axes[1] = turn * math::up();
    shape.axes[2] = turn * math::forward();
    shape.half = half;
    return shape;
}

// The overlap of two boxes by its definition: over the three axes of each box and the nine
// products of one box's axis with the other's (those too short to point anywhere left out), the
// least depth, with the first axis that gives it, pointing from b towards a.
ShapeContact byDefinition(const CollisionShape& a, const CollisionShape& b) {
    std::vector<Vector3> candidates(a.axes, a.axes + 3);
    candidates.insert(candidates.end(), b.axes, b.axes + 3);
    for (const Vector3& u : a.axes)
        for (const Vector3& v : b.axes) candidates.push_back(glm::cross(u, v));
    ShapeContact contact;
    contact.depth = std::numeric_limits<float>::max();
    const Vector3 between = a.center - b.center;
    for (const Vector3& candidate : candidates) {
        const float length2 = glm::dot(candidate, candidate);
        if (length2 < 1e-6f) continue;
        const Vector3 axis = candidate / std::sqrt(length2);
        const float along = glm::dot(between, axis);
        const float depth = a.extent(axis) + b.extent(axis) - std::abs(along);
        if (depth < contact.depth) {
            contact.depth = depth;
            contact.normal = along >= 0.0f ? axis : -axis;
        }
    }
    return contact;
}

bool sameBits(float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
}

}  // namespace

// The physics of a step must not move by a bit whichever way the box around a box or the contact of
// two boxes is worked out: each is the definition's, to the last bit, for boxes that touch, overlap
// deeply, stand apart, share their axes (the products of parallel axes point nowhere) or are flat;
// a caller that only asks whether they touch gets the full answer when they do and a depth below
// its bar when not.
TEST(CollisionShapes, TheBoundsAndTheContactOfBoxesAreTheDefinitionsToTheBit) {
    struct Pair {
        const char* name;
        CollisionShape a;
        CollisionShape b;
    };
    std::vector<Pair> pairs = {
        {"the same axes, overlapping", box({0, 0, 0}, {0, 0, 0}, {1, 1, 2}),
         box({1.5f, 0.2f, 0}, {0, 0, 0}, {1, 1, 1})},
        {"the same axes, apart", box({0, 0, 0}, {0, 0, 0}, {1, 1, 2}),
         box({5, 0, 0}, {0, 0, 0}, {1, 1, 1})},
        {"a bus turned against a stop", box({0, 1.5f, 0}, {0, 37, 0}, {1.25f, 1.6f, 6}),
         box({2, 1, 3}, {0, 90, 0}, {3, 1, 1.5f})},
        {"turned on every axis, deep inside", box({0, 0, 0}, {20, 45, 10}, {2, 2, 2}),
         box({0.3f, -0.2f, 0.1f}, {-35, 10, 80}, {0.5f, 0.7f, 0.9f})},
        {"just touching along x", box({0, 0, 0}, {0, 0, 0}, {1, 1, 1}),
         box({2, 0, 0}, {0, 0, 0}, {1, 1, 1})},
        {"a flat box", box({0, 0, 0}, {0, 10, 0}, {3, 0, 3}),
         box({1, 0.5f, 1}, {0, 55, 0}, {1, 1, 1})},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-6.0f, 6.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> size(0.1f, 4.0f);
    for (int i = 0; i < 300; ++i) {
        const Vector3 turnA{angle(random), angle(random), angle(random)};
        // One in three shares a turn about the vertical, as boxes on the ground do.
        const Vector3 turnB = i % 3 == 0 ? Vector3{0, turnA.y + 90.0f, 0}
                                         : Vector3{angle(random), angle(random), angle(random)};
        pairs.push_back({"drawn at random",
                         box({place(random), place(random), place(random)}, turnA,
                             {size(random), size(random), size(random)}),
                         box({place(random), place(random), place(random)}, turnB,
                             {size(random), size(random), size(random)})});
    }
    int touching = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& pair = pairs[i];
        SCOPED_TRACE(testing::Message() << pair.name << " #" << i);
        // The box around each, by its definition: every axis's reach added up.
        for (const CollisionShape* shape : {&pair.a, &pair.b}) {
            Vector3 reach{0.0f};
            for (int k = 0; k < 3; ++k) reach += glm::abs(shape->axes[k]) * shape->half[k];
            const Bounds bounds = shape->bounds();
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(sameBits(bounds.min[k], shape->center[k] - reach[k])) << "min " << k;
                EXPECT_TRUE(sameBits(bounds.max[k], shape->center[k] + reach[k])) << "max " << k;
            }
        }
        const ShapeContact expected = byDefinition(pair.a, pair.b);
        const ShapeContact full = contactOf(pair.a, pair.b);
        EXPECT_TRUE(sameBits(full.depth, expected.depth)) << full.depth << " " << expected.depth;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(sameBits(full.normal[k], expected.normal[k])) << "normal " << k;
        // Asked only whether they touch (the step's bar for triggers).
        const ShapeContact asked = contactOf(pair.a, pair.b, 0.0f);
        if (expected.depth >= 0.0f) {
            ++touching;
            EXPECT_TRUE(sameBits(asked.depth, expected.depth));
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(asked.normal[k], expected.normal[k]));
        } else {
            EXPECT_LT(asked.depth, 0.0f);
        }
    }
    // Both outcomes were tried, many times over.
    EXPECT_GT(touching, 30);
    EXPECT_LT(touching, static_cast<int>(pairs.size()) - 30);
}

// A box collider's volume in the world is its object's matrix taken apart to the bit: each axis
// the matrix's column divided by its length, that length scaling the half size, a column too
// short to point anywhere giving the object's own axis.
TEST(CollisionShapes, ABoxCollidersVolumeIsItsMatrixTakenApartToTheBit) {
    struct Case {
        const char* name;
        Vector3 degrees;
        Vector3 scale;
    };
    const Case cases[] = {
        {"standing straight", {0, 0, 0}, {1, 1, 1}},
        {"a bus turned", {0, 37.5f, 0}, {1, 1, 1}},
        {"turned on every axis and stretched", {12, -70, 33}, {2.5f, 0.4f, 1.7f}},
        {"flattened to nothing along y", {0, 20, 0}, {1, 0, 1}},
        {"mirrored", {5, 95, -15}, {-1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* parent = engine.createObject("parent");
        parent->transform().setPosition({3, 1, -2});
        parent->transform().setEulerAngles({0, 15, 0});
        GameObject* object = engine.createObject("box", parent);
        object->transform().setEulerAngles(c.degrees);
        object->transform().setLocalScale(c.scale);
        auto* box = object->addComponent<BoxCollider>();
        box->size = Vector3{2, 3, 12};
        box->center = Vector3{0, 1.5f, 0.5f};
        const CollisionShape shape = box->worldShape();
        const glm::mat4& matrix = object->transform().localToWorld();
        const Vector3 fallback[3] = {math::right(), math::up(), math::forward()};
        for (int i = 0; i < 3; ++i) {
            const Vector3 column{matrix[i]};
            const float length = glm::length(column);
            const Vector3 axis = length > 1e-12f ? column / length : fallback[i];
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(sameBits(shape.axes[i][k], axis[k])) << "axis " << i << " " << k;
            EXPECT_TRUE(sameBits(shape.half[i], std::abs(box->size.value()[i]) * 0.5f * length));
        }
    }
}
