#include "presentation/sprites.h"

#include <gtest/gtest.h>

#include "drawing_support.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
struct HeadingCase {
    double heading;
    int frame;
};

using PenguinDrawing = DrawingTest;
using FishDrawing = DrawingTest;
using SeabirdDrawing = DrawingTest;
using IceDrawing = DrawingTest;
}  // namespace

TEST_F(PenguinDrawing, HeadingPicksTheFrameDrawnAroundTheCentre) {
    penguin_image = make_sheet(24 * 64, 64, 64);
    penguin.x = 200;
    penguin.y = 150;
    const HeadingCase cases[] = {
        {0.0, 6},    {90.0, 0},  {180.0, 18}, {270.0, 12},
        {-90.0, 12}, {359.0, 6}, {95.0, 23},  {89.5, 0},  // 0.5 degrees clockwise of straight up
        {90.5, 23},                                       // -0.5 wraps to 359.5 before it is cut
        {-0.5, 6},                                        // 90.5
        {-275.0, 0},                                      // 365 comes back to 5
    };
    for (const HeadingCase &c : cases) {
        SCOPED_TRACE(c.heading);
        clear_screen();
        draw_penguin(c.heading);
        EXPECT_EQ(0, mismatches(penguin_image, c.frame * 64, 0, 64, 64, 168, 118))
            << "expected frame " << c.frame;
        EXPECT_EQ(0, drawn_outside(168, 118, 64, 64));
    }
}

TEST_F(FishDrawing, HeadingIsCutToWholeDegreesBeforeItPicksTheFrame) {
    fish_image = make_sheet(768, 24, 32);
    fish[0] = Fish{300, 200, 8.0, 0.0, 0.0, 0.0, 0};
    const HeadingCase cases[] = {
        {-90.0, 12},  {89.9, 23}, {90.0, 0},
        {0.0, 18},    {180.0, 6}, {-270.5, 0},  // trunc(-0.5) is 0, not -1
        {-271.0, 23},                           // -1 wraps to 359
        {-285.0, 23},                           // -15 wraps to 345
    };
    for (const HeadingCase &c : cases) {
        SCOPED_TRACE(c.heading);
        clear_screen();
        fish[0].heading = c.heading;
        draw_fish(1);
        // 32 wide, centred: 768 / 48 = 16 to the left, 24 / 2 = 12 up.
        EXPECT_EQ(0, mismatches(fish_image, c.frame * 32, 0, 32, 24, 284, 188))
            << "expected frame " << c.frame;
        EXPECT_EQ(0, drawn_outside(284, 188, 32, 24));
    }
}

TEST_F(FishDrawing, FramesStep32PixelsButTheirWidthComesFromTheSheet) {
    // A 960-pixel sheet makes frames 40 wide while they still start 32 apart.
    fish_image = make_sheet(960, 24, 32);
    fish[0] = Fish{300, 200, 8.0, 0.0, 0.0, -90.0, 0};  // frame 12
    draw_fish(1);
    EXPECT_EQ(0, mismatches(fish_image, 12 * 32, 0, 40, 24, 300 - 20, 188));
    EXPECT_EQ(0, drawn_outside(280, 188, 40, 24));
}

TEST_F(FishDrawing, OnlyTheLiveFishAreDrawn) {
    fish_image = make_sheet(768, 24, 32);
    fish[0] = Fish{100, 300, 8.0, 0.0, 0.0, 90.0, 0};
    fish[1] = Fish{400, 300, 8.0, 0.0, 0.0, 90.0, 0};
    draw_fish(1);
    EXPECT_EQ(0, mismatches(fish_image, 0, 0, 32, 24, 84, 288));
    EXPECT_EQ(0, drawn_outside(84, 288, 32, 24));
    draw_fish(2);
    EXPECT_EQ(0, mismatches(fish_image, 0, 0, 32, 24, 384, 288));
}

namespace {
struct WingCase {
    double vx;
    Uint32 born;
    Uint32 ticks;
    int frame;  // 0, 1 flying left; 2, 3 flying right; odd with the wings down
};
}  // namespace

