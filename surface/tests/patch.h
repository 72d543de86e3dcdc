// The bicubic patch that every surface viewer draws, computed here from its
// control heights, and where its texture cells lie on it.
#ifndef SURFACE_TESTS_PATCH_H
#define SURFACE_TESTS_PATCH_H

#include <cmath>

namespace patch {

// z of the control points by row (y = -30, -10, 10, 30) and column
// (x = -30, -10, 10, 30).
constexpr double control_z[4][4] = {
    {-10, 0, 0, -20}, {0, 20, 20, 0}, {0, 20, 20, 0}, {-10, 0, 0, -10}};

inline double bernstein(int i, double u)
{
    const double binomial[4] = {1, 3, 3, 1};
    return binomial[i] * std::pow(u, i) * std::pow(1 - u, 3 - i);
}

// Height of the patch at parameters s (along x) and t (along y).
inline double height(double s, double t)
{
    double sum = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            sum += bernstein(column, s) * bernstein(row, t) * control_z[row][column];
    return sum;
}

struct Point {
    double x, y, z;
};

inline Point at(double s, double t)
{
    return {-30 + 60 * s, -30 + 60 * t, height(s, t)};
}

// The middle of the image cell in row `row` (along t) and column `column`
// (along s), eight cells a side, on the patch.
inline Point cell_centre(int row, int column)
{
    return at((column + 0.5) / 8, (row + 0.5) / 8);
}

// 0, 1, 2: red, green, blue in the checker image; 255, 128, 0 in the
// luminance image.
inline int cell_index(int row, int column)
{
    return (row + column) % 3;
}

} // namespace patch

#endif
