#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvel {

// The lists of a grid of square cells along the ground, found by the cell's column and row: a
// flat table with open addressing, so that finding a cell is a multiply, a mask and a comparison
// or two rather than a walk through linked buckets. A cell once made keeps its place (an emptied
// cell is kept for the next entry), so a town whose props come and go does not rebuild it.
class CellIndex {
  public:
    using List = std::vector<std::uint32_t>;

    // The list of the cell, or nullptr when nothing was ever filed there.
    const List* find(int x, int z) const {
        if (slots_.empty()) return nullptr;
        const std::int64_t key = keyOf(x, z);
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            const std::int32_t cell = slots_[i];
            if (cell < 0) return nullptr;
            if (cells_[static_cast<std::size_t>(cell)].key == key)
                return &cells_[static_cast<std::size_t>(cell)].items;
        }
    }
    List* find(int x, int z) {
        return const_cast<List*>(static_cast<const CellIndex&>(*this).find(x, z));
    }
    // The list of the cell, made empty when there is none yet.
    List& at(int x, int z);

    // Entries are added and taken away through these, so the count of cells that hold
    // something stays right.
    void add(int x, int z, std::uint32_t item);
    void remove(int x, int z, std::uint32_t item);
    // The entry of the cell that reads from reads to instead (an entry renumbered).
    void replace(int x, int z, std::uint32_t from, std::uint32_t to);

    // How many cells hold at least one entry.
    std::size_t filledCells() const { return filled_; }

    // Calls visit(x, z, list) for every cell that holds something.
    template <class Visit>
    void forEachFilled(Visit visit) const {
        for (const Cell& cell : cells_) {
            if (cell.items.empty()) continue;
            visit(static_cast<int>(cell.key >> 32),
                  static_cast<int>(static_cast<std::uint32_t>(cell.key & 0xffffffff)), cell.items);
        }
    }

  private:
    struct Cell {
        std::int64_t key;
        List items;
    };

    static std::int64_t keyOf(int x, int z) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x))
                                         << 32) |
               static_cast<std::int64_t>(static_cast<std::uint32_t>(z));
    }
    std::size_t slotOf(std::int64_t key) const {
        // Fibonacci hashing: the high bits of the product spread neighbouring cells apart.
        const std::uint64_t mixed = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32) & mask_;
    }
    void grow();

    std::vector<std::int32_t> slots_;  // index into cells_, or -1 for a free slot
    std::vector<Cell> cells_;
    std::size_t mask_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace corvel
