/*
 * Turns a level's row bitmasks into a grid of block centres in screen pixels and tests circles
 * against those centres. Building rewrites the shared ice_cells array, which the hit test then
 * scans in full. Both rely on a zero stamp marking a cell as empty.
 */
#include "world/ice.h"

#include <cstdlib>

#include "base/game_math.h"
#include "base/platform.h"
#include "presentation/video.h"

IceCell ice_cells[ice_cell_count];

// Row words, bottom row first; bit c is column c.
const LevelLayout level_layouts[10] = {
    {{0xFFFFF, 0x80001, 0x80001, 0x80601, 0x80601, 0x80001, 0x80001, 0x80001}},
    {{0xFFFFF, 0xE0007, 0x80001, 0x80001, 0x80001, 0x80001, 0x80601, 0x80F01, 0x00F00, 0x00F00}},
    {{0xFFFFF, 0x80001, 0x80001, 0x00000, 0x00600, 0x00000, 0x80001, 0x80001}},
    {{0xFFFFF, 0x80F01, 0x80F01, 0x80F01, 0x80601, 0x80001, 0x80001, 0x80001}},
    {{0xFFFFF, 0x00000, 0x00000, 0xC0003, 0xC0003, 0x80001, 0x80001, 0x80001}},
    {{0xFFFFF, 0x00020, 0x00020, 0x00020, 0x04020, 0x04000, 0x04000, 0x04000}},
    {{0xFFFFF, 0x80001, 0x80001, 0x80001, 0x80001, 0x80001, 0x80001, 0x80001}},
    {{0xFFFFF, 0xF801F, 0xF801F, 0xF801F}},
    {{0xFFFFF, 0x00600, 0x00600}},
    {{0xFFFFF}},
};

void build_ice_grid(int N) {
    // N from 2 to 21 stays inside the table: 2 gives layout 0, 20 gives layout 9, and an odd N
    // shares the layout of the even number below.
    const LevelLayout &layout = level_layouts[N / 2 - 1];
    // The loop below writes only cells with ice, so blocks of the previous level would otherwise
    // remain solid.
    for (IceCell &cell : ice_cells) cell = IceCell{0, 0, 0};
    const int iw = ice_image->w, ih = ice_image->h, H = screen->h;
    for (int r = 0; r < ice_rows; r++) {
        for (int c = 0; c < ice_columns; c++) {
            if ((layout.rows[r] & static_cast<uint32_t>(static_cast<int>(game_pow(2.0, c)))) == 0)
                continue;
            IceCell &cell = ice_cells[r * ice_columns + c];
            cell.x = c * iw + iw / 2;
            // Screen y grows downward, so higher rows get smaller values: with H 480 and ih 32,
            // row 0 centres at 464 and row 1 at 432.
            cell.y = H - r * ih - ih / 2;
            cell.placed_at = game_ticks();
        }
    }
}

int circle_hits_ice(int x, int y, float radius) {
    for (const IceCell &cell : ice_cells) {
        int dx = abs(x - cell.x), dy = abs(y - cell.y);
        double d2 = game_pow(dx, 2.0) + game_pow(dy, 2.0);
        double r2 = game_pow(static_cast<double>(radius), 2.0);
        // Stamps of 2^31 ms and more read as negative here and do not count.
        const int32_t stamp = static_cast<int32_t>(cell.placed_at);
        // The stamp test keeps empty cells, whose centre is (0, 0), from acting as ice in the
        // top-left corner.
        if (d2 < r2 && stamp > 0) return 1;
    }
    return 0;
}
