/*
 * Draws the fixed score table over the sea and sky, and runs the screen that shows it. Each pass
 * redraws everything, waits, then reads the keys, until q, Escape, RETURN or a close request ends
 * it.
 */
#include "base/platform.h"
#include "presentation/backdrop.h"
#include "presentation/text.h"
#include "presentation/video.h"
#include "shell/demo.h"
#include "shell/shell.h"

const HighScore high_scores[10] = {
    {"Tux", 50}, {"Tux", 45}, {"Tux", 40}, {"Tux", 35}, {"Tux", 30},
    {"Tux", 25}, {"Tux", 20}, {"Tux", 15}, {"Tux", 10}, {"Tux", 5},
};

void draw_high_scores(const HighScore *table) {
    const int W = screen->w, H = screen->h;
    int h = 0;
    TTF_SizeText(font, "High Scores", nullptr, &h);
    // Twelve line heights, centred: with H = 480 and h = 26 the panel spans 84 to 396. The title
    // is centred at 110 and the tenth row at 370, leaving half a line below it.
    SDL_Rect panel = {static_cast<Sint16>(W / 4), static_cast<Sint16>(H / 2 - 6 * h),
                      static_cast<Uint16>(W / 2), static_cast<Uint16>(12 * h)};
    SDL_FillRect(screen, &panel, SDL_MapRGB(screen->format, 0, 128, 128));
    const int top = panel.y + h;
    draw_text_centered("High Scores", W / 2, top);
    for (int i = 0; i < 10; i++) {
        const int y = top + (i + 1) * h;
        draw_text_centered(table[i].name, (W * 3) / 8, y);
        draw_text_centered(digits_of(table[i].score), (W * 5) / 8, y);
    }
}

int show_high_scores() {
    begin_screen(scores_screen);
    Uint32 woke = game_ticks();
    for (;;) {
        draw_sea();
        draw_sky();
        draw_high_scores(high_scores);
        draw_demo_mark();
        show_screen();
        woke = wait_for_pass(woke);
        const Uint8 *keys = read_keys();
        if (keys[SDLK_q] || keys[SDLK_ESCAPE] || keys[SDLK_RETURN] || close_requested != 0) {
            end_pass(0);
            return 0;
        }
        end_pass();
    }
}
