/*
 * On waking, mirrors the active state of the saved bus's accessory objects from the fitting onto
 * this component's own arrays, one item type at a time.
 */
#include "accessories/AccessoryCopies.h"

#include <algorithm>

#include "progress/_Player_Prefs.h"

using namespace corvel;

void AccessoryCopies::reflect(ClassBuilder<AccessoryCopies>& c) {
    c.field("fitted", &AccessoryCopies::fitted);
    acessories::reflectArrays(c);
}

void AccessoryCopies::awake() {
    AcessoriesManager* from = fitted.get();
    if (!from) throwMissingReference("fitted");
    const int bus = _Player_Prefs::GetCurrentBus();
    // Bus indexes run 0-7; any other saved value leaves the copies untouched.
    if (bus < 0 || bus >= acessories::kBuses) return;
    for (int t = 0; t < acessories::kItemTypes; ++t) {
        const acessories::Objects& shownOn = acessories::arrayOf(*from, bus, t);
        acessories::Objects& copies = acessories::arrayOf(*this, bus, t);
        // The two arrays may differ in length, so only the shared indexes are copied: with 5 and 3
        // objects, items 0-2.
        for (std::size_t i = 0; i < std::min(shownOn.size(), copies.size()); ++i)
            if (shownOn[i] && copies[i]) copies[i]->setActive(shownOn[i]->activeSelf());
    }
}
