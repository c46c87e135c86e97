/*
 * Checks how numbers are turned into digits and how texts and the HUD are drawn. Drawing tests
 * mostly load the font, draw, then compare a block of the screen with a reference rendered
 * separately through SDL_ttf, and check that the rest of the screen stayed untouched. Where the
 * exact picture does not matter, two snapshots of the screen are compared instead. The last tests
 * cover the numbers the HUD keeps between frames, using forget_hud_text to drop them and
 * hud_renders to count fresh renderings.
 */
#include "presentation/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drawing_support.h"

namespace {
using TextDrawing = DrawingTest;
using HudDrawing = DrawingTest;

// What the font makes of a text, white on teal, in the display format.
SDL_Surface *rendered(const char *text) {
    // Shaded text comes as an 8-bit palette surface, so it is converted before its pixels can be
    // compared with the 16-bit screen. The caller owns the result, which is null when either step
    // fails.
    SDL_Surface *shaded =
        TTF_RenderText_Shaded(font, text, SDL_Color{255, 255, 255, 0}, SDL_Color{0, 128, 128, 0});
    if (shaded == nullptr) return nullptr;
    SDL_Surface *converted = SDL_DisplayFormat(shaded);
    SDL_FreeSurface(shaded);
    return converted;
}

Uint16 teal() { return static_cast<Uint16>(SDL_MapRGB(screen->format, 0, 128, 128)); }
Uint16 white() { return static_cast<Uint16>(SDL_MapRGB(screen->format, 255, 255, 255)); }

// The rectangle has to lie within the screen, as pixel() does no clipping. Right and bottom edges
// are exclusive.
int count_pixels(int left, int top, int w, int h, Uint16 value) {
    int found = 0;
    for (int y = top; y < top + h; y++)
        for (int x = left; x < left + w; x++) found += pixel(x, y) == value;
    return found;
}
}  // namespace

TEST(DigitsOf, WholeNumbersGiveTheirDigitsWithoutSign) {
    const struct {
        double value;
        const char *digits;
    } cases[] = {{0.0, "0"}, {25.0, "25"}, {50.0, "50"},  {-7.0, "7"},
                 {5.0, "5"}, {30.0, "30"}, {-30.0, "30"}, {1234567.0, "1234567"}};
    for (const auto &c : cases) EXPECT_STREQ(c.digits, digits_of(c.value)) << c.value;
}

TEST(DigitsOf, MatchesTheCLibraryFcvtForWholeNumbers) {
    for (int value = -2000; value <= 2000; value++) {
        int point = 0, sign = 0;
        // With no decimals fcvt returns bare digits and reports the sign separately, which makes
        // it a fitting reference. Its result sits in a static buffer, hence the copy into a
        // string.
        std::string expected = fcvt(value, 0, &point, &sign);
        ASSERT_EQ(expected, digits_of(value)) << value;
    }
}

// The rule for callers: a number still needed after the next digits_of call has to be copied
// first.
TEST(DigitsOf, TheTextIsOneBufferReusedByTheNextCall) {
    const char *first = digits_of(12);
    const char *second = digits_of(345);
    EXPECT_EQ(first, second);
    EXPECT_STREQ("345", first);
}

TEST_F(TextDrawing, BoxIsCentredWithHalvesCutTowardZero) {
    load_font();
    // This text renders as a 301 x 27 box: its corner lands at (320 - 150, 240 - 13).
    const char *text = "0000000000000000000..";
    SDL_Surface *expected = rendered(text);
    ASSERT_NE(nullptr, expected);
    owned.push_back(expected);
    ASSERT_EQ(301, expected->w);
    ASSERT_EQ(27, expected->h);

    draw_text_centered(text, 320, 240);
    EXPECT_EQ(0, mismatches(expected, 0, 0, 301, 27, 170, 227));
    EXPECT_EQ(0, drawn_outside(170, 227, 301, 27));
    EXPECT_EQ(teal(), pixel(170, 227));
    // Guards the comparison above: a reference that had come out blank would match a blank box,
    // but would have no white pixels.
    EXPECT_GT(count_pixels(170, 227, 301, 27, white()), 100);
}

