/*
 * Judges whether a stored slot can be shown, and words the reason for the fitting's error line
 * when it cannot.
 */
#include "accessories/AcessorieFitting.h"

namespace acessories {

std::string badSlot(int slot, int itemType, int busIndex, std::size_t items) {
    // The sign is tested first, since a negative slot cast to size_t would become a huge number.
    // An empty array rejects even slot 0.
    if (slot < 0 || static_cast<std::size_t>(slot) >= items)
        return "stored item " + std::to_string(slot) + " is not one of its " +
               std::to_string(items) + " items";
    // Item 0 needs no ownership record, so none is read.
    if (slot == 0) return {};
    const int record = _Player_Prefs::GetUnLockAcessorie(slot, itemType, busIndex);
    if (record != 0 && record != 1)
        return "stored item " + std::to_string(slot) + " has an ownership record of " +
               std::to_string(record);
    return {};
}

}  // namespace acessories
