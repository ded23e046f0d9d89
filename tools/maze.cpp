// The maze generator (the map rules and the map's text form: map_rules.cpp).
//
// Layout: maze nodes sit on the cells whose column and row are both odd;
// walls between nodes on the others.  The generator carves, in order: a
// start room at the top left and a gallery running east from it along row
// 1; two more straight galleries; rooms of odd size at odd positions, each
// kept at least one wall away from everything open; then winding corridors
// (a depth-first walk that prefers to go straight on) through all the solid
// space left.  Single wall cells between two different open regions join
// them, spanning-tree first (so everything is reachable), plus a few more
// for loops.  Big rooms get pillars on odd offsets, which never cut a room
// apart.  Last, every wall cell takes a picture: the style of a room it
// borders, else that of the district (nearest of six random centres) it
// lies in, with a few accents; the wall at the end of a dead end becomes a
// door; any picture still unused replaces a common one on some visible wall.

#include "tools/maze.h"

#include <algorithm>
#include <stdexcept>

#include "tools/art.h"
#include "tools/noise.h"

namespace dataset {
namespace {

constexpr int kOpen = 0;
constexpr uint8_t kSolid = 0xFF;   // a wall not yet given a picture

struct Accent {
    Wall wall;
    double chance;
};

struct Style {
    Wall base;
    Accent accents[3];
    Wall pillar;
};

// Corridor districts.
constexpr Style kDistricts[] = {
    {kWallBrick, {{kWallBanner, 0.05}, {kWallWindow, 0.02}, {kWallBrick, 0.0}}, kWallBrick},
    {kWallStone, {{kWallBanner, 0.05}, {kWallGrate, 0.04}, {kWallStone, 0.0}}, kWallStone},
    {kWallCobbles, {{kWallRock, 0.08}, {kWallCobbles, 0.0}, {kWallCobbles, 0.0}}, kWallCobbles},
    {kWallSandstone, {{kWallWindow, 0.03}, {kWallBanner, 0.03}, {kWallSandstone, 0.0}}, kWallSandstone},
    {kWallRock, {{kWallCobbles, 0.06}, {kWallRock, 0.0}, {kWallRock, 0.0}}, kWallRock},
    {kWallMetal, {{kWallPipes, 0.12}, {kWallGrate, 0.06}, {kWallHazard, 0.05}}, kWallMetal},
};
constexpr int kDistrictCount = 6;

// Rooms.
constexpr Style kRoomStyles[] = {
    {kWallBooks, {{kWallPlanks, 0.15}, {kWallBooks, 0.0}, {kWallBooks, 0.0}}, kWallPlanks},     // library
    {kWallTiles, {{kWallPipes, 0.06}, {kWallTiles, 0.0}, {kWallTiles, 0.0}}, kWallTiles},                   // baths
    {kWallMarble, {{kWallWindow, 0.12}, {kWallBanner, 0.08}, {kWallMarble, 0.0}}, kWallMarble},             // hall
    {kWallPlanks, {{kWallBooks, 0.08}, {kWallWindow, 0.05}, {kWallPlanks, 0.0}}, kWallPlanks},          // cabin
    {kWallStone, {{kWallWindow, 0.20}, {kWallBanner, 0.10}, {kWallStone, 0.0}}, kWallMarble},   // chapel
    {kWallMetal, {{kWallPipes, 0.20}, {kWallHazard, 0.10}, {kWallGrate, 0.08}}, kWallPipes},         // boiler room
};
constexpr int kRoomStyleCount = 6;
constexpr int kChapel = 4;

struct Rect {
    int x0, y0, x1, y1;   // inclusive
};

struct Room {
    Rect rect;
    int style;
};

class Builder {
public:
    explicit Builder(uint32_t seed) : rng_(0x6D617A65ull * 0x100000000ull + seed) {
        cells_.fill(kSolid);
        region_.fill(-1);
        room_.fill(-1);
    }

    WorldMap Build();

private:
    static int Index(int c, int r) { return kMapSide * r + c; }
    bool Open(int c, int r) const { return cells_[Index(c, r)] == kOpen; }

    int NewRegion() {
        parent_.push_back(static_cast<int>(parent_.size()));
        return parent_.back();
    }
    int Find(int a) {
        while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
        return a;
    }
    void Union(int a, int b) { parent_[Find(a)] = Find(b); }

