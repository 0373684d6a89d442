#include "Level.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "AssetGen.h"

namespace AssetGen {

namespace {

// The level is laid out on a grid of square cells; every wall and corridor edge lies on a cell border.
constexpr float kCell = 0.5f;
constexpr float kMinX = -35.0f;
constexpr float kMaxX = 35.0f;
constexpr float kMinZ = -70.0f;
constexpr float kMaxZ = 50.0f;
constexpr float kCliffZ = -34.0f; // solid south of this line rises to kHighWallHeight
constexpr float kFloorMinZ = -35.0f;
constexpr int kFloorColumns = 10; // the ground floor is cut into rectangles of about 7 x 8.5 units
constexpr int kFloorRows = 10;

// Ghost house: open room x -5.5..5.5, z -6..-2 inside walls reaching x -7..7, z -7.5..-2.
constexpr float kHouseInnerHalfWidth = 5.5f;
constexpr float kHouseInnerBackZ = -6.0f;
constexpr float kHouseFrontZ = -2.0f;
constexpr float kHouseOuterHalfWidth = 7.0f;
constexpr float kHouseOuterBackZ = -7.5f;

// Plaza between the corridors of waypoints 3-4 and 5-9-7, around the player's start point: from
// the start the player looks down it at the ghost house door.
constexpr float kPlazaHalfWidth = 5.0f;
constexpr float kPlazaMinZ = 1.5f;
constexpr float kPlazaMaxZ = 10.0f;

// Texture repeat lengths in world units.
constexpr float kFloorTile = 4.0f;
constexpr float kBrickRepeat = 1.5f;
constexpr float kPlainRepeat = 4.0f;

enum class Cell : uint8_t { Solid, Ground, Upper, Ramp, HouseFloor };
enum class SolidKind : uint8_t { LowWall, HighWall, HouseWall };

struct Grid {
    int columns = static_cast<int>(std::lround((kMaxX - kMinX) / kCell));
    int rows = static_cast<int>(std::lround((kMaxZ - kMinZ) / kCell));
    std::vector<Cell> cells = std::vector<Cell>(static_cast<size_t>(columns * rows), Cell::Solid);

    bool inside(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns && row < rows;
    }
    Cell at(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)]; }
    void set(int column, int row, Cell cell) { cells[static_cast<size_t>(row * columns + column)] = cell; }
    float x(int column) const { return kMinX + kCell * static_cast<float>(column); } // left edge
    float z(int row) const { return kMinZ + kCell * static_cast<float>(row); }       // near edge

    // Marks every cell whose centre lies inside the rectangle.
    void fill(float x0, float x1, float z0, float z1, Cell cell) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const float cx = x(column) + 0.5f * kCell;
                const float cz = z(row) + 0.5f * kCell;
                if (cx > x0 && cx < x1 && cz > z0 && cz < z1) {
                    set(column, row, cell);
                }
            }
        }
    }

    SolidKind solidKind(int column, int row) const {
        const float cx = x(column) + 0.5f * kCell;
        const float cz = z(row) + 0.5f * kCell;
        if (std::abs(cx) < kHouseOuterHalfWidth && cz > kHouseOuterBackZ && cz < kHouseFrontZ) {
            return SolidKind::HouseWall;
        }
        return cz < kCliffZ ? SolidKind::HighWall : SolidKind::LowWall;
    }

    // Height up to which the cell is solid (0 for open floor, ramps and anything outside the grid).
    float coverHeight(int column, int row) const {
        if (!inside(column, row)) {
            return 0.0f;
        }
        switch (at(column, row)) {
        case Cell::Solid:
            return solidKind(column, row) == SolidKind::HighWall ? kHighWallHeight : kLowWallHeight;
        case Cell::Upper:
            return kUpperFloorY;
        default:
            return 0.0f;
        }
    }
};

struct CellRect {
    int column0, row0, column1, row1; // half-open
};