TEST_F(SeabirdDrawing, FacingAndWingBeatPickTheFrame) {
    // Four 40-pixel frames, 30 high.
    seabird_image = make_sheet(160, 30, 40);
    const WingCase cases[] = {
        {-1.5, 100, 349, 0},  // (349 + 100) mod 600 = 449
        {-1.5, 100, 350, 1},  // 450
        {-1.5, 100, 499, 1},  // 599
        {-1.5, 100, 500, 0},  // 600 is 0 again
        {2.0, 100, 349, 2},
        {2.0, 100, 350, 3},
        {2.0, 100, 1099, 3},
        {2.0, 100, 1100, 2},
        {0.0, 100, 349, 2},  // hovering birds face right
        {-0.0, 100, 350, 3},
        // The sum wraps in 32 bits: 0xFFFFFFF0 + 0x20 is 16, not 2^32 + 16 (mod 600 = 512).
        {-1.5, 0xFFFFFFF0u, 0x20, 0},
    };
    seabirds[0] = Seabird{300, 60, 3.0, 0.0, 0.0, 0};
    for (const WingCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vx " << c.vx << " born " << c.born << " ticks " << c.ticks);
        use_fake_clock(c.ticks);
        seabirds[0].vx = c.vx;
        seabirds[0].born = c.born;
        clear_screen();
        draw_seabirds(1);
        // The bird's x is the right edge of the frame: one whole frame to its left.
        EXPECT_EQ(0, mismatches(seabird_image, c.frame * 40, 0, 40, 30, 260, 45))
            << "expected frame " << c.frame;
        EXPECT_EQ(0, drawn_outside(260, 45, 40, 30));
    }
}

TEST_F(SeabirdDrawing, EachBirdKeepsItsOwnPhaseAndOnlyLiveBirdsAreDrawn) {
    seabird_image = make_sheet(160, 30, 40);
    use_fake_clock(1000);
    seabirds[0] = Seabird{100, 60, 3.0, -3.0, 180.0, 0};    // 1000 mod 600 = 400: wings up
    seabirds[1] = Seabird{300, 100, 3.0, -3.0, 180.0, 50};  // 450: wings down
    seabirds[2] = Seabird{500, 150, 3.0, 3.0, 0.0, 0};
    draw_seabirds(2);
    EXPECT_EQ(0, mismatches(seabird_image, 0, 0, 40, 30, 60, 45));
    EXPECT_EQ(0, mismatches(seabird_image, 40, 0, 40, 30, 260, 85));
    int drawn = 0;
    for (int y = 135; y < 165; y++)
        for (int x = 460; x < 500; x++) drawn += pixel(x, y) != background_pixel;
    EXPECT_EQ(0, drawn);
}

TEST_F(IceDrawing, OnlyPlacedCellsAreDrawnCentredOnTheirCell) {
    // Odd sizes: the halves are 16 and 12.
    ice_image =
        make_picture(33, 25, [](int x, int y) { return static_cast<Uint16>(1 + y * 64 + x); });
    for (IceCell &cell : ice_cells) cell = IceCell{0, 0, 0};
    ice_cells[5] = IceCell{100, 400, 0};       // coordinates but no ice
    ice_cells[17] = IceCell{200, 300, 12345};  // ice
    ice_cells[299] = IceCell{620, 40, 1};      // ice reaching past the right edge
    draw_ice();
    EXPECT_EQ(0, mismatches(ice_image, 0, 0, 33, 25, 184, 288));
    EXPECT_EQ(0, mismatches(ice_image, 0, 0, 20, 25, 604, 28));  // clipped at x = 640
    int drawn_elsewhere = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool first = x >= 184 && x < 217 && y >= 288 && y < 313;
            bool last = x >= 604 && y >= 28 && y < 53;
            if (!first && !last && pixel(x, y) != background_pixel) drawn_elsewhere++;
        }
    EXPECT_EQ(0, drawn_elsewhere);
}
