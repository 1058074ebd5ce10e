/*
 * Turns a bus index and an item type into calls of the store's separately named accessors, through
 * a table of function pointers built once. Reading and storing a slot both go through that table
 * with checked indexes; the pairing and ownership rules stand beside it and do not use it.
 */
#include "accessories/AcessorieSlots.h"

#include <array>

#include "platform/core/GameError.h"
#include "progress/_Player_Prefs.h"

namespace acessories {

namespace {

using Getter = int (*)();
using Setter = void (*)(int);
using Table = std::array<std::array<std::pair<Getter, Setter>, _Player_Prefs::kSlotCount>,
                         _Player_Prefs::kBusCount>;

const Table& accessors() {
    static const Table table = [] {
        Table t{};
// The macro counts buses from 1 and the table from 0, so bus 3 fills row 2.
#define ACESSORIE_SLOT_ENTRY(bus, category, stem, suffix) \
    t[(bus)-1][(category)] = {&_Player_Prefs::getBus##bus##stem, &_Player_Prefs::setBus##bus##stem};
        PLAYER_PREFS_EQUIPPED_SLOTS(ACESSORIE_SLOT_ENTRY)
#undef ACESSORIE_SLOT_ENTRY
        return t;
    }();
    return table;
}

}  // namespace

int savedSlot(int busIndex, int itemType) {
    return corvel::at(corvel::at(accessors(), busIndex), itemType).first();
}

void storeSlot(int busIndex, int itemType, int item) {
    corvel::at(corvel::at(accessors(), busIndex), itemType).second(item);
}

// The relation is symmetric: 2 gives 3 and 3 gives 2, so a caller may start from either item of a
// pair.
int partnerOf(int itemType) {
    switch (itemType) {
        case 2:
            return 3;
        case 3:
            return 2;
        case 6:
            return 7;
        case 7:
            return 6;
        default:
            return -1;
    }
}

bool owns(int item, int itemType, int busIndex) {
    return item == 0 || _Player_Prefs::GetUnLockAcessorie(item, itemType, busIndex) == 1;
}

}  // namespace acessories
