/*
 * Generates the fixed scenery around the road network (ground, sea and beach, markings, kerbs,
 * pavements, trees, benches, fences) and hands it to a draw list. build() notes what the scene
 * already occupies, lays a grid over the network, then walks each road and passes pieces to add(),
 * which files them into grid cells by their centre. Very large pieces, and those centred off the
 * grid, go to a list that is drawn without a visibility test. draw() skips whole cells that are
 * out of view, relying on the radius add() keeps for each. Nothing moves after build(), which
 * starts from clear() and so can be run again for a new scene.
 */
#include "window/WorldDressing.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/Collider.h"
#include "platform/roads/RoadNetwork.h"
#include "window/ModelMath.h"

namespace corvel::window {

namespace {

// Markings 0.01 thick are centred 0.005 below this, so they fill heights 0.012 to 0.022 and clear
// the asphalt.
constexpr float kMarkTop = 0.022f;  // road markings stand just above the asphalt (top at 0.01)

// A circle on the ground that the scene already occupies. The second component of at is the
// world's z, as with the other vec2 positions here.
struct ClearSpot {
    glm::vec2 at;
    float radius;
};

}  // namespace

// With no columns or rows, add() finds every piece off the grid, so the old origin_ can stay as it
// is.
void WorldDressing::clear() {
    cells_.clear();
    always_.clear();
    columns_ = rows_ = 0;
}

// Counts what was built, whether or not it is in view.
std::size_t WorldDressing::instanceCount() const {
    std::size_t n = always_.size();
    for (const Cell& c : cells_) n += c.pieces.size();
    return n;
}

// Files a piece whole under the cell holding its centre, even if it sticks out into the next one;
// the cell's radius grows to cover the overhang. The translation column of the matrix is taken as
// the centre, so meshes must be centred on their own origin.
void WorldDressing::add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour) {
    const glm::vec3 centre(model[3]);
    // Rounds down before the cast: a plain cast would turn -0.3 into 0 and put a piece from
    // outside the grid into its first column.
    const int cx = static_cast<int>(std::floor((centre.x - origin_.x) / kCellSize));
    const int cz = static_cast<int>(std::floor((centre.z - origin_.y) / kCellSize));
    if (cx < 0 || cz < 0 || cx >= columns_ || cz >= rows_) {
        always_.push_back({mesh, {model, colour}});
        return;
    }
    Cell& cell = cells_[static_cast<std::size_t>(cz * columns_ + cx)];
    // Half the diagonal of a mesh one unit across, since the lengths of the matrix's first three
    // columns are its scales. A fence panel of 0.08 by 2 by 9.5 reaches about 4.85 from its
    // centre.
    const float reach = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                         glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                         glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
    // The radius is measured from the cell's fixed centre and never shrinks, so it encloses all
    // the pieces filed so far. Too small a value would make them vanish at the edge of the view.
    cell.radius = std::max(cell.radius, glm::length(centre - cell.centre) + reach);
    cell.pieces.push_back({mesh, {model, colour}});
}