TEST_F(TextDrawing, BoxNearTheEdgeIsClipped) {
    load_font();
    SDL_Surface *expected = rendered("Tux");
    ASSERT_NE(nullptr, expected);
    owned.push_back(expected);
    const int w = expected->w, h = expected->h;
    draw_text_centered("Tux", 0, 0);
    // Centred on (0, 0), the box starts at (-w/2, -h/2), so the reference is compared from that
    // far in. For an odd height of 27, 13 rows are hidden and 14 remain.
    const int hidden_x = w / 2, hidden_y = h / 2;
    EXPECT_EQ(0, mismatches(expected, hidden_x, hidden_y, w - hidden_x, h - hidden_y, 0, 0));
    EXPECT_EQ(0, drawn_outside(0, 0, w - hidden_x, h - hidden_y));
}

TEST_F(TextDrawing, NothingToRenderDrawsNothing) {
    load_font();
    draw_text_centered("", 320, 240);  // the font engine renders no empty text
    // An empty rectangle leaves nothing exempt, so the whole screen has to be untouched.
    EXPECT_EQ(0, drawn_outside(0, 0, 0, 0));
    draw_text_centered(nullptr, 320, 240);
    EXPECT_EQ(0, drawn_outside(0, 0, 0, 0));

    TTF_CloseFont(font);
    font = nullptr;  // as when font.ttf did not open
    draw_text_centered("Continue to next level? (y/n)", 320, 240);
    EXPECT_EQ(0, drawn_outside(0, 0, 0, 0));
}

TEST(TextWithoutVideoMode, FailedConversionDrawsNothing) {
    // No video mode: there is no display format to convert the text to.
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    ASSERT_EQ(0, TTF_Init());
    // Opened by hand, since the test must have SDL's video subsystem running but no video mode
    // set. SDL_DisplayFormat then fails, while make_test_screen still gives the drawing code a
    // surface it could write to.
    font = TTF_OpenFont(BRINEHOP_RUN_DIR "/font.ttf", 22);
    ASSERT_NE(nullptr, font);
    SDL_Surface *target = make_test_screen();
    // Filled with 0 so that any other value counts as drawn.
    SDL_FillRect(target, nullptr, 0);
    draw_text_centered("High Scores", 320, 240);
    int drawn = 0;
    for (int y = 0; y < target->h; y++)
        for (int x = 0; x < target->w; x++) drawn += pixel_of(target, x, y) != 0;
    EXPECT_EQ(0, drawn);
    // The font is closed before TTF_Quit, which shuts down the library it belongs to.
    TTF_CloseFont(font);
    font = nullptr;
    free_test_screen();
    TTF_Quit();
    SDL_Quit();
}

// The panel spans x = 480 to 639, a quarter of 640, and is one text line high. The score starts at
// 520 and the seconds at 560.
TEST_F(HudDrawing, PanelCoversTheRightQuarterWithScoreAndSeconds) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    draw_hud(0, 30);

    const int line = TTF_FontHeight(font);  // the height of "0"
    ASSERT_EQ(27, line);
    EXPECT_EQ(0, drawn_outside(480, 0, 160, line));
    EXPECT_EQ(teal(), pixel(480, 0));
    EXPECT_EQ(teal(), pixel(639, line - 1));
    // The last column before the score, where the panel must show through.
    EXPECT_EQ(teal(), pixel(519, line - 1));

    SDL_Surface *zero = rendered("0");
    SDL_Surface *thirty = rendered("30");
    ASSERT_NE(nullptr, zero);
    ASSERT_NE(nullptr, thirty);
    owned.push_back(zero);
    owned.push_back(thirty);
    EXPECT_EQ(0, mismatches(zero, 0, 0, zero->w, zero->h, 520, 0));
    EXPECT_EQ(0, mismatches(thirty, 0, 0, thirty->w, thirty->h, 560, 0));
    EXPECT_GT(count_pixels(520, 0, 40, line, white()), 10);
    EXPECT_GT(count_pixels(560, 0, 80, line, white()), 10);
}

