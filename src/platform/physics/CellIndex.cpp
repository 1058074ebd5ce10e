/*
 * Files item numbers under grid cells: slots_ leads from a hashed key to a place in cells_ by
 * linear probing. Cells are never erased, so a search may stop at the first free slot.
 */
#include "platform/physics/CellIndex.h"

#include <algorithm>

namespace corvel {

CellIndex::List& CellIndex::at(int x, int z) {
    if (List* list = find(x, z)) return *list;
    // At most half the slots are taken, so a search always meets a free slot soon.
    if ((cells_.size() + 1) * 2 > slots_.size()) grow();
    const std::int64_t key = keyOf(x, z);
    std::size_t i = slotOf(key);
    while (slots_[i] >= 0) i = (i + 1) & mask_;
    slots_[i] = static_cast<std::int32_t>(cells_.size());
    cells_.push_back({key, {}});
    // The reference holds only until a later new cell makes cells_ reallocate.
    return cells_.back().items;
}

void CellIndex::add(int x, int z, std::uint32_t item) {
    List& list = at(x, z);
    if (list.empty()) ++filled_;
    list.push_back(item);
}

void CellIndex::remove(int x, int z, std::uint32_t item) {
    List* list = find(x, z);
    if (!list) return;
    const auto it = std::find(list->begin(), list->end(), item);
    if (it == list->end()) return;
    list->erase(it);
    if (list->empty()) --filled_;
}

void CellIndex::replace(int x, int z, std::uint32_t from, std::uint32_t to) {
    List* list = find(x, z);
    if (!list) return;
    std::replace(list->begin(), list->end(), from, to);
}

void CellIndex::grow() {
    // Sizes stay powers of two so that mask_ can wrap the probe; 64 slots take 32 cells, and the
    // 33rd doubles them.
    const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
    slots_.assign(size, -1);
    mask_ = size - 1;
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        // Keys in cells_ are distinct, so any free slot will do without comparing.
        std::size_t i = slotOf(cells_[c].key);
        while (slots_[i] >= 0) i = (i + 1) & mask_;
        slots_[i] = static_cast<std::int32_t>(c);
    }
}

}  // namespace corvel
