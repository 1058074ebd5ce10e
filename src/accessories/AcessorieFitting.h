#pragma once

#include <string>

#include "accessories/AcessorieArrays.h"
#include "accessories/AcessorieSlots.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "progress/_Player_Prefs.h"

namespace acessories {

// What a stored record says about one category of the fitted bus, when it cannot be shown as
// stored: the slot holds no item of the array, or the item's ownership record is neither 0 nor
// 1 (a store edited by hand). Empty when the slot can be shown.
std::string badSlot(int slot, int itemType, int busIndex, std::size_t items);

// Fits the saved current bus of owner's arrays: in every category its objects are hidden and
// the one its slot names is shown. A saved bus outside 0-7 changes nothing. A category whose
// slot cannot be shown shows item 0 and costs one error line; the other categories go on.
template <class C>
void fitSavedBus(C& owner) {
    const int bus = _Player_Prefs::GetCurrentBus();
    if (bus < 0 || bus >= kBuses) return;
    const std::string where = std::string(C::kTypeName) + ".Bus1AcessoriesLevelStartUp: ";
    for (int type = 0; type < kItemTypes; ++type) {
        Objects& items = arrayOf(owner, bus, type);
        const std::string& name = arrayName(bus, type);
        std::string missing;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (corvel::GameObject* o = items[i].get())
                o->setActive(false);
            else
                missing += (missing.empty() ? "" : ", ") + std::to_string(i);
        }
        int slot = savedSlot(bus, type);
        if (const std::string fault = badSlot(slot, type, bus, items.size()); !fault.empty()) {
            corvel::Log::error(where + name + ": " + fault + "; item 0 shown");
            slot = 0;
        }
        if (!missing.empty()) corvel::Log::error(where + name + ": no object at " + missing);
        if (corvel::inRange(items, slot))
            if (corvel::GameObject* shown = items[static_cast<std::size_t>(slot)].get())
                shown->setActive(true);
    }
}

}  // namespace acessories
