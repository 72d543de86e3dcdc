// The two generated texture images: texels at chosen places, how many of each
// value there are, their symmetry, and that nothing but the cell rule shapes
// them.
#include "textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>

namespace {

// One place in both images, with the checker colour and the luminance expected there.
struct Texel {
    int row, column;
    GLubyte red, green, blue;
    GLubyte luminance;
};

// Places on both sides of cell edges, and the far corner. Cells are 8 texels wide and take their
// value from (row / 8 + column / 8) % 3: (0, 7) is in cell 0 and red, (0, 8) in the next and
// green, (56, 0) gives 7 % 3 = 1 and green, (63, 63) gives 14 % 3 = 2 and blue.
const Texel texels[] = {
    {0, 0, 255, 0, 0, 255},   {0, 7, 255, 0, 0, 255},   {0, 8, 0, 255, 0, 128},
    {0, 16, 0, 0, 255, 0},    {0, 24, 255, 0, 0, 255},  {8, 0, 0, 255, 0, 128},
    {8, 8, 0, 0, 255, 0},     {63, 63, 0, 0, 255, 0},   {56, 0, 0, 255, 0, 128},
    {7, 7, 255, 0, 0, 255},   {7, 8, 0, 255, 0, 128},   {15, 15, 0, 0, 255, 0},
};

TEST(SurfaceImages, TexelsFollowTheirCell)
{
    make_checker_image();
    make_luminance_image();
    for (const Texel &t : texels) {
        SCOPED_TRACE("row " + std::to_string(t.row) + ", column " + std::to_string(t.column));
        EXPECT_EQ(checker_image[t.row][t.column][0], t.red);
        EXPECT_EQ(checker_image[t.row][t.column][1], t.green);
        EXPECT_EQ(checker_image[t.row][t.column][2], t.blue);
        EXPECT_EQ(luminance_image[t.row][t.column], t.luminance);
    }
}

TEST(SurfaceImages, CountsOfEachValueAndNothingElse)
{
    make_checker_image();
    make_luminance_image();
    // Keyed by the whole colour, so one stray texel adds an entry of its own and the comparison of
    // the maps fails.
    std::map<std::tuple<int, int, int>, int> colours;
    std::map<int, int> luminances;
    for (int r = 0; r < texture_size; ++r) {
        for (int c = 0; c < texture_size; ++c) {
            const GLubyte *t = checker_image[r][c];
            ++colours[{t[0], t[1], t[2]}];
            ++luminances[luminance_image[r][c]];
        }
    }
    // Of the 8 x 8 cells, 21 have index 0, 22 index 1 and 21 index 2. Each cell holds 64 texels,
    // hence 1344, 1408 and 1344, together 4096.
    const std::map<std::tuple<int, int, int>, int> expected_colours = {
        {{255, 0, 0}, 1344}, {{0, 255, 0}, 1408}, {{0, 0, 255}, 1344}};
    const std::map<int, int> expected_luminances = {{255, 1344}, {128, 1408}, {0, 1344}};
    EXPECT_EQ(colours, expected_colours);
    EXPECT_EQ(luminances, expected_luminances);
}

TEST(SurfaceImages, SymmetricAboutTheDiagonal)
{
    make_checker_image();
    make_luminance_image();
    for (int r = 0; r < texture_size; ++r) {
        // Only the places below the diagonal are visited, since each is compared with its mirror
        // image above it.
        for (int c = 0; c < r; ++c) {
            ASSERT_EQ(0, std::memcmp(checker_image[r][c], checker_image[c][r], 3))
                << "row " << r << ", column " << c;
            ASSERT_EQ(luminance_image[r][c], luminance_image[c][r])
                << "row " << r << ", column " << c;
        }
    }
}

TEST(SurfaceImages, FillingOverAnyContentGivesTheSameBytes)
{
    make_checker_image();
    make_luminance_image();
    GLubyte checker_first[sizeof checker_image];
    GLubyte luminance_first[sizeof luminance_image];
    std::memcpy(checker_first, checker_image, sizeof checker_image);
    std::memcpy(luminance_first, luminance_image, sizeof luminance_image);

    // 0x5a is 90, which is none of the values 0, 128 and 255, so a byte the second filling leaves
    // out keeps it and differs from the first copy.
    std::memset(checker_image, 0x5a, sizeof checker_image);
    std::memset(luminance_image, 0x5a, sizeof luminance_image);
    make_checker_image();
    make_luminance_image();
    EXPECT_EQ(0, std::memcmp(checker_first, checker_image, sizeof checker_image));
    EXPECT_EQ(0, std::memcmp(luminance_first, luminance_image, sizeof luminance_image));
}

} // namespace