// Covers the cells that satisfy `member` with rectangles, scanning rows from -z to +z and growing each
// rectangle first along x, then along z.
template <typename Member>
std::vector<CellRect> mergeCells(const Grid& grid, Member member) {
    std::vector<bool> taken(grid.cells.size(), false);
    auto free = [&](int column, int row) {
        return member(column, row) && !taken[static_cast<size_t>(row * grid.columns + column)];
    };
    std::vector<CellRect> rects;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            if (!free(column, row)) {
                continue;
            }
            int column1 = column + 1;
            while (column1 < grid.columns && free(column1, row)) {
                ++column1;
            }
            int row1 = row + 1;
            while (row1 < grid.rows) {
                bool whole = true;
                for (int c = column; c < column1 && whole; ++c) {
                    whole = free(c, row1);
                }
                if (!whole) {
                    break;
                }
                ++row1;
            }
            for (int r = row; r < row1; ++r) {
                for (int c = column; c < column1; ++c) {
                    taken[static_cast<size_t>(r * grid.columns + c)] = true;
                }
            }
            rects.push_back({column, row, column1, row1});
        }
    }
    return rects;
}

// UV of a point on a vertical face with outward normal `normal`: u runs to the right as seen from outside,
// v upwards from y = 0.
glm::vec2 wallUv(const glm::vec3& point, const glm::vec3& normal, float repeat) {
    const glm::vec3 right = glm::cross(-normal, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::vec2(glm::dot(point, right), point.y) / repeat;
}

glm::vec2 groundUv(const glm::vec3& point, float repeat) {
    return glm::vec2(point.x, -point.z) / repeat;
}

void addWallQuad(Mesh& mesh, const std::array<glm::vec3, 4>& corners, const glm::vec3& normal, float repeat) {
    std::array<glm::vec2, 4> uvs;
    for (int i = 0; i < 4; ++i) {
        uvs[i] = wallUv(corners[i], normal, repeat);
    }
    mesh.addFlatQuad(corners, uvs, normal);
}

void addGroundQuad(Mesh& mesh, const std::array<glm::vec3, 4>& corners, float repeat) {
    std::array<glm::vec2, 4> uvs;
    for (int i = 0; i < 4; ++i) {
        uvs[i] = groundUv(corners[i], repeat);
    }
    mesh.addFlatQuad(corners, uvs, glm::vec3(0.0f, 1.0f, 0.0f));
}

// A block standing on y = 0 over the cells of `rect`, `height` high: its top goes to `top`, its sides to
// `sides`. A side is left out when every cell along it is solid at least as high (it could never be seen).
void addBlock(const Grid& grid, const CellRect& rect, float height, Mesh& top, float topRepeat, Mesh& sides,
              float sideRepeat) {
    const float x0 = grid.x(rect.column0);
    const float x1 = grid.x(rect.column1);
    const float z0 = grid.z(rect.row0);
    const float z1 = grid.z(rect.row1);
    addGroundQuad(top, {{{x0, height, z0}, {x1, height, z0}, {x1, height, z1}, {x0, height, z1}}}, topRepeat);

    auto hiddenAlongRow = [&](int row) {
        for (int column = rect.column0; column < rect.column1; ++column) {
            if (grid.coverHeight(column, row) < height) {
                return false;
            }
        }
        return true;
    };
    auto hiddenAlongColumn = [&](int column) {
        for (int row = rect.row0; row < rect.row1; ++row) {
            if (grid.coverHeight(column, row) < height) {
                return false;
            }
        }
        return true;
    };
    if (!hiddenAlongRow(rect.row0 - 1)) {
        addWallQuad(sides, {{{x0, 0, z0}, {x1, 0, z0}, {x1, height, z0}, {x0, height, z0}}}, {0, 0, -1},
                    sideRepeat);
    }
    if (!hiddenAlongRow(rect.row1)) {
        addWallQuad(sides, {{{x0, 0, z1}, {x1, 0, z1}, {x1, height, z1}, {x0, height, z1}}}, {0, 0, 1},
                    sideRepeat);
    }
    if (!hiddenAlongColumn(rect.column0 - 1)) {
        addWallQuad(sides, {{{x0, 0, z0}, {x0, 0, z1}, {x0, height, z1}, {x0, height, z0}}}, {-1, 0, 0},
                    sideRepeat);
    }
    if (!hiddenAlongColumn(rect.column1)) {
        addWallQuad(sides, {{{x1, 0, z0}, {x1, 0, z1}, {x1, height, z1}, {x1, height, z0}}}, {1, 0, 0},
                    sideRepeat);
    }
}

struct Edge {
    int from;
    int to;
};

// Every corridor once, in the order the waypoint table lists them.
std::vector<Edge> corridors() {
    std::vector<Edge> edges;
    std::set<std::pair<int, int>> seen;
    const auto& points = waypoints();
    for (int from = 0; from < static_cast<int>(points.size()); ++from) {
        for (int to : points[from].neighbours) {
            if (seen.insert({std::min(from, to), std::max(from, to)}).second) {
                edges.push_back({from, to});
            }
        }
    }
    return edges;
}

bool isRamp(const Edge& edge) {
    return waypoints()[edge.from].position.y != waypoints()[edge.to].position.y;
}

void requireAxisAligned(const glm::vec3& a, const glm::vec3& b) {
    if (a.x != b.x && a.z != b.z) {
        fail("level layout: corridors must run along x or z");
    }
}

} // namespace

