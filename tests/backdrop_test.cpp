#include "presentation/backdrop.h"

#include <gtest/gtest.h>

#include "drawing_support.h"

namespace {
using SkyDrawing = DrawingTest;
using SeaDrawing = DrawingTest;
using TitleDrawing = DrawingTest;

// Every row of a tile tells its own row number and every column its column
// (mod 32), so a tile drawn at the wrong offset shows.
Uint16 tile_pixel(int x, int y) {
    return static_cast<Uint16>(((y >> 6) + 1) << 11 | (y & 63) << 5 | (x & 31));
}

// Counts screen pixels in rows [top, bottom) that are not the tile's pixel
// for the tile laid from (0, origin) downwards.
int tiled_mismatches(int tile_w, int tile_h, int top, int bottom, int origin) {
    int wrong = 0;
    for (int y = top; y < bottom; y++)
        for (int x = 0; x < screen->w; x++)
            wrong += pixel(x, y) != tile_pixel(x % tile_w, (y - origin) % tile_h);
    return wrong;
}
}  // namespace

TEST_F(SkyDrawing, RowsStopAtTheWaterLine) {
    const struct {
        int tile_h;
        int last_row_top;
    } cases[] = {{100, 200}, {80, 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tile_h);
        clear_screen();
        // 300 wide: the third column is cut by the right edge.
        sky_image = make_picture(300, c.tile_h, tile_pixel);
        draw_sky();
        EXPECT_EQ(0, tiled_mismatches(300, c.tile_h, 0, 240, 0));
        EXPECT_EQ(0, drawn_outside(0, 0, 640, 240));
        // The last row starts where expected with the tile's first line and
        // ends with the line that meets the water line.
        EXPECT_EQ(tile_pixel(0, 0), pixel(0, c.last_row_top));
        EXPECT_EQ(tile_pixel(639 % 300, 239 - c.last_row_top), pixel(639, 239));
    }
}

TEST_F(SeaDrawing, RowsStartAtTheWaterLineAndRunPastTheBottom) {
    sea_image = make_picture(300, 100, tile_pixel);
    draw_sea();
    EXPECT_EQ(0, tiled_mismatches(300, 100, 240, 480, 240));
    EXPECT_EQ(0, drawn_outside(0, 240, 640, 240));
    for (int top : {240, 340, 440}) EXPECT_EQ(tile_pixel(0, 0), pixel(0, top)) << top;
    EXPECT_EQ(tile_pixel(39, 39), pixel(639, 479));
}

TEST_F(SeaDrawing, TileOfAnyHeightStartsAtTheWaterLine) {
    // 240 mod 70 = 30: the first row is r = 3, at 3 * 70 + 30.
    sea_image = make_picture(64, 70, tile_pixel);
    draw_sea();
    EXPECT_EQ(0, tiled_mismatches(64, 70, 240, 480, 240));
    EXPECT_EQ(0, drawn_outside(0, 240, 640, 240));
}

TEST_F(TitleDrawing, PanelPulsesBehindTheKeyedPixels) {
    // 41 x 21: the corner lands at (320 - 20, 240 - 10). The left half is the
    // key colour, so the panel shows there.
    const Uint16 key = static_cast<Uint16>(SDL_MapRGB(screen->format, 128, 255, 255));
    const Uint16 ink = static_cast<Uint16>(SDL_MapRGB(screen->format, 200, 40, 40));
    title_image = make_picture(41, 21, [&](int x, int) { return x < 20 ? key : ink; });
    SDL_SetColorKey(title_image, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);

    const struct {
        Uint32 ticks;
        Uint8 v;
    } cases[] = {{0, 16}, {150, 31}, {300, 16}, {450, 0}, {600 * 1000 + 150, 31}, {599, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ticks);
        use_fake_clock(c.ticks);
        clear_screen();
        draw_title();
        const Uint16 panel =
            static_cast<Uint16>(SDL_MapRGB(screen->format, c.v, c.v + 128, c.v + 128));
        EXPECT_EQ(panel, pixel(300, 230));
        EXPECT_EQ(panel, pixel(319, 250));
        EXPECT_EQ(ink, pixel(320, 230));
        EXPECT_EQ(ink, pixel(340, 250));
        EXPECT_EQ(0, drawn_outside(300, 230, 41, 21));
    }
}
