/*
 * Checks the ice grid from two sides: what build_ice_grid writes into the shared ice_cells array,
 * and what circle_hits_ice makes of it. The fixture supplies the globals both depend on, namely a
 * screen, a block picture, a fake clock and a cleared grid, and these must be in place before a
 * level is built. Layout tests build a level and read the cells back, while hit tests either build
 * one or write a single cell by hand. Throughout, a cell whose placed_at is 0 counts as empty, so
 * the clock must not stand at 0 when a level is built.
 */
#include "world/ice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "presentation/video.h"
#include "support.h"

namespace {
// A 640x480 screen and a 32x32 block picture, a clock standing at 5000 ms
// and an empty grid.
class IceTest : public ::testing::Test {
  protected:
    void SetUp() override { use_sizes(640, 480, 32, 32); }
    void TearDown() override {
        // The picture is a global that outlives the fixture, so the pointer is cleared after
        // freeing; otherwise the next test's use_sizes would free the same surface again.
        if (ice_image != nullptr) SDL_FreeSurface(ice_image);
        ice_image = nullptr;
        free_test_screen();
        restore_platform();
    }
    // May be called again inside a test to replace the sizes SetUp chose. It also clears the grid,
    // so build or place blocks after it, not before.
    void use_sizes(int screen_w, int screen_h, int block_w, int block_h) {
        ASSERT_NE(make_test_screen(screen_w, screen_h), nullptr);
        if (ice_image != nullptr) SDL_FreeSurface(ice_image);
        ice_image =
            SDL_CreateRGBSurface(SDL_SWSURFACE, block_w, block_h, 16, 0xF800, 0x07E0, 0x001F, 0);
        ASSERT_NE(ice_image, nullptr);
        use_fake_clock(5000);
        memset(ice_cells, 0, sizeof ice_cells);
    }
    // A present block at grid row r, column c, for 32x32 blocks on a 480-high screen.
    static void put_block(int r, int c, Uint32 stamp = 5000) {
        // Rows count upwards from the bottom of the screen while y grows downwards: row 0 is
        // centred at y 464, row 1 at 432. Row and column are not range-checked, and the numbers
        // fit only the sizes set by SetUp.
        ice_cells[r * ice_columns + c] = IceCell{c * 32 + 16, 480 - r * 32 - 16, stamp};
    }
};

// The grid drawn the way the player sees it, rows 9 down to 0, X for ice.
using Picture = std::array<const char *, 10>;
struct LayoutCase {
    int fish;
    Picture rows;
};
// Every picture ends in a full bottom row, and only the one for 4 fish reaches rows 8 and 9. The
// one for 12 fish is the only one that is not its own mirror image, so it alone would reveal
// swapped left and right.
const LayoutCase layout_cases[] = {
    {2,
     {"....................", "....................", "X..................X",
      "X..................X", "X..................X", "X........XX........X",
      "X........XX........X", "X..................X", "X..................X",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {4,
     {"........XXXX........", "........XXXX........", "X.......XXXX.......X",
      "X........XX........X", "X..................X", "X..................X",
      "X..................X", "X..................X", "XXX..............XXX",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {6,
     {"....................", "....................", "X..................X",
      "X..................X", "....................", ".........XX.........",
      "....................", "X..................X", "X..................X",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {8,
     {"....................", "....................", "X..................X",
      "X..................X", "X..................X", "X........XX........X",
      "X.......XXXX.......X", "X.......XXXX.......X", "X.......XXXX.......X",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {10,
     {"....................", "....................", "X..................X",
      "X..................X", "X..................X", "XX................XX",
      "XX................XX", "....................", "....................",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {12,
     {"....................", "....................", "..............X.....",
      "..............X.....", "..............X.....", ".....X........X.....",
      ".....X..............", ".....X..............", ".....X..............",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {14,
     {"....................", "....................", "X..................X",
      "X..................X", "X..................X", "X..................X",
      "X..................X", "X..................X", "X..................X",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {16,
     {"....................", "....................", "....................",
      "....................", "....................", "....................",
      "XXXXX..........XXXXX", "XXXXX..........XXXXX", "XXXXX..........XXXXX",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {18,
     {"....................", "....................", "....................",
      "....................", "....................", "....................",
      "....................", ".........XX.........", ".........XX.........",
      "XXXXXXXXXXXXXXXXXXXX"}},
    {20,
     {"....................", "....................", "....................",
      "....................", "....................", "....................",
      "....................", "....................", "....................",
      "XXXXXXXXXXXXXXXXXXXX"}},
};

// One grid row as X and dots, from the cells that hold ice.
std::string render_row(int r) {
    // Presence is judged by the stamp alone; a wrong centre does not show here and has to be
    // checked separately.
    std::string row;
    for (int c = 0; c < ice_columns; c++)
        row += ice_cells[r * ice_columns + c].placed_at != 0 ? 'X' : '.';
    return row;
}
}  // namespace

TEST_F(IceTest, EveryLevelBuildsItsOwnLayout) {
    for (const LayoutCase &layout : layout_cases) {
        SCOPED_TRACE("level with " + std::to_string(layout.fish) + " fish");
        build_ice_grid(layout.fish);
        for (int r = 14; r >= 10; r--) EXPECT_EQ(render_row(r), "....................") << r;
        for (int r = 9; r >= 0; r--) EXPECT_EQ(render_row(r), layout.rows[9 - r]) << "row " << r;
        // Present blocks sit at their cell's centre and carry the clock; the rest stay zero.
        for (int r = 0; r < ice_rows; r++) {
            for (int c = 0; c < ice_columns; c++) {
                const IceCell &cell = ice_cells[r * ice_columns + c];
                if (cell.placed_at == 0) {
                    EXPECT_EQ(cell.x, 0);
                    EXPECT_EQ(cell.y, 0);
                    continue;
                }
                EXPECT_EQ(cell.placed_at, 5000u);
                EXPECT_EQ(cell.x, c * 32 + 16) << r << "," << c;
                EXPECT_EQ(cell.y, 480 - r * 32 - 16) << r << "," << c;
            }
        }
    }
}

TEST_F(IceTest, RebuildLeavesNothingOfTheLastLevel) {
    build_ice_grid(4);  // the tallest layout
    build_ice_grid(20);
    for (int c = 0; c < ice_columns; c++) EXPECT_NE(ice_cells[c].placed_at, 0u);
    // Starts at the first cell of row 1, since row 0 is full in both levels and could not show a
    // leftover.
    for (int i = ice_columns; i < ice_cell_count; i++) {
        EXPECT_EQ(ice_cells[i].x, 0) << i;
        EXPECT_EQ(ice_cells[i].y, 0) << i;
        EXPECT_EQ(ice_cells[i].placed_at, 0u) << i;
    }
    // (272, 176) is the centre of row 9, column 8: 8 * 32 + 16 and 480 - 9 * 32 - 16. The nearest
    // block left is 288 pixels below.
    EXPECT_EQ(circle_hits_ice(272, 176, 40.0f), 0);  // where layout 1's top blocks stood
}

TEST_F(IceTest, CellsFollowThePictureAndScreenSize) {
    use_sizes(400, 300, 24, 16);
    build_ice_grid(4);
    EXPECT_EQ(ice_cells[0].x, 12);
    EXPECT_EQ(ice_cells[0].y, 292);
    // The rightmost of the four top blocks, expected at (276, 148). Block width and height differ
    // here, so mixing them up would move it.
    const IceCell &top = ice_cells[9 * ice_columns + 11];  // row 9, column 11
    EXPECT_EQ(top.x, 11 * 24 + 12);
    EXPECT_EQ(top.y, 300 - 9 * 16 - 8);
}

// The block is written straight into the grid, so these results do not depend on build_ice_grid.
// The distance must be less than the radius: from (359, 336) the offsets 23 and 32 give 1553
// squared, below 1600, hence a hit.
TEST_F(IceTest, HitsOnlyStrictlyInsideTheRadius) {
    put_block(3, 10);  // centre (336, 368)
    struct Case {
        int x, y;
        float radius;
        int hit;
    } cases[] = {
        {376, 368, 40.0f, 0},  // exactly the radius away
        {375, 368, 40.0f, 1},  // one pixel closer
        {336, 408, 40.0f, 0}, {336, 407, 40.0f, 1},
        {360, 336, 40.0f, 0},  // 24, 32: exactly 40 on the slant
        {359, 336, 40.0f, 1}, {296, 368, 40.0f, 0},
        {297, 368, 40.0f, 1}, {376, 368, 40.5f, 1},  // the radius keeps its fraction
        {336, 368, 0.0f, 0},  // a radius of 0 never hits, not even at the centre
        {336, 368, 0.5f, 1},  {368, 368, 32.0f, 0},
        {367, 368, 32.0f, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(circle_hits_ice(c.x, c.y, c.radius), c.hit)
            << "(" << c.x << ", " << c.y << ") radius " << c.radius;
}

TEST_F(IceTest, EmptyCellsNeverHitThoughTheirCentreIsZero) {
    // With the grid all zero, an unskipped empty cell would lie at distance 0 and hit at once.
    EXPECT_EQ(circle_hits_ice(0, 0, 1000.0f), 0);
    build_ice_grid(20);  // bottom row only; block (0, 0) is centred at (16, 464)
    EXPECT_EQ(circle_hits_ice(0, 0, 100.0f), 0);
    EXPECT_EQ(circle_hits_ice(0, 0, 464.0f), 0);
    // Only block (0, 0) is in reach: the next one, at (48, 464), is about 466.5 away.
    EXPECT_EQ(circle_hits_ice(0, 0, 465.0f), 1);  // 464.28 away
}

// The clock value becomes the blocks' stamp. Read as a signed 32-bit number, 0x7FFFFFFF is still
// positive and 0x80000000 is negative, which is where hits stop.
TEST_F(IceTest, StampsOf2To31MsAndMoreDoNotHit) {
    struct Case {
        Uint32 clock;
        int hit;
    } cases[] = {{1, 1}, {0x7FFFFFFFu, 1}, {0x80000000u, 0}, {0xFFFFFFFFu, 0}};
    for (const Case &c : cases) {
        use_fake_clock(c.clock);
        build_ice_grid(20);
        EXPECT_EQ(ice_cells[0].placed_at, c.clock);  // still a block to draw
        // The circle sits exactly on the first block's centre, so a miss can come only from the
        // stamp, not from the distance.
        EXPECT_EQ(circle_hits_ice(16, 464, 40.0f), c.hit) << c.clock;
    }
}
