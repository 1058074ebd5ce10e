#pragma once

#include <array>
#include <vector>

#include "accessories/AcessorieArrays.h"
#include "platform/core/Engine.h"
#include "scenes/GameData.h"

namespace corvel {

// The accessory objects of one bus, by item type: one holder per item index.
using BusAccessories = std::array<acessories::Objects, acessories::kItemTypes>;

// Builds the model of every catalogue item on a bus of the given size: per item type, one holder
// object per item under the bus at the category's anchor, carrying the item's solids. Item 0
// (the stock look) is shown and the others hidden, until a fitting or the shop says otherwise.
BusAccessories buildAccessoryModels(Engine& engine, GameObject& bus, const Vector3& busSize,
                                    const std::vector<AccessoryCategory>& catalogue);

// Hands one bus's accessory objects to the 80 arrays of owner, as bus index busIndex.
template <class C>
void wireAccessories(C& owner, int busIndex, const BusAccessories& objects) {
    for (int t = 0; t < acessories::kItemTypes; ++t)
        acessories::arrayOf(owner, busIndex, t) = objects[static_cast<std::size_t>(t)];
}

}  // namespace corvel