const std::vector<Waypoint>& waypoints() {
    static const std::vector<Waypoint> table = {
        {{0, 1, -17}, {1, 2, 21}},
        {{9, 1, -17}, {0, 3}},
        {{-9, 1, -17}, {0, 4}},
        {{9, 1, 0}, {1, 4, 5, 6}},
        {{-9, 1, 0}, {2, 3, 7, 8}},
        {{9, 1, 12}, {3, 9}},
        {{17, 1, 0}, {3, 10, 11, 12}},
        {{-9, 1, 12}, {4, 9}},
        {{-17, 1, 0}, {4, 13, 14, 15}},
        {{0, 1, 12}, {5, 7, 16}},
        {{31.5f, 1, 0}, {6, 17, 18}},
        {{17, 1, 32}, {6, 16, 17, 19}},
        {{17, 1, -32}, {6, 18, 20, 21}},
        {{-31.5f, 1, 0}, {8, 22, 23}},
        {{-17, 1, -32}, {21, 22, 24}},
        {{-17, 1, 32}, {8, 16, 23, 25}},
        {{0, 1, 32}, {11, 15}},
        {{31.5f, 1, 32}, {10, 11, 26}},
        {{31.5f, 1, -32}, {10, 12, 27}},
        {{17, 1, 46.5f}, {11, 25, 26}},
        {{17, 8.5f, -54}, {12, 24, 27, 29}},
        {{0, 1, -32}, {0, 12, 14}},
        {{-31.5f, 1, -32}, {13, 14, 30}},
        {{-31.5f, 1, 32}, {13, 15, 31}},
        {{-17, 8.5f, -54}, {14, 20, 30, 32}},
        {{-17, 1, 46.5f}, {15, 19, 31}},
        {{31.5f, 1, 46.5f}, {17, 19}},
        {{31.5f, 8.5f, -54}, {18, 20, 33}},
        {{-31.5f, 8.5f, -66}, {30, 32}},
        {{17, 8.5f, -66}, {20, 32, 33}},
        {{-31.5f, 8.5f, -54}, {22, 24, 28}},
        {{-31.5f, 1, 46.5f}, {23, 25}},
        {{-17, 8.5f, -66}, {24, 28, 29}},
        {{31.5f, 8.5f, -66}, {27, 29}},
    };
    return table;
}

const std::vector<glm::vec3>& ghostSpawnPoints() {
    static const std::vector<glm::vec3> spawns = {
        {-4, 1, -2}, {-2, 1, -2}, {0, 1, -2}, {2, 1, -2}, {4, 1, -2}};
    return spawns;
}

