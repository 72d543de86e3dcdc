// What the surface viewers' pictures must show at points projected here: the
// lit patch and the light marker, the hole, the texture cells under each
// texture mode, the mesh's corners, and the floor and wall.
#ifndef SURFACE_TESTS_PICTURES_H
#define SURFACE_TESTS_PICTURES_H

#include "harness/harness.h"
#include "patch.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace pictures {

using harness::Rgb;

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};
const Rgb pure[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

inline Rgb at(const harness::Image &image, scene::Spot spot)
{
    if (spot.x < 0 || spot.y < 0 || spot.x >= image.width || spot.y >= image.height)
        throw std::out_of_range("probe outside the picture");
    return image.at(spot.x, spot.y);
}

inline std::string describe(scene::Spot spot, Rgb colour)
{
    return "pixel (" + std::to_string(spot.x) + ", " + std::to_string(spot.y) + ") is " +
           harness::to_string(colour);
}

// The front of the lit patch: the cyan material under grey lights, green
// and blue equal and well above red.
inline bool lit_front(Rgb c)
{
    return c.g > c.r + 20 && std::abs(c.g - c.b) <= 2;
}

// The background, or the back of the patch seen through the hole, lit by
// hardly more than the ambient light: dark and all but grey.
inline bool dark_grey(Rgb c)
{
    return c.r < 60 && c.g < 60 && c.b < 60 && std::abs(c.g - c.r) <= 3 &&
           std::abs(c.b - c.r) <= 3;
}

// Points on the patch (parameters s, t) that the camera sees from the start
// and after a few turns, away from the rim and the hole.
struct Parameter {
    double s, t;
};
const Parameter lit_probes[] = {{0.95, 0.5}, {0.65, 0.9}, {0.55, 0.15}, {0.85, 0.85},
                                {0.85, 0.15}, {0.35, 0.5}};

inline void expect_marker(const harness::Image &image, const scene::Angles &angles,
                          scene::Size size = {})
{
    const scene::Spot spot = scene::marker(angles, size);
    const Rgb c = at(image, spot);
    EXPECT_EQ(c, white) << "light marker: " << describe(spot, c);
}

inline void expect_lit_patch(const harness::Image &image, const scene::Angles &angles,
                             scene::Size size = {})
{
    for (const Parameter &p : lit_probes) {
        const patch::Point point = patch::at(p.s, p.t);
        const scene::Spot spot = scene::project(angles, point.x, point.y, point.z, size);
        const Rgb c = at(image, spot);
        EXPECT_TRUE(lit_front(c)) << "patch at (s, t) = (" << p.s << ", " << p.t
                                  << "): " << describe(spot, c);
    }
}

// Image cells (row along t, column along s). The corner cells are seen from
// the start; the near cells, on the side of the patch towards the camera,
// also after turns of 15 or 30 degrees about z or y. None lies in the hole.
struct Cell {
    int row, column;
};
const std::vector<Cell> corner_cells = {{0, 0}, {0, 7}, {7, 0}, {7, 7}};
const std::vector<Cell> near_cells = {{0, 4}, {0, 7}, {1, 5}, {1, 6}, {2, 6}, {5, 7},
                                      {6, 4}, {6, 6}, {7, 5}, {7, 7}};

// Calls check(cell index, colour, description) for every cell of the list.
template <typename Check>
void for_each_cell(const harness::Image &image, const scene::Angles &angles,
                   const std::vector<Cell> &cells, Check check)
{
    for (const Cell &cell : cells) {
        const patch::Point point = patch::cell_centre(cell.row, cell.column);
        const scene::Spot spot = scene::project(angles, point.x, point.y, point.z);
        const Rgb c = at(image, spot);
        check(patch::cell_index(cell.row, cell.column), c,
              "cell (" + std::to_string(cell.row) + ", " + std::to_string(cell.column) +
                  "): " + describe(spot, c));
    }
}

// Decal: every cell shows its texel's colour exactly.
inline void expect_decal_cells(const harness::Image &image, const scene::Angles &angles,
                               const std::vector<Cell> &cells)
{
    for_each_cell(image, angles, cells, [](int k, Rgb c, const std::string &what) {
        EXPECT_EQ(c, pure[k]) << what;
    });
}

// Every pixel is the background or one of the three texel colours: nothing
// is shaded.
inline void expect_only_texel_colours(const harness::Image &image)
{
    int others = 0;
    for (const Rgb &c : image.pixels)
        if (c != black && c != pure[0] && c != pure[1] && c != pure[2])
            ++others;
    EXPECT_EQ(others, 0) << "pixels of other colours";
}

// Non-black pixels outside small squares about the given spots.
inline std::vector<bool> covered(const harness::Image &image,
                                 const std::vector<scene::Spot> &excluded = {})
{
    std::vector<bool> mask(image.pixels.size());
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool near_excluded = std::any_of(excluded.begin(), excluded.end(), [&](auto s) {
                return std::abs(s.x - x) <= 4 && std::abs(s.y - y) <= 4;
            });
            mask[static_cast<size_t>(y) * image.width + x] =
                !near_excluded && image.at(x, y) != black;
        }
    }
    return mask;
}

