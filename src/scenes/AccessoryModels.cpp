/*
 * Turns the accessory catalogue into scene objects on one bus. A rack under the bus carries one
 * holder per item, placed at its category's anchor, and addPart() hangs the item's solids from
 * that holder. Mirrored categories get a second set of solids under a child of the holder. The
 * holders are returned by category and item index.
 */
#include "scenes/AccessoryModels.h"

#include <string>

#include "platform/core/Shape.h"

namespace corvel {

namespace {

Shape::Kind shapeOf(AccessoryPart::Kind kind) {
    switch (kind) {
        case AccessoryPart::Kind::Cylinder:
            return Shape::Kind::Cylinder;
        case AccessoryPart::Kind::Sphere:
            return Shape::Kind::Sphere;
        case AccessoryPart::Kind::Box:
            break;
    }
    return Shape::Kind::Box;
}

// One solid of an item, at a point relative to the holder.
void addPart(Engine& engine, GameObject& holder, const AccessoryPart& part, float side) {
    // side is 1 or -1 and flips only the x offset; size and rotation stay the same for both
    // copies.
    GameObject* solid = engine.createObject(holder.name() + " part", &holder);
    solid->transform().setLocalPosition({part.at.x * side, part.at.y, part.at.z});
    solid->transform().setLocalRotation(math::identity());
    solid->addComponent<Shape>(shapeOf(part.kind), part.size, part.colour, Shape::Look::Plain);
}

}  // namespace

BusAccessories buildAccessoryModels(Engine& engine, GameObject& bus, const Vector3& busSize,
                                    const std::vector<AccessoryCategory>& catalogue) {
    BusAccessories objects;
    GameObject* rack = engine.createObject("Accessories", &bus);
    rack->transform().setLocalPosition(Vector3(0.0f));
    rack->transform().setLocalRotation(math::identity());
    // Categories beyond the array's size are ignored, and array entries without a category stay
    // empty.
    for (std::size_t t = 0; t < catalogue.size() && t < objects.size(); ++t) {
        // x and z are fractions of half the bus, y of its full height: on a bus 2.5 wide and 3
        // high, x = 1, y = 1 gives 1.25 and 3.
        const AccessoryCategory& category = catalogue[t];
        // The anchor, from fractions of the bus to metres from its pivot (the middle of its
        // floor).
        const Vector3 anchor{category.anchor.x * busSize.x * 0.5f, category.anchor.y * busSize.y,
                             category.anchor.z * busSize.z * 0.5f};
        for (std::size_t i = 0; i < category.items.size(); ++i) {
            const AccessoryItem& item = category.items[i];
            GameObject* holder = engine.createObject(
                category.name + " " + std::to_string(i) + " " + item.name, rack);
            holder->transform().setLocalPosition(anchor);
            holder->transform().setLocalRotation(math::identity());
            for (const AccessoryPart& part : item.parts) addPart(engine, *holder, part, 1.0f);
            if (category.mirrored && !item.parts.empty()) {
                // The left-hand copy hangs from the mirrored anchor.
                GameObject* left = engine.createObject(holder->name() + " left", holder);
                // This position is relative to the holder, itself at anchor.x: from 1.25, a shift
                // of -2.5 lands at -1.25.
                left->transform().setLocalPosition({-2.0f * anchor.x, 0.0f, 0.0f});
                left->transform().setLocalRotation(math::identity());
                for (const AccessoryPart& part : item.parts) addPart(engine, *left, part, -1.0f);
            }
            if (i != 0) holder->setActive(false);
            // Items without parts are added too, so positions in the list keep matching the
            // catalogue's item indices.
            objects[t].emplace_back(holder);
        }
    }
    return objects;
}

}  // namespace corvel