// Frames are 32 pixels wide, so frame 6 starts at 6 * 32 = 192, and 24 rows less 5 leave 19. Drawn
// at 484, the icon ends at 515; the points at 483, 516 and row 19 are its nearest neighbours on
// the panel.
TEST_F(HudDrawing, FishIconIsFrameSixWithoutItsTopFiveRows) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    // Key one pixel of the icon (frame 6, row 5, column 0): the panel shows there.
    SDL_SetColorKey(fish_image, SDL_SRCCOLORKEY, pixel_of(fish_image, 192, 5));
    draw_hud(0, 30);
    EXPECT_EQ(teal(), pixel(484, 0));
    // The one mismatch is the keyed pixel, teal on the screen but not in the sheet. More would
    // mean that the key colour occurs elsewhere in the icon.
    EXPECT_EQ(1, mismatches(fish_image, 192, 5, 32, 19, 484, 0));
    EXPECT_EQ(teal(), pixel(483, 0));
    EXPECT_EQ(teal(), pixel(516, 0));
    EXPECT_EQ(teal(), pixel(484, 19));
}

TEST_F(HudDrawing, NegativeSecondsShowNoMinus) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    draw_hud(3, 7);
    const auto seven = snapshot();
    clear_screen();
    draw_hud(3, -7);
    EXPECT_EQ(seven, snapshot());
    clear_screen();
    draw_hud(3, 8);
    EXPECT_NE(seven, snapshot());  // the digits do show in the picture
}

TEST_F(HudDrawing, ShrinkingNumbersLeaveNoTrace) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    draw_hud(12, 9);
    const auto fresh = snapshot();
    clear_screen();
    draw_hud(120, 30);
    EXPECT_NE(fresh, snapshot());
    // The screen is not cleared before this draw: the panel itself has to cover 120 and 30 before
    // the shorter numbers go on top.
    draw_hud(12, 9);
    EXPECT_EQ(fresh, snapshot());
}

TEST_F(HudDrawing, LongScoreRunsUnderTheSeconds) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    // The score has only the 40 pixels from 520 to 560 before the seconds begin.
    draw_hud(12345, 30);
    SDL_Surface *thirty = rendered("30");
    ASSERT_NE(nullptr, thirty);
    owned.push_back(thirty);
    // The seconds are drawn last and cover the end of the score.
    EXPECT_EQ(0, mismatches(thirty, 0, 0, thirty->w, thirty->h, 560, 0));
    EXPECT_EQ(0, drawn_outside(480, 0, 160, 27));
}

// No font is loaded here, and not even the teal panel may appear around the icon.
TEST_F(HudDrawing, WithoutAFontOnlyTheIconShows) {
    fish_image = make_sheet(768, 24, 32);
    draw_hud(5, 30);
    EXPECT_EQ(0, mismatches(fish_image, 192, 5, 32, 19, 484, 0));
    EXPECT_EQ(0, drawn_outside(484, 0, 32, 19));
}

