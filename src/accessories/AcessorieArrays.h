#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// The scene-object arrays that show a bus's accessories: for each bus number 1-8 and each item
// type 0-9, one array with one object per item index. The menu controller (garage buses) and
// the fitting component of the gameplay scenes (the level's buses) hold the same 80 arrays under
// the same names, all generated from the one table below.

// The ten arrays of one bus, in item-type order: X(busNumber, itemType, Name).
#define ACESSORIE_ARRAYS_OF_BUS(X, n) \
    X(n, 0, BobbleHeads)              \
    X(n, 1, Flags)                    \
    X(n, 2, RoofLights)               \
    X(n, 3, RoofLightBars)            \
    X(n, 4, MiddleLights)             \
    X(n, 5, FrontLights)              \
    X(n, 6, FrontLightsbar)           \
    X(n, 7, FrontBullbars)            \
    X(n, 8, SideExhaust)              \
    X(n, 9, RearExhaust)

// All 80, bus 1 first: X(busNumber, itemType, Name) names the field bus<busNumber><Name>.
#define ACESSORIE_ARRAYS(X)       \
    ACESSORIE_ARRAYS_OF_BUS(X, 1) \
    ACESSORIE_ARRAYS_OF_BUS(X, 2) \
    ACESSORIE_ARRAYS_OF_BUS(X, 3) \
    ACESSORIE_ARRAYS_OF_BUS(X, 4) \
    ACESSORIE_ARRAYS_OF_BUS(X, 5) \
    ACESSORIE_ARRAYS_OF_BUS(X, 6) \
    ACESSORIE_ARRAYS_OF_BUS(X, 7) \
    ACESSORIE_ARRAYS_OF_BUS(X, 8)

// Declares the 80 array fields inside a class body.
#define ACESSORIE_ARRAY_FIELD(n, type, Name) \
    std::vector<corvel::Ref<corvel::GameObject>> bus##n##Name;
#define ACESSORIE_ARRAY_FIELDS ACESSORIE_ARRAYS(ACESSORIE_ARRAY_FIELD)

namespace acessories {

inline constexpr int kBuses = 8;
inline constexpr int kItemTypes = 10;

using Objects = std::vector<corvel::Ref<corvel::GameObject>>;
template <class C>
using ArrayTable = std::array<std::array<Objects C::*, kItemTypes>, kBuses>;

// The array of each bus index and item type, as members of C.
template <class C>
const ArrayTable<C>& arraysOf() {
    static const ArrayTable<C> table = [] {
        ArrayTable<C> t{};
#define ACESSORIE_TABLE_ENTRY(n, type, Name) t[(n)-1][(type)] = &C::bus##n##Name;
        ACESSORIE_ARRAYS(ACESSORIE_TABLE_ENTRY)
#undef ACESSORIE_TABLE_ENTRY
        return t;
    }();
    return table;
}

// The field name of an array ("bus3Flags").
inline const std::string& arrayName(int busIndex, int itemType) {
    static const auto names = [] {
        std::array<std::array<std::string, kItemTypes>, kBuses> t;
#define ACESSORIE_NAME_ENTRY(n, type, Name) t[(n)-1][(type)] = "bus" #n #Name;
        ACESSORIE_ARRAYS(ACESSORIE_NAME_ENTRY)
#undef ACESSORIE_NAME_ENTRY
        return t;
    }();
    return corvel::at(corvel::at(names, busIndex), itemType);
}

// Registers the 80 arrays as inspectable (and wirable) fields of C.
template <class C>
void reflectArrays(corvel::ClassBuilder<C>& c) {
    for (int b = 0; b < kBuses; ++b)
        for (int t = 0; t < kItemTypes; ++t) c.field(arrayName(b, t), arraysOf<C>()[b][t]);
}

// The array of bus index b and item type t of owner, both checked.
template <class C>
Objects& arrayOf(C& owner, int busIndex, int itemType) {
    return owner.*corvel::at(corvel::at(arraysOf<C>(), busIndex), itemType);
}

}  // namespace acessories
