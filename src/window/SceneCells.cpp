#include "window/SceneCells.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "window/DrawList.h"

namespace corvel::window {

namespace {

// The looks drawn as one solid of the shape's own box; the others draw parts beyond it.
bool drawnAsItsBox(Shape::Look look) {
    switch (look) {
        case Shape::Look::Unset:
        case Shape::Look::Plain:
        case Shape::Look::Ground:
        case Shape::Look::Road:
        case Shape::Look::Paving:
        case Shape::Look::Floor:
        case Shape::Look::House:
        case Shape::Look::Tower:
        case Shape::Look::LitWindows:
        case Shape::Look::Sign:
        case Shape::Look::Van:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SceneCells::clear() {
    known_ = false;
    entries_.clear();
    cells_.clear();
    alone_.clear();
    cellsStale_ = true;
}

// The entry's bounding sphere from its transform and shape as they are now; false when it cannot
// be filed by cell (drawn with more than its box, too large, or not finite).
bool SceneCells::place(Entry& entry) const {
    const Transform& t = *entry.transform;
    const glm::mat4 world = glm::translate(t.localToWorld(), entry.shape->offset);
    entry.version = t.worldVersion();
    entry.size = entry.shape->size;
    entry.offset = entry.shape->offset;
    entry.centre = glm::vec3(world[3]);
    // The half sizes along the frame's axes, added up: a bound for any turn, scale or skew.
    float radius = 0.0f;
    for (int i = 0; i < 3; ++i)
        radius += std::abs(entry.size[i]) * 0.5f * glm::length(glm::vec3(world[i]));
    entry.radius = radius;
    const bool finite = std::isfinite(radius) && std::isfinite(entry.centre.x) &&
                        std::isfinite(entry.centre.y) && std::isfinite(entry.centre.z);
    return finite && radius <= kCellSize && drawnAsItsBox(entry.shape->look);
}

void SceneCells::rebuild(const Engine& engine) {
    engine_ = &engine;
    changes_ = engine.objectChanges();
    known_ = true;
    entries_.clear();
    engine.forEachObject([&](const GameObject& object) {
        for (const auto& c : object.components()) {
            const auto* shape = dynamic_cast<const Shape*>(c.get());
            if (!shape) continue;
            Entry entry;
            entry.object = &object;
            entry.shape = shape;
            entry.transform = &object.transform();
            entry.alone = !place(entry);
            entries_.push_back(entry);
        }
    });
    cellsStale_ = true;
}

void SceneCells::fileCells() {
    cellsStale_ = false;
    cells_.clear();
    alone_.clear();
    std::unordered_map<std::int64_t, std::size_t> byKey;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.alone) {
            alone_.push_back(i);
            continue;
        }
        const auto x = static_cast<std::int64_t>(std::floor(e.centre.x / kCellSize));
        const auto z = static_cast<std::int64_t>(std::floor(e.centre.z / kCellSize));
        const std::int64_t key = (x << 32) ^ (z & 0xffffffff);
        const glm::vec3 reach{e.radius};
        auto [it, added] = byKey.try_emplace(key, cells_.size());
        if (added) {
            cells_.push_back({e.centre - reach, e.centre + reach, {}});
        } else {
            Cell& cell = cells_[it->second];
            cell.low = glm::min(cell.low, e.centre - reach);
            cell.high = glm::max(cell.high, e.centre + reach);
        }
        cells_[it->second].members.push_back(i);
    }
}

void SceneCells::update(const Engine& engine) {
    if (!known_ || engine_ != &engine || changes_ != engine.objectChanges()) rebuild(engine);
    // A shape that moved or changed size leaves its cell for good: it is one that moves. The
    // transforms and shapes of a town lie all over memory, and nearly all of them stand still:
    // asking for those a few entries ahead while this one is compared lets their reads overlap
    // instead of each waiting its turn.
    constexpr std::size_t kAhead = 8;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const Entry& next = entries_[i + kAhead];
            __builtin_prefetch(next.transform);
            __builtin_prefetch(&next.shape->size);
            __builtin_prefetch(&next.shape->offset);
        }
        Entry& e = entries_[i];
        if (e.alone) continue;
        const Transform& t = *e.transform;
        if (!t.worldStale() && t.worldVersion() == e.version && e.size == e.shape->size &&
            e.offset == e.shape->offset)
            continue;
        e.alone = true;
        cellsStale_ = true;
    }
    if (cellsStale_) fileCells();
}

void SceneCells::visit(const DrawList& list,
                       const std::function<void(const GameObject&, const Shape&)>& draw) {
    drawn_.assign(alone_.begin(), alone_.end());
    skipped_ = 0;
    for (const Cell& cell : cells_) {
        const glm::vec3 centre = (cell.low + cell.high) * 0.5f;
        const float radius = glm::length(cell.high - cell.low) * 0.5f;
        if (list.visible(centre, radius))
            drawn_.insert(drawn_.end(), cell.members.begin(), cell.members.end());
        else
            skipped_ += cell.members.size();
    }
    std::sort(drawn_.begin(), drawn_.end());
    for (const std::uint32_t i : drawn_) {
        const Entry& e = entries_[i];
        if (e.object->activeInHierarchy() && e.shape->enabled()) draw(*e.object, *e.shape);
    }
}

}  // namespace corvel::window