// Ezmorrin's floor: s = x / 15 and t = y / 15 run from 0 to 2, so the image
// lies there 2 x 2 times; cell (row, column) of the copy (tile_x, tile_y).
inline patch::Point floor_cell_centre(int tile_x, int tile_y, int row, int column)
{
    return {15.0 * tile_x + (column + 0.5) * 15.0 / 8, 15.0 * tile_y + (row + 0.5) * 15.0 / 8,
            0.0};
}

// Ezmorrin's wall in x = 0: s = y / 30; t runs from the bottom edge
// (z = 5 + y / 3) to the level middle row (z = 20) and on to the top edge
// (z = 35 - y / 3), the image once over it.
inline patch::Point wall_cell_centre(int row, int column)
{
    const double y = (column + 0.5) * 30.0 / 8;
    const double t = (row + 0.5) / 8;
    const double bottom = 5 + y / 3, top = 35 - y / 3;
    const double z = t < 0.5 ? bottom + (20 - bottom) * t / 0.5 : 20 + (top - 20) * (t - 0.5) / 0.5;
    return {0.0, y, z};
}

// Cells of all four copies on the floor, those of the second copies where
// clamped coordinates would show the edge column's colour instead, and
// cells over the whole wall.
struct FloorCell {
    int tile_x, tile_y, row, column;
};
const std::vector<FloorCell> floor_cells = {
    {0, 0, 2, 3}, {0, 0, 5, 6}, {1, 0, 2, 0}, {1, 0, 6, 4}, {0, 1, 0, 2},
    {0, 1, 4, 5}, {1, 1, 3, 1}, {1, 1, 5, 3}, {1, 1, 0, 0}, {0, 0, 7, 7}};
const std::vector<Cell> wall_cells = {{0, 0}, {1, 3}, {2, 6}, {3, 1}, {4, 4},
                                      {5, 7}, {6, 2}, {7, 0}, {7, 5}, {3, 7}};

inline void expect_floor_and_wall(const harness::Image &image, const scene::Angles &angles)
{
    for (const FloorCell &f : floor_cells) {
        const patch::Point p = floor_cell_centre(f.tile_x, f.tile_y, f.row, f.column);
        const scene::Spot spot = scene::project(angles, p.x, p.y, p.z);
        const Rgb c = at(image, spot);
        EXPECT_EQ(c, pure[patch::cell_index(f.row, f.column)])
            << "floor copy (" << f.tile_x << ", " << f.tile_y << "), cell (" << f.row << ", "
            << f.column << "): " << describe(spot, c);
    }
    for (const Cell &w : wall_cells) {
        const patch::Point p = wall_cell_centre(w.row, w.column);
        const scene::Spot spot = scene::project(angles, p.x, p.y, p.z);
        const Rgb c = at(image, spot);
        EXPECT_EQ(c, pure[patch::cell_index(w.row, w.column)])
            << "wall cell (" << w.row << ", " << w.column << "): " << describe(spot, c);
    }
}

} // namespace pictures

#endif