// The HUD keeps its numbers rendered between frames: after any change of the
// values the screen shows exactly what rendering both afresh shows.
TEST_F(HudDrawing, KeptNumbersShowTheSamePixelsAsFreshOnes) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    // The rows repeat a frame, change one value or both, shrink and grow the numbers, and go from
    // -3 to 3, which shows the same digit.
    const struct {
        int score, seconds;
    } frames[] = {{0, 30},   {0, 30},  {1, 30},   {1, 29},  {12, 29}, {12, 9}, {120, 9},
                  {120, -3}, {120, 3}, {3, 3},    {3, 30},  {0, 30},  {0, 0},  {12345, 30},
                  {12, 30},  {12, 30}, {99, 100}, {7, 100}, {7, 7}};
    for (const auto &f : frames) {
        SCOPED_TRACE(std::to_string(f.score) + " fish, " + std::to_string(f.seconds) + " s");
        clear_screen();
        draw_hud(f.score, f.seconds);
        const auto kept = snapshot();
        clear_screen();
        // Dropping the kept numbers forces the second draw to render both. What it renders is kept
        // in turn, so the next row starts from this row's values.
        forget_hud_text();
        draw_hud(f.score, f.seconds);
        ASSERT_EQ(snapshot(), kept);
    }
}

// hud_renders is a running total, so each frame is judged by the difference. From {1, 29} to {2,
// 28} both values change and 2 is expected; from {2, 28} to {2, 27} only the seconds do. The first
// row's 2 holds as long as no numbers are kept from before.
TEST_F(HudDrawing, RendersANumberOnlyWhenItChanges) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    const struct {
        int score, seconds;
        long renders;  // numbers rendered by this frame
    } frames[] = {{0, 30, 2}, {0, 30, 0}, {0, 30, 0}, {1, 30, 1}, {1, 29, 1},
                  {2, 28, 2}, {2, 28, 0}, {2, 27, 1}, {2, 27, 0}};
    for (const auto &f : frames) {
        const long before = hud_renders();
        draw_hud(f.score, f.seconds);
        EXPECT_EQ(f.renders, hud_renders() - before) << f.score << " fish, " << f.seconds << " s";
    }
    // Shut-down frees what is kept: both are rendered again afterwards.
    forget_hud_text();
    const long before = hud_renders();
    draw_hud(2, 27);
    EXPECT_EQ(2, hud_renders() - before);
}

// A number kept from one font is not shown with another, nor without a font;
// a render that failed for want of a font is tried again once there is one.
TEST_F(HudDrawing, KeptNumbersFollowTheFont) {
    load_font();
    fish_image = make_sheet(768, 24, 32);
    TTF_Font *small = font;
    TTF_Font *large = TTF_OpenFont(BRINEHOP_RUN_DIR "/font.ttf", 30);
    ASSERT_NE(nullptr, large);

    draw_hud(12, 30);
    // The values stay 12 and 30, so only the change of font can cause a new rendering.
    font = large;
    clear_screen();
    draw_hud(12, 30);
    SDL_Surface *twelve = rendered("12");
    SDL_Surface *thirty = rendered("30");
    ASSERT_NE(nullptr, twelve);
    ASSERT_NE(nullptr, thirty);
    owned.push_back(twelve);
    owned.push_back(thirty);
    ASSERT_GT(twelve->h, 27);  // the larger font's text, taller than the small one's
    // Only 40 columns are compared because the seconds at 560 may cover the rest of a wider score.
    EXPECT_EQ(0, mismatches(twelve, 0, 0, 40, twelve->h, 520, 0));
    EXPECT_EQ(0, mismatches(thirty, 0, 0, thirty->w, thirty->h, 560, 0));

    font = nullptr;  // as when no font opened: the icon alone
    clear_screen();
    draw_hud(12, 30);
    EXPECT_EQ(0, mismatches(fish_image, 192, 5, 32, 19, 484, 0));
    EXPECT_EQ(0, drawn_outside(484, 0, 32, 19));

    // Set before the checks below, since text_mismatches renders its reference with the current
    // font.
    font = small;
    clear_screen();
    draw_hud(12, 30);
    EXPECT_EQ(0, text_mismatches("12", 520, 0));
    EXPECT_EQ(0, text_mismatches("30", 560, 0));
    // Closed last, once `font` no longer points to it.
    TTF_CloseFont(large);
}
