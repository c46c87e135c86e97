// The high-score screen: the fixed table, the panel and its lines read back
// from the screen, and the keys that leave it.
#include <gtest/gtest.h>

#include <string>

#include "base/platform.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"

namespace {
class HighScores : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_game_graphics()) << SDL_GetError();
        release_all_keys();
        use_fake_clock(1000);
        teal = static_cast<Uint16>(SDL_MapRGB(screen->format, 0, 128, 128));
        marker = static_cast<Uint16>(SDL_MapRGB(screen->format, 255, 0, 255));
        int w = 0;
        ASSERT_EQ(0, TTF_SizeText(font, "High Scores", &w, &line));
        ASSERT_GT(line, 0);
    }
    void TearDown() override {
        release_all_keys();
        restore_platform();
        close_game_graphics();
    }
    void fill_with_marker() { SDL_FillRect(screen, nullptr, marker); }

    Uint16 teal = 0, marker = 0;
    int line = 0;  // the font's line height: the panel's unit
};
}  // namespace

TEST(HighScoreTable, TenTuxesFromFiftyDownInFives) {
    for (int i = 0; i < 10; i++) {
        EXPECT_STREQ("Tux", high_scores[i].name) << i;
        EXPECT_EQ(50 - 5 * i, high_scores[i].score) << i;
    }
}

TEST_F(HighScores, PanelAndLinesSitWhereTheyBelong) {
    fill_with_marker();
    draw_high_scores(high_scores);
    const int top = 240 - 6 * line, bottom = top + 12 * line;  // bottom: first row below

    // A teal panel from x 160 to 479, twelve lines high, and nothing outside it.
    int outside = 0, panel_holes = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const bool inside = x >= 160 && x < 480 && y >= top && y < bottom;
            if (!inside && pixel(x, y) != marker) outside++;
            if (inside && pixel(x, y) == marker) panel_holes++;
        }
    EXPECT_EQ(0, outside);
    EXPECT_EQ(0, panel_holes);
    for (int y : {top, bottom - 1}) {
        EXPECT_EQ(teal, pixel(160, y));
        EXPECT_EQ(teal, pixel(479, y));
    }

    // The heading one line below the panel's top, the entries on the ten lines after.
    EXPECT_EQ(0, centred_text_mismatches("High Scores", 320, top + line));
    for (int i = 0; i < 10; i++) {
        const int y = top + line + (i + 1) * line;
        EXPECT_EQ(0, centred_text_mismatches("Tux", 240, y)) << "entry " << i;
        const std::string score = std::to_string(50 - 5 * i);  // "5", never "5.0"
        EXPECT_EQ(0, centred_text_mismatches(score.c_str(), 400, y)) << "entry " << i;
    }
    // The last entry is centred one line above the panel's bottom edge.
    EXPECT_EQ(bottom - line, top + line + 10 * line);
}

TEST_F(HighScores, DrawsTheTableItIsGiven) {
    const HighScore other[10] = {{"Ada", 7}, {"Bo", 1000}, {"Cy", 0},  {"Di", 3},  {"Ed", 4},
                                 {"Flo", 5}, {"Gus", 6},   {"Hal", 8}, {"Ivy", 9}, {"Jo", 10}};
    draw_high_scores(other);
    const int top = 240 - 6 * line + line;
    for (int i = 0; i < 10; i++) {
        const int y = top + (i + 1) * line;
        EXPECT_EQ(0, centred_text_mismatches(other[i].name, 240, y)) << i;
        const std::string score = std::to_string(other[i].score);
        EXPECT_EQ(0, centred_text_mismatches(score.c_str(), 400, y)) << i;
    }
}

// Entered with a leaving key still held from the title, the screen stays
// until that key has been let go and pressed again.
class LeavingKey : public HighScores, public ::testing::WithParamInterface<SDLKey> {};

TEST_P(LeavingKey, HeldOnEntryCountsOnlyWhenPressedAgain) {
    fill_with_marker();
    int passes_slept = 0;
    use_pass_hook([&] {
        passes_slept++;
        if (passes_slept == 3) held_keys()[GetParam()] = 0;  // let go
        if (passes_slept == 5) held_keys()[GetParam()] = 1;  // and pressed again
    });
    use_tick_guard(1000);
    held_keys()[GetParam()] = 1;
    EXPECT_EQ(0, show_high_scores());
    EXPECT_EQ(5, passes_slept);
    EXPECT_NE(marker, pixel(5, 10));   // sky
    EXPECT_NE(marker, pixel(5, 470));  // sea
    EXPECT_EQ(teal, pixel(161, 240 - 6 * line + 1));
    EXPECT_EQ(0, centred_text_mismatches("High Scores", 320, 240 - 5 * line));
}

TEST_P(LeavingKey, EndsThePassAfterItIsPressed) {
    int passes_slept = 0;
    use_pass_hook([&] {
        passes_slept++;
        // Other keys do nothing here.
        held_keys()[SDLK_h] = held_keys()[SDLK_SPACE] = held_keys()[SDLK_y] = 1;
        if (passes_slept == 5) held_keys()[GetParam()] = 1;
    });
    EXPECT_EQ(0, show_high_scores());
    EXPECT_EQ(5, passes_slept);
    // Each pass filled out to 40 ms; the sixth sleeps too, before it reads the key.
    EXPECT_EQ(1000u + 6 * 40, fake_now);
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingKey, ::testing::Values(SDLK_RETURN, SDLK_q, SDLK_ESCAPE),
                         [](const ::testing::TestParamInfo<SDLKey> &info) {
                             return std::string(SDL_GetKeyName(info.param));
                         });

TEST_F(HighScores, CloseRequestLeavesAfterOnePass) {
    int passes_slept = 0;
    use_pass_hook([&] { passes_slept++; });
    use_tick_guard(1000);
    request_close();
    EXPECT_EQ(0, show_high_scores());
    EXPECT_EQ(0, passes_slept);
    EXPECT_EQ(1, close_requested);
}

TEST_F(HighScores, RedrawsSeaAndSkyOnEveryPass) {
    int passes = 0;
    use_pass_hook([&] {
        passes++;
        fill_with_marker();
        if (passes == 3) held_keys()[SDLK_RETURN] = 1;
    });
    show_high_scores();
    EXPECT_NE(marker, pixel(5, 10));
    EXPECT_NE(marker, pixel(5, 470));
    EXPECT_EQ(teal, pixel(161, 240 - 6 * line + 1));
}