    // Opens a cell for region `reg`, merging with a region already there.
    void Carve(int c, int r, int reg) {
        const int i = Index(c, r);
        if (region_[i] >= 0) Union(region_[i], reg);
        else region_[i] = reg;
        cells_[i] = kOpen;
    }
    void CarveRect(const Rect& rc, int reg) {
        for (int r = rc.y0; r <= rc.y1; ++r)
            for (int c = rc.x0; c <= rc.x1; ++c) Carve(c, r, reg);
    }
    bool AllSolid(const Rect& rc) const {
        for (int r = rc.y0; r <= rc.y1; ++r)
            for (int c = rc.x0; c <= rc.x1; ++c)
                if (c < 0 || r < 0 || c >= kMapSide || r >= kMapSide || cells_[Index(c, r)] != kSolid)
                    return false;
        return true;
    }
    int OddIn(int lo, int hi) {   // an odd number within lo..hi (lo odd)
        return lo + 2 * rng_.Range(0, (hi - lo) / 2);
    }

    void PlaceStart();
    void PlaceGalleries();
    void PlaceRooms();
    void GrowCorridors();
    void JoinRegions();
    void RaisePillars();
    void PaintWalls();
    Wall Pick(const Style& style);

    Rng rng_;
    std::array<uint8_t, kMapCellCount> cells_;
    std::array<int, kMapCellCount> region_;
    std::array<int, kMapCellCount> room_;
    std::vector<int> parent_;
    std::vector<Room> rooms_;
};

void Builder::PlaceStart() {
    // The start room holds (1, 1) in its top left corner; a gallery leaves
    // its east wall along row 1, so the first view looks a long way.
    const int w = 7 + 2 * rng_.Range(0, 2), h = 5 + 2 * rng_.Range(0, 1);
    const Rect rc{1, 1, w, h};
    const int reg = NewRegion();
    CarveRect(rc, reg);
    rooms_.push_back({rc, kChapel});
    const int end = OddIn(w + 22, 49);
    CarveRect({w + 1, 1, end, 1}, reg);
}

void Builder::PlaceGalleries() {
    for (int g = 0; g < 2; ++g) {
        const int reg = NewRegion();
        const int line = OddIn(13, 51);
        const int start = OddIn(1, 21);
        const int end = std::min(61, start + 2 * rng_.Range(14, 24));
        if (g == 0) CarveRect({start, line, end, line}, reg);   // east-west
        else CarveRect({line, start, line, end}, reg);          // north-south
    }
}

void Builder::PlaceRooms() {
    const int target = 13 + rng_.Range(0, 4);
    for (int attempt = 0; attempt < 600 && static_cast<int>(rooms_.size()) < target; ++attempt) {
        int w, h;
        const int shape = rng_.Range(0, 9);
        if (shape == 0) {          // a long hall
            w = 3;
            h = 13 + 2 * rng_.Range(0, 4);
        } else if (shape == 1) {
            w = 13 + 2 * rng_.Range(0, 4);
            h = 3;
        } else {
            w = 5 + 2 * rng_.Range(0, 4);
            h = 5 + 2 * rng_.Range(0, 3);
        }
        if (w > 61 || h > 61) continue;
        const int x0 = OddIn(1, 61 - (w - 1)), y0 = OddIn(1, 61 - (h - 1));
        const Rect rc{x0, y0, x0 + w - 1, y0 + h - 1};
        if (!AllSolid({rc.x0 - 1, rc.y0 - 1, rc.x1 + 1, rc.y1 + 1})) continue;
        CarveRect(rc, NewRegion());
        rooms_.push_back({rc, rng_.Range(0, kRoomStyleCount - 1)});
    }
    for (size_t k = 0; k < rooms_.size(); ++k) {
        const Rect& rc = rooms_[k].rect;
        for (int r = rc.y0; r <= rc.y1; ++r)
            for (int c = rc.x0; c <= rc.x1; ++c) room_[Index(c, r)] = static_cast<int>(k);
    }
}

void Builder::GrowCorridors() {
    static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
    for (int sr = 1; sr < kMapSide - 1; sr += 2)
        for (int sc = 1; sc < kMapSide - 1; sc += 2) {
            if (cells_[Index(sc, sr)] != kSolid) continue;
            const int reg = NewRegion();
            std::vector<std::pair<int, int>> stack{{sc, sr}};
            Carve(sc, sr, reg);
            int lastDir = -1;
            while (!stack.empty()) {
                const auto [c, r] = stack.back();
                int choices[4], n = 0;
                bool straight = false;
                for (int d = 0; d < 4; ++d) {
                    const int nc = c + 2 * kDx[d], nr = r + 2 * kDy[d];
                    if (nc < 1 || nr < 1 || nc > kMapSide - 3 || nr > kMapSide - 3) continue;
                    if (cells_[Index(nc, nr)] != kSolid) continue;
                    choices[n++] = d;
                    straight = straight || d == lastDir;
                }
                if (n == 0) {
                    stack.pop_back();
                    lastDir = -1;
                    continue;
                }
                const int d = (straight && rng_.Chance(0.7)) ? lastDir : choices[rng_.Range(0, n - 1)];
                Carve(c + kDx[d], r + kDy[d], reg);
                Carve(c + 2 * kDx[d], r + 2 * kDy[d], reg);
                stack.push_back({c + 2 * kDx[d], r + 2 * kDy[d]});
                lastDir = d;
            }
        }
}

void Builder::JoinRegions() {
    struct Connector {
        int c, r, a, b;
    };
    std::vector<Connector> connectors;
    for (int r = 1; r < kMapSide - 1; ++r)
        for (int c = 1; c < kMapSide - 1; ++c) {
            if (cells_[Index(c, r)] != kSolid) continue;
            if (Open(c - 1, r) && Open(c + 1, r))
                connectors.push_back({c, r, region_[Index(c - 1, r)], region_[Index(c + 1, r)]});
            else if (Open(c, r - 1) && Open(c, r + 1))
                connectors.push_back({c, r, region_[Index(c, r - 1)], region_[Index(c, r + 1)]});
        }
    for (size_t i = connectors.size(); i > 1; --i)
        std::swap(connectors[i - 1], connectors[static_cast<size_t>(rng_.Range(0, static_cast<int>(i) - 1))]);
    std::vector<Connector> spare;
    for (const Connector& k : connectors) {
        if (Find(k.a) != Find(k.b)) {
            Carve(k.c, k.r, k.a);
            Union(k.a, k.b);
        } else {
            spare.push_back(k);
        }
    }
    // Loops: a few more openings, none beside one already made.
    for (const Connector& k : spare) {
        const bool roomSide = room_[Index(k.c - 1, k.r)] >= 0 || room_[Index(k.c + 1, k.r)] >= 0 ||
                              room_[Index(k.c, k.r - 1)] >= 0 || room_[Index(k.c, k.r + 1)] >= 0;
        if (!rng_.Chance(roomSide ? 0.10 : 0.06)) continue;
        // Still a plain wall between exactly two open cells (nothing opened
        // beside it since), so no gap grows two cells wide.
        int open = 0;
        for (int d = 0; d < 4; ++d) open += Open(k.c + (d == 0) - (d == 1), k.r + (d == 2) - (d == 3));
        const bool crowded = open != 2;
        if (!crowded) Carve(k.c, k.r, k.a);
    }
}

void Builder::RaisePillars() {
    for (size_t k = 1; k < rooms_.size(); ++k) {
        const Rect& rc = rooms_[k].rect;
        const int w = rc.x1 - rc.x0 + 1, h = rc.y1 - rc.y0 + 1;
        if (w < 7 || h < 7 || !rng_.Chance(0.6)) continue;
        // A colonnade one cell in from the walls, or a forest of columns in
        // the biggest halls; always on odd offsets from the room's corner.
        const bool forest = w >= 9 && h >= 9 && rng_.Chance(0.4);
        for (int oy = 1; oy <= h - 2; oy += 2)
            for (int ox = 1; ox <= w - 2; ox += 2) {
                const bool ring = ox == 1 || oy == 1 || ox == w - 2 || oy == h - 2;
                if (!forest && !ring) continue;
                cells_[Index(rc.x0 + ox, rc.y0 + oy)] = static_cast<uint8_t>(kRoomStyles[rooms_[k].style].pillar);
            }
    }
}

Wall Builder::Pick(const Style& style) {
    for (const Accent& a : style.accents)
        if (a.chance > 0.0 && rng_.Chance(a.chance)) return a.wall;
    return style.base;
}

void Builder::PaintWalls() {
    // Districts: nearest of six centres, each with its own style.
    int order[kDistrictCount];
    for (int i = 0; i < kDistrictCount; ++i) order[i] = i;
    for (int i = kDistrictCount; i > 1; --i) std::swap(order[i - 1], order[rng_.Range(0, i - 1)]);
    int cx[kDistrictCount], cy[kDistrictCount];
    for (int i = 0; i < kDistrictCount; ++i) {
        cx[i] = rng_.Range(4, 59);
        cy[i] = rng_.Range(4, 59);
    }
    auto district = [&](int c, int r) {
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < kDistrictCount; ++i) {
            const int d = (c - cx[i]) * (c - cx[i]) + (r - cy[i]) * (r - cy[i]);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return order[best];
    };
    static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
    for (int r = 0; r < kMapSide; ++r)
        for (int c = 0; c < kMapSide; ++c) {
            if (cells_[Index(c, r)] != kSolid) continue;
            int roomNext = -1;
            bool visible = false;
            for (int d = 0; d < 4; ++d) {
                const int nc = c + kDx[d], nr = r + kDy[d];
                if (nc < 0 || nr < 0 || nc >= kMapSide || nr >= kMapSide || !Open(nc, nr)) continue;
                visible = true;
                if (room_[Index(nc, nr)] >= 0 && roomNext < 0) roomNext = room_[Index(nc, nr)];
            }
            const Style& style = roomNext >= 0 ? kRoomStyles[rooms_[static_cast<size_t>(roomNext)].style]
                                               : kDistricts[district(c, r)];
            cells_[Index(c, r)] = static_cast<uint8_t>(visible ? Pick(style) : style.base);
        }
    // Dead ends: the wall straight ahead of the way in is a door.
    for (int r = 1; r < kMapSide - 1; ++r)
        for (int c = 1; c < kMapSide - 1; ++c) {
            if (!Open(c, r) || room_[Index(c, r)] >= 0) continue;
            int n = 0, way = 0;
            for (int d = 0; d < 4; ++d)
                if (Open(c + kDx[d], r + kDy[d])) {
                    ++n;
                    way = d;
                }
            if (n != 1) continue;
            cells_[Index(c - kDx[way], r - kDy[way])] = static_cast<uint8_t>(kWallDoor);
        }
    // Every picture in sight somewhere: put a missing one on a visible wall
    // whose picture is common enough to spare.
    for (int want = 1; want <= kWallPictures; ++want) {
        int counts[kWallPictures + 1] = {};
        std::vector<int> visible;
        for (int r = 0; r < kMapSide; ++r)
            for (int c = 0; c < kMapSide; ++c) {
                const uint8_t v = cells_[Index(c, r)];
                if (v == kOpen) continue;
                bool seen = false;
                for (int d = 0; d < 4; ++d) {
                    const int nc = c + kDx[d], nr = r + kDy[d];
                    seen = seen || (nc >= 0 && nr >= 0 && nc < kMapSide && nr < kMapSide && Open(nc, nr));
                }
                if (!seen) continue;
                ++counts[v];
                visible.push_back(Index(c, r));
            }
        if (counts[want] > 0) continue;
        for (int tries = 0; tries < 10000; ++tries) {
            const int i = visible[static_cast<size_t>(rng_.Range(0, static_cast<int>(visible.size()) - 1))];
            if (counts[cells_[i]] >= 8 && cells_[i] != kWallDoor) {
                cells_[i] = static_cast<uint8_t>(want);
                break;
            }
        }
    }
}

WorldMap Builder::Build() {
    PlaceStart();
    PlaceGalleries();
    PlaceRooms();
    GrowCorridors();
    JoinRegions();
    RaisePillars();
    PaintWalls();
    WorldMap map;
    map.cells = cells_;
    return map;
}

} // namespace

WorldMap GenerateMaze(uint32_t seed) {
    WorldMap map = Builder(seed).Build();
    const std::vector<std::string> problems = CheckMap(map);
    if (!problems.empty())
        throw std::logic_error("maze for seed " + std::to_string(seed) + " breaks a rule: " + problems[0]);
    return map;
}

} // namespace dataset