std::vector<LevelPart> buildLevel() {
    const auto& points = waypoints();
    const float w = kCorridorHalfWidth;
    Grid grid;

    std::vector<Edge> ramps;
    for (const Edge& edge : corridors()) {
        const glm::vec3 a = points[edge.from].position;
        const glm::vec3 b = points[edge.to].position;
        requireAxisAligned(a, b);
        if (isRamp(edge)) {
            ramps.push_back(edge);
            continue;
        }
        const Cell cell = a.y - 1.0f == kGroundFloorY ? Cell::Ground : Cell::Upper;
        grid.fill(std::min(a.x, b.x) - w, std::max(a.x, b.x) + w, std::min(a.z, b.z) - w,
                  std::max(a.z, b.z) + w, cell);
    }
    // A ramp's slot runs from the edge of the lower crossing to the centre of the upper one (the half of the
    // upper crossing it climbs into is cut out of the upper floor); the lower crossing keeps its floor.
    for (const Edge& edge : ramps) {
        glm::vec3 low = points[edge.from].position;
        glm::vec3 high = points[edge.to].position;
        if (low.y > high.y) {
            std::swap(low, high);
        }
        const glm::vec3 along = glm::normalize(glm::vec3(high.x - low.x, 0.0f, high.z - low.z));
        const glm::vec3 lateral = glm::cross(along, glm::vec3(0, 1, 0));
        const glm::vec3 corner0 = low + along * w - lateral * w;
        const glm::vec3 corner1 = high + lateral * w;
        grid.fill(std::min(corner0.x, corner1.x), std::max(corner0.x, corner1.x),
                  std::min(corner0.z, corner1.z), std::max(corner0.z, corner1.z), Cell::Ramp);
    }
    grid.fill(-kPlazaHalfWidth, kPlazaHalfWidth, kPlazaMinZ, kPlazaMaxZ, Cell::Ground);
    grid.fill(-kHouseInnerHalfWidth, kHouseInnerHalfWidth, kHouseInnerBackZ, kHouseFrontZ, Cell::HouseFloor);

    Mesh floor, walls, wallTops, upperFloor, rampMesh, house;

    // Ground floor: a grid of rectangles under the whole ground level (sharing all their corners, so no
    // cracks), leaving out the house, which has a floor of its own.
    {
        std::vector<float> xs;
        std::vector<float> zs;
        for (int i = 0; i <= kFloorColumns; ++i) {
            xs.push_back(kMinX + (kMaxX - kMinX) * static_cast<float>(i) / kFloorColumns);
        }
        for (int i = 0; i <= kFloorRows; ++i) {
            zs.push_back(kFloorMinZ + (kMaxZ - kFloorMinZ) * static_cast<float>(i) / kFloorRows);
        }
        xs.insert(xs.end(), {-kHouseInnerHalfWidth, kHouseInnerHalfWidth});
        zs.insert(zs.end(), {kHouseInnerBackZ, kHouseFrontZ});
        for (std::vector<float>* lines : {&xs, &zs}) {
            std::sort(lines->begin(), lines->end());
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        }
        for (size_t j = 0; j + 1 < zs.size(); ++j) {
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                const float x0 = xs[i], x1 = xs[i + 1], z0 = zs[j], z1 = zs[j + 1];
                const bool inHouse = x0 >= -kHouseInnerHalfWidth && x1 <= kHouseInnerHalfWidth &&
                                     z0 >= kHouseInnerBackZ && z1 <= kHouseFrontZ;
                addGroundQuad(inHouse ? house : floor, {{{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}}},
                              inHouse ? kPlainRepeat : kFloorTile);
            }
        }
    }

    for (const CellRect& rect : mergeCells(grid, [&](int c, int r) {
             return grid.at(c, r) == Cell::Solid && grid.solidKind(c, r) == SolidKind::LowWall;
         })) {
        addBlock(grid, rect, kLowWallHeight, wallTops, kPlainRepeat, walls, kBrickRepeat);
    }
    for (const CellRect& rect : mergeCells(grid, [&](int c, int r) {
             return grid.at(c, r) == Cell::Solid && grid.solidKind(c, r) == SolidKind::HighWall;
         })) {
        addBlock(grid, rect, kHighWallHeight, wallTops, kPlainRepeat, walls, kBrickRepeat);
    }
    for (const CellRect& rect : mergeCells(grid, [&](int c, int r) {
             return grid.at(c, r) == Cell::Solid && grid.solidKind(c, r) == SolidKind::HouseWall;
         })) {
        addBlock(grid, rect, kLowWallHeight, house, kPlainRepeat, house, kPlainRepeat);
    }
    for (const CellRect& rect :
         mergeCells(grid, [&](int c, int r) { return grid.at(c, r) == Cell::Upper; })) {
        addBlock(grid, rect, kUpperFloorY, upperFloor, kFloorTile, upperFloor, kFloorTile);
    }

    // Door lintel across the house front, above the ghosts' heads.
    {
        const float x0 = -kHouseInnerHalfWidth;
        const float x1 = kHouseInnerHalfWidth;
        const float y0 = 2.3f;
        const float y1 = kLowWallHeight;
        const float z0 = kHouseFrontZ - 0.6f;
        const float z1 = kHouseFrontZ;
        addWallQuad(house, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 0, 1},
                    kPlainRepeat);
        addWallQuad(house, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}}, {0, 0, -1},
                    kPlainRepeat);
        addGroundQuad(house, {{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}}, kPlainRepeat);
        const std::array<glm::vec3, 4> bottom{{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}};
        house.addFlatQuad(bottom, {glm::vec2(0), glm::vec2(0), glm::vec2(0), glm::vec2(0)}, {0, -1, 0});
    }

    // Ramps: the surface runs 1 unit below the line between the two waypoints; where it rises out of the
    // lower crossing its open sides are closed by small triangles (further up the slot walls hide them).
    for (const Edge& edge : ramps) {
        glm::vec3 low = points[edge.from].position - glm::vec3(0, 1, 0);
        glm::vec3 high = points[edge.to].position - glm::vec3(0, 1, 0);
        if (low.y > high.y) {
            std::swap(low, high);
        }
        const glm::vec3 flat = glm::vec3(high.x - low.x, 0.0f, high.z - low.z);
        const float run = glm::length(flat);
        const glm::vec3 along = flat / run;
        const glm::vec3 lateral = glm::cross(along, glm::vec3(0, 1, 0));
        const glm::vec3 l0 = low - lateral * w;
        const glm::vec3 l1 = low + lateral * w;
        const glm::vec3 h0 = high - lateral * w;
        const glm::vec3 h1 = high + lateral * w;
        const float slope = glm::length(high - low);
        const glm::vec3 up = glm::normalize(glm::cross(lateral, high - low));
        rampMesh.addFlatQuad({l0, l1, h1, h0}, // u across, v up the slope
                             {glm::vec2(0, 0), glm::vec2(2 * w, 0) / kPlainRepeat,
                              glm::vec2(2 * w, slope) / kPlainRepeat, glm::vec2(0, slope) / kPlainRepeat},
                             up.y > 0 ? up : -up);
        const float riseAtCrossingEdge = (high.y - low.y) * w / run;
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 base = low + lateral * (side * w);
            const glm::vec3 end = base + along * w;
            const glm::vec3 top = end + glm::vec3(0, riseAtCrossingEdge, 0);
            const glm::vec3 normal = lateral * side;
            rampMesh.addFlatTriangle({base, end, top},
                                     {wallUv(base, normal, kPlainRepeat), wallUv(end, normal, kPlainRepeat),
                                      wallUv(top, normal, kPlainRepeat)},
                                     normal);
        }
    }

    std::vector<LevelPart> parts;
    parts.push_back({"LevelFloor", "MazeFloor", std::move(floor)});
    parts.push_back({"LevelWalls", "MazeWall", std::move(walls)});
    parts.push_back({"LevelWallTops", "MazeWallTop", std::move(wallTops)});
    parts.push_back({"LevelUpperFloor", "MazeUpperFloor", std::move(upperFloor)});
    parts.push_back({"LevelRamps", "MazeRamp", std::move(rampMesh)});
    parts.push_back({"LevelHouse", "GhostHouse", std::move(house)});
    return parts;
}

} // namespace AssetGen