// The steps depend on each other: the occupied spots and centre lines must be known before
// anything is tested for room, and the grid must exist before the first add(), or the pieces would
// all land in the list that is never culled.
void WorldDressing::build(const Engine& engine, std::uint32_t seed) {
    clear();
    const RoadNetwork* network = RoadNetwork::find(engine);
    // The ground beyond the scene's own reaches to the horizon in the colour of the scene's.
    glm::vec3 groundColour{0.32f, 0.55f, 0.28f};
    // From here on this list hides the member function of the same name, so the call to clear()
    // has to come before it.
    std::vector<ClearSpot> clear;
    engine.forEachObject([&](const GameObject& o) {
        const Shape* shape = o.getComponent<Shape>();
        if (shape && shape->look == Shape::Look::Ground) {
            groundColour = shape->colour;
            return;
        }
        // Roads are left out because freeOf measures the distance to their centre lines; a circle
        // around a long road would bar far too much.
        if (shape && shape->look == Shape::Look::Road) return;
        // Nothing is built where the scene already stands something or has a volume.
        const Collider* volume = o.getComponent<Collider>();
        if (!shape && !volume) return;
        const glm::vec3 p = o.transform().position();
        // At least 6, or half the longer side when that is more: a shape 20 by 8 keeps a circle of
        // radius 10 clear. An object with a collider but no shape gets 6.
        float radius = 6.0f;
        if (shape) radius = std::max(radius, 0.5f * std::max(shape->size.x, shape->size.z));
        clear.push_back({{p.x, p.z}, radius});
    });
    // The slab's top is at -0.07, below the road and scene surfaces near zero, so it does not
    // flicker through them. The fourth part of a colour carries the material.
    always_.push_back({MeshId::Box,
                       {glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, -0.12f, 0.0f}),
                                   {6000.0f, 0.1f, 6000.0f}),
                        glm::vec4(groundColour * 0.97f, material::kGrass)}});
    // Without roads there is no grid, and the ground slab is the whole result.
    if (!network || network->graph.roads().empty()) return;
    const RoadGraph& graph = network->graph;

    // The grid covers the network and a margin for what stands beside it.
    glm::vec2 low{1e9f}, high{-1e9f};
    for (std::size_t i = 0; i < graph.nodeCount(); ++i) {
        const glm::vec3 p = graph.nodePosition(static_cast<int>(i));
        low = glm::min(low, glm::vec2(p.x, p.z));
        high = glm::max(high, glm::vec2(p.x, p.z));
    }
    // The margin takes in the rows of trees, planted up to 60 beyond a road's edge. A piece beyond
    // it is still drawn, but without culling.
    low -= glm::vec2(160.0f);
    high += glm::vec2(160.0f);
    origin_ = low;
    columns_ = static_cast<int>(std::ceil((high.x - low.x) / kCellSize));
    rows_ = static_cast<int>(std::ceil((high.y - low.y) / kCellSize));
    // clear() emptied the vector, so each cell starts with no pieces. The index is row by row, z *
    // columns_ + x, and must match the one in add().
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    for (int z = 0; z < rows_; ++z)
        for (int x = 0; x < columns_; ++x)
            cells_[static_cast<std::size_t>(z * columns_ + x)].centre = {
                low.x + (static_cast<float>(x) + 0.5f) * kCellSize, 0.0f,
                low.y + (static_cast<float>(z) + 0.5f) * kCellSize};

    // The sea and its beach: water over the whole of a sea district, a band of sand round it.
    for (const District& d : graph.districts()) {
        if (d.kind != DistrictKind::Sea) continue;
        const glm::vec3 centre{(d.low.x + d.high.x) * 0.5f, 0.0f, (d.low.z + d.high.z) * 0.5f};
        const glm::vec3 size{d.high.x - d.low.x, 0.0f, d.high.z - d.low.z};
        // The sand extends 30 beyond each side of the water. Its top is at 0.009 and the water's
        // at 0.017, so the water covers it inside the district. Both skip add(), where their size
        // would swell one cell's radius until that cell was hardly ever culled.
        always_.push_back(
            {MeshId::Box,
             {glm::scale(glm::translate(glm::mat4(1.0f), centre + glm::vec3(0, 0.004f, 0)),
                         {size.x + 60.0f, 0.01f, size.z + 60.0f}),
              {0.86f, 0.78f, 0.56f, material::kGrass}}});
        always_.push_back(
            {MeshId::Box,
             {glm::scale(glm::translate(glm::mat4(1.0f), centre + glm::vec3(0, 0.012f, 0)),
                         {size.x, 0.01f, size.z}),
              {0.16f, 0.40f, 0.58f, material::kPlain}}});
    }

    // Counts the road ends at each node: 1 is a dead end, 2 a road carrying on, 3 or more a
    // junction. Markings and zebra crossings depend on it.
    std::vector<int> degree(graph.nodeCount(), 0);
    for (const auto& road : graph.roads()) {
        ++degree[static_cast<std::size_t>(road.a)];
        ++degree[static_cast<std::size_t>(road.b)];
    }
    const glm::vec4 white{0.93f, 0.93f, 0.90f, material::kPlain};
    const glm::vec4 yellow{0.92f, 0.78f, 0.25f, material::kPlain};
    const glm::vec4 kerb{0.70f, 0.70f, 0.68f, material::kPlain};
    const glm::vec4 pavement{0.62f, 0.61f, 0.58f, material::kAsphalt};
    const glm::vec4 promenade{0.78f, 0.70f, 0.58f, material::kAsphalt};
    const glm::vec4 wood{0.45f, 0.32f, 0.20f, material::kPlain};
    const glm::vec4 bark{0.40f, 0.28f, 0.18f, material::kPlain};
    const glm::vec4 hedge{0.20f, 0.40f, 0.18f, material::kPlain};
    const glm::vec4 fence{0.55f, 0.58f, 0.60f, material::kPlain};
    const glm::vec4 bin{0.18f, 0.30f, 0.22f, material::kPlain};
    // One generator serves all the choices below, so adding, removing or reordering a draw changes
    // everything planted after it. Some draws happen just where a spot is free, so moving a scene
    // object can also change later planting.
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(random);
    };
    // Places outside every district count as Centre, so a road there still gets planting.
    auto kindAt = [&](const glm::vec3& p) {
        const District* d = graph.districtAt(p);
        return d ? d->kind : DistrictKind::Centre;
    };

    std::vector<std::vector<glm::vec3>> lines;
    for (std::size_t r = 0; r < graph.roads().size(); ++r)
        lines.push_back(graph.centreLine(static_cast<int>(r)));
    // Free when no road and nothing the scene stands there is near; something in the pavement
    // (onPavement) may stand closer to its own road than the pavement's far edge.
    auto freeOf = [&](const glm::vec2& p, float radius, int ownRoad, bool onPavement = false) {
        // The limit is half the road's width plus 4.5, with the object's own radius added for
        // other roads. Near a road 7 wide, a tree of radius 2.5 must be 8 from its own centre line
        // and 10.5 from another's. Testing its own road still matters, since a bend may bring the
        // line back towards the spot.
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const bool own = static_cast<int>(r) == ownRoad;
            if (own && onPavement) continue;
            const float limit =
                graph.width(static_cast<int>(r)) * 0.5f + 4.5f + radius * (own ? 0.0f : 1.0f);
            const auto& line = lines[r];
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                if (distanceToSegment(p, {line[i].x, line[i].z}, {line[i + 1].x, line[i + 1].z}) <
                    limit)
                    return false;
        }
        // Measured between the edges of the two circles, with 3 to spare.
        for (const ClearSpot& s : clear)
            if (glm::length(p - s.at) < s.radius + radius + 3.0f) return false;
        return true;
    };

    // The trunk is 2.4 high and stands on the ground. A round crown of size 4 is centred at 4.0
    // and 3.6 high, so it starts at 2.2 and hides the trunk's top.
    auto tree = [&](const glm::vec3& at, float size, bool pointed) {
        add(MeshId::Cylinder,
            glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0, 1.2f, 0)),
                       {0.35f, 2.4f, 0.35f}),
            bark);
        const glm::vec3 leaves{0.20f + uniform(0.0f, 0.08f), 0.42f + uniform(0.0f, 0.12f), 0.18f};
        if (!pointed)
            add(MeshId::Sphere,
                glm::scale(
                    glm::translate(glm::mat4(1.0f), at + glm::vec3(0, 2.2f + size * 0.45f, 0)),
                    {size, size * 0.9f, size}),
                glm::vec4(leaves, material::kPlain));
        else
            add(MeshId::Cone,
                glm::scale(
                    glm::translate(glm::mat4(1.0f), at + glm::vec3(0, 2.0f + size * 0.7f, 0)),
                    {size * 0.9f, size * 1.6f, size * 0.9f}),
                glm::vec4(leaves * 0.8f, material::kPlain));
    };
    // A palm: a tall thin trunk under a flat crown.
    auto palm = [&](const glm::vec3& at) {
        // The crown is centred 0.3 above the trunk's end and is 1.1 thick, so the trunk ends
        // inside it whatever the height.
        const float height = uniform(6.0f, 8.5f);
        add(MeshId::Cylinder,
            glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0, height * 0.5f, 0)),
                       {0.3f, height, 0.3f}),
            {0.55f, 0.45f, 0.32f, material::kPlain});
        add(MeshId::Sphere,
            glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0, height + 0.3f, 0)),
                       {4.2f, 1.1f, 4.2f}),
            {0.25f, 0.52f, 0.22f, material::kPlain});
    };
    // A bench facing the road, and a bin beside it.
    auto bench = [&](const glm::vec3& at, const glm::vec3& along) {
        // The direction along must have unit length, because it also places the bin 1.6 from the
        // seat's middle: the seat ends at 0.9 and the bin begins at 1.35.
        add(MeshId::Box, placed(at + glm::vec3(0, 0.45f, 0), along, {0.5f, 0.08f, 1.8f}), wood);
        add(MeshId::Box, placed(at + glm::vec3(0, 0.22f, 0), along, {0.4f, 0.44f, 0.12f}), kerb);
        add(MeshId::Cylinder,
            glm::scale(glm::translate(glm::mat4(1.0f), at + along * 1.6f + glm::vec3(0, 0.45f, 0)),
                       {0.5f, 0.9f, 0.5f}),
            bin);
    };

    for (std::size_t r = 0; r < graph.roads().size(); ++r) {
        const int road = static_cast<int>(r);
        const auto& ends = graph.roads()[r];
        const std::vector<glm::vec3>& line = lines[r];
        // metres[i] is the distance along the road at line[i]. Points 10 and then 5 apart give 0,
        // 10, 15, and the last entry is the road's length.
        std::vector<float> metres{0.0f};
        for (std::size_t i = 1; i < line.size(); ++i)
            metres.push_back(metres.back() + glm::length(line[i] - line[i - 1]));
        const float length = metres.back();
        const float half = graph.width(road) * 0.5f;
        const int lanes = graph.lanesEachWay(road);
        // Where the road meets a junction its markings and kerbs stop short of the crossing.
        auto reach = [&](int node) {
            // A dead end gives a negative reach, so the range runs half a road's width past the
            // node: with half at 3.5, startAt is -3.5. strip() cuts that back to the centre line,
            // while at() carries on straight past it.
            if (degree[static_cast<std::size_t>(node)] < 2) return -half;
            float widest = 0.0f;
            // The widest other road at the node decides, so meeting one 14 wide stops this road's
            // markings 7 from the node.
            for (std::size_t o = 0; o < graph.roads().size(); ++o) {
                const auto& other = graph.roads()[o];
                if (o != r && (other.a == node || other.b == node))
                    widest = std::max(widest, graph.width(static_cast<int>(o)) * 0.5f);
            }
            return widest;
        };
        const float startAt = reach(ends.a);
        const float endAt = length - reach(ends.b);
        // The point a distance along the centre line, across metres to its right, y up.
        auto segmentAt = [&](float m) {
            // Finds the piece of the centre line holding a distance. With metres 0, 10, 15, a
            // distance of 12 gives piece 1, and so does exactly 10. Distances before the start use
            // the first piece and those past the end the last, so i + 1 stays a valid index on a
            // line of two or more points.
            std::size_t i = 0;
            while (i + 2 < line.size() && metres[i + 1] <= m) ++i;
            return i;
        };
        auto directionAt = [&](float m) {
            const std::size_t i = segmentAt(m);
            return glm::normalize(line[i + 1] - line[i]);
        };
        auto at = [&](float m, float across, float y) {
            const std::size_t i = segmentAt(m);
            const glm::vec3 d = glm::normalize(line[i + 1] - line[i]);
            // The direction turned a quarter turn on the ground: heading (0, 0, 1) gives (1, 0,
            // 0). Callers pass a negative across for the other side.
            const glm::vec3 right{d.z, 0.0f, -d.x};
            return line[i] + d * (m - metres[i]) + right * across + glm::vec3(0.0f, y, 0.0f);
        };
        // A strip along the road between two distances, a box per piece of the centre line
        // (each a little longer on a bend, so that its outside has no gaps).
        auto strip = [&](float from, float to, float across, float y, float width, float height,
                         const glm::vec4& colour) {
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                // Cuts the wanted range to this piece of the line. A piece wholly outside gives a
                // negative length, which the next test drops along with slivers under 0.3.
                const float s = std::max(from, metres[i]);
                const float e = std::min(to, metres[i + 1]);
                if (e - s < 0.3f) continue;
                // The farther from the centre line, the wider a bend's gap opens: at 5 across,
                // each box is 0.65 longer, half of it at each end. A line of two points has no
                // bend and needs none.
                const float overlap = line.size() > 2 ? 0.25f + std::fabs(across) * 0.08f : 0.0f;
                const glm::vec3 d = glm::normalize(line[i + 1] - line[i]);
                add(MeshId::Box,
                    placed(at((s + e) * 0.5f, across, y), d, {width, height, e - s + overlap}),
                    colour);
            }
        };
        // Can be negative when a short road lies between wide ones; the tests on it then leave out
        // markings, kerbs and pavements.
        const float inner = endAt - startAt;
        if (inner > 1.0f) {
            // Markings: a street has a dashed line between its lanes; an avenue a double line
            // between its two ways and dashed lines between the lanes of each way; a solid line
            // at each edge.
            const float laneWidth = 2.0f * graph.laneOffset();
            if (lanes == 1) {
                // t is where a dash starts, so its box is centred 1.5 further on. Dashes 3 long
                // repeat every 9: with startAt 5 and endAt 30 they start at 11 and 20, and one at
                // 29 would run past the limit of 26.
                for (float t = startAt + 6.0f; t + 3.0f < endAt - 4.0f; t += 9.0f)
                    add(MeshId::Box,
                        placed(at(t + 1.5f, 0.0f, kMarkTop - 0.005f), directionAt(t + 1.5f),
                               {0.2f, 0.01f, 3.0f}),
                        white);
            } else {
                for (float side : {-0.18f, 0.18f})
                    strip(startAt + 2.0f, endAt - 2.0f, side, kMarkTop - 0.005f, 0.14f, 0.01f,
                          yellow);
                // Lines fall at whole multiples of the lane's width on both sides: two lanes each
                // way need one per side, three need two.
                for (int lane = 1; lane < lanes; ++lane)
                    for (float side : {-1.0f, 1.0f})
                        for (float t = startAt + 6.0f; t + 3.0f < endAt - 4.0f; t += 12.0f)
                            add(MeshId::Box,
                                placed(at(t + 1.5f, side * laneWidth * static_cast<float>(lane),
                                          kMarkTop - 0.005f),
                                       directionAt(t + 1.5f), {0.16f, 0.01f, 3.0f}),
                                white);
            }
            for (float side : {-1.0f, 1.0f})
                strip(startAt + 1.0f, endAt - 1.0f, side * (half - 0.45f), kMarkTop - 0.005f, 0.16f,
                      0.01f, white);
        }
        // Kerbs and pavements along both sides; on the sea side of the seafront a wide
        // promenade of warm paving instead.
        if (inner > 0.5f)
            for (float side : {-1.0f, 1.0f}) {
                // One probe, 60 beyond the edge at the road's middle, decides the paving for this
                // whole side.
                const glm::vec3 probe = at(length * 0.5f, side * (half + 60.0f), 0.0f);
                const bool seaward = kindAt(probe) == DistrictKind::Sea;
                // Measured from the road's edge, the kerb fills 0 to 0.3, and the paving starts
                // where it ends: the pavement reaches 3.3, the promenade 10.3.
                strip(startAt, endAt, side * (half + 0.15f), 0.08f, 0.3f, 0.16f, kerb);
                if (seaward)
                    strip(startAt, endAt, side * (half + 5.3f), 0.05f, 10.0f, 0.1f, promenade);
                else
                    strip(startAt, endAt, side * (half + 1.8f), 0.05f, 3.0f, 0.1f, pavement);
            }
        // Zebra crossings where the road enters a junction.
        for (int end = 0; end < 2; ++end) {
            const int node = end == 0 ? ends.a : ends.b;
            if (degree[static_cast<std::size_t>(node)] < 3) continue;
            // The stripes are 3 long, so they cover 0.5 to 3.5 inside the end of the road's range.
            const float t = end == 0 ? startAt + 2.0f : endAt - 2.0f;
            const glm::vec3 d = directionAt(t);
            // With half at 3.5 the stripes are centred at -2.6, -1.4, -0.2, 1.0 and 2.2. Their
            // tops are at 0.024, just above the other markings at 0.022, so they show cleanly
            // where the two cross.
            for (float across = -half + 0.9f; across < half - 0.5f; across += 1.2f)
                add(MeshId::Box, placed(at(t, across, kMarkTop - 0.004f), d, {0.6f, 0.012f, 3.0f}),
                    white);
        }

        // What grows and stands beside the road, as its district has it.
        for (float side : {-1.0f, 1.0f}) {
            // The loop has no step of its own: each case of the switch must move t forward, or it
            // would never end.
            for (float t = startAt + 17.0f; t < endAt - 14.0f;) {
                // The district is read 8 beyond the road's edge at each step, so the planting can
                // change along one road and differ between its sides.
                const glm::vec3 kerbside = at(t, side * (half + 8.0f), 0.0f);
                const DistrictKind kind = kindAt(kerbside);
                const bool seaward =
                    kindAt(at(t, side * (half + 60.0f), 0.0f)) == DistrictKind::Sea;
                const glm::vec3 d = directionAt(t);
                switch (kind) {
                    case DistrictKind::Centre: {
                        // Trees in the pavement and a bench now and then.
                        const glm::vec3 spot = at(t, side * (half + 2.6f), 0.0f);
                        const bool free = freeOf({spot.x, spot.z}, 1.5f, road, true);
                        // Of the free spots about seven in ten get a tree and the rest a bench.
                        // Where the spot is taken nothing is drawn from the generator.
                        if (free && uniform(0.0f, 1.0f) < 0.7f)
                            tree(spot, uniform(2.5f, 3.5f), false);
                        else if (free)
                            bench(at(t, side * (half + 2.9f), 0.05f), d);
                        t += uniform(12.0f, 18.0f);
                        break;
                    }
                    case DistrictKind::Residential: {
                        // Trees in the gardens, and hedges along their fronts.
                        const glm::vec3 spot = at(t, side * (half + uniform(5.0f, 9.0f)), 0.0f);
                        // The tree stands at least 5 beyond the edge, outside the 4.5 its own road
                        // asks for on a straight stretch, so it is mostly bends, other roads and
                        // scene objects that rule it out.
                        if (freeOf({spot.x, spot.z}, 2.5f, road))
                            tree(spot, uniform(3.0f, 5.0f), uniform(0.0f, 1.0f) < 0.4f);
                        const glm::vec3 front = at(t + 4.0f, side * (half + 4.2f), 0.5f);
                        if (freeOf({front.x, front.z}, 2.0f, road))
                            add(MeshId::Box, placed(front, d, {0.8f, 1.0f, 7.0f}), hedge);
                        // Every other plot a tree in the pavement too: the streets are lined.
                        const glm::vec3 kerbTree = at(t + 8.0f, side * (half + 2.6f), 0.0f);
                        // The draw comes first, so it is used up whether or not the spot turns out
                        // to be free.
                        if (uniform(0.0f, 1.0f) < 0.5f &&
                            freeOf({kerbTree.x, kerbTree.z}, 1.0f, road, true))
                            tree(kerbTree, uniform(2.6f, 3.6f), false);
                        t += uniform(8.0f, 13.0f);
                        break;
                    }
                    case DistrictKind::Industrial: {
                        // Fences along the yards, a lone tree here and there.
                        const glm::vec3 front = at(t, side * (half + 4.6f), 1.0f);
                        // At 4.6 beyond the edge the panel just passes its own road's limit of
                        // 4.5; moving it nearer by more than 0.1 would stop fences being built. A
                        // tree is considered just where a panel does not fit.
                        if (freeOf({front.x, front.z}, 4.0f, road))
                            add(MeshId::Box, placed(front, d, {0.08f, 2.0f, 9.5f}), fence);
                        else if (uniform(0.0f, 1.0f) < 0.2f) {
                            const glm::vec3 spot = at(t, side * (half + 7.0f), 0.0f);
                            if (freeOf({spot.x, spot.z}, 2.5f, road))
                                tree(spot, uniform(3.0f, 4.0f), false);
                        }
                        // Panels are 9.5 long, which leaves gaps of 0.5 between neighbours on a
                        // straight road.
                        t += 10.0f;
                        break;
                    }
                    case DistrictKind::Seafront: {
                        // Palms and benches on the promenade, palms on the land side.
                        if (seaward) {
                            // Offsets of 9 and 7.5 fall within the promenade, which ends 10.3
                            // beyond the edge.
                            palm(at(t, side * (half + 9.0f), 0.0f));
                            bench(at(t + 8.0f, side * (half + 7.5f), 0.05f), d);
                        } else {
                            const glm::vec3 spot = at(t, side * (half + 6.0f), 0.0f);
                            if (freeOf({spot.x, spot.z}, 2.0f, road)) palm(spot);
                        }
                        t += uniform(18.0f, 24.0f);
                        break;
                    }
                    case DistrictKind::Park: {
                        // The wide range of depths scatters the trees over the park instead of
                        // lining them up along the road.
                        const glm::vec3 spot = at(t, side * (half + uniform(6.0f, 30.0f)), 0.0f);
                        if (freeOf({spot.x, spot.z}, 3.0f, road))
                            tree(spot, uniform(4.0f, 6.5f), uniform(0.0f, 1.0f) < 0.3f);
                        t += uniform(6.0f, 10.0f);
                        break;
                    }
                    case DistrictKind::Sea:
                        // Nothing is planted in the sea, but t still has to advance.
                        t += 20.0f;
                        break;
                }
            }
            // A row of trees further back in the residential streets and the parks, so the
            // blocks do not end in bare grass.
            for (float t = startAt + 10.0f; t < endAt - 10.0f; t += uniform(14.0f, 26.0f)) {
                const glm::vec3 spot = at(t, side * (half + uniform(34.0f, 60.0f)), 0.0f);
                // Here the district is read at the tree itself, not near the kerb, so a street of
                // another kind can still have trees behind it where a residential block or park
                // begins. Skipped spots go on to the loop's own step.
                const DistrictKind kind = kindAt(spot);
                if (kind != DistrictKind::Residential && kind != DistrictKind::Park) continue;
                if (!freeOf({spot.x, spot.z}, 3.0f, road)) continue;
                tree(spot, uniform(4.0f, 7.0f), false);
            }
        }
    }
}

// The unculled list goes in first, then the pieces of each cell whose bounding sphere passes the
// list's visibility test. One test stands for a whole cell, so a visible cell also adds pieces
// that are themselves out of view.
void WorldDressing::draw(DrawList& list) const {
    for (const Piece& p : always_) list.add(p.mesh, p.instance.model, p.instance.colour);
    for (const Cell& cell : cells_) {
        if (cell.pieces.empty() || !list.visible(cell.centre, cell.radius)) continue;
        for (const Piece& p : cell.pieces) list.add(p.mesh, p.instance.model, p.instance.colour);
    }
}

}  // namespace corvel::window
