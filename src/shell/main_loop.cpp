#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

#include "audio/audio.h"
#include "base/own_rand.h"
#include "base/platform.h"
#include "platform/display_path.h"
#include "platform/pad_device.h"
#include "platform/startup_guards.h"
#include "platform/stop_signals.h"
#include "platform/x11_display.h"
#include "presentation/backdrop.h"
#include "presentation/text.h"
#include "presentation/video.h"
#include "shell/demo.h"
#include "shell/pad.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "world/fish.h"

LevelOutcome level_outcome = lost;
uint32_t level_start_ticks = 0;

namespace {
const char *prompt_for(LevelOutcome outcome) {
    switch (outcome) {
        case won:
            return "You won!  Play again? (y/n)";
        case lost:
            return "You lost!  Play again? (y/n)";
        case quit:
            return "You quit! Play again? (y/n)";
        case next_level:
            break;
    }
    return "Continue to next level? (y/n)";
}
}  // namespace

int start_up() {
    seed_own_rand(game_seed());
    choose_display_path();
    choose_pad_layout();
    keep_text_fallback_off_the_terminal();
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0 || !window_can_show()) {
        say_startup_failure("Unable to initiailize SDL: %s\n", SDL_GetError());
        return 1;
    }
    end_game_when_display_lost();
    if (TTF_Init() != 0) {
        say_startup_failure("Unable to initiailize TrueType Font engine: %s\n", SDL_GetError());
        return 1;
    }
    atexit(TTF_Quit);
    atexit(SDL_Quit);
    // SDL turns SIGINT and SIGTERM into quit events, which the game would
    // only see at its next reading of the keys; let them end the process at
    // once, as they would any other program. While a game is recorded they end
    // it as the close button does, so that the recording is whole.
    if (replay_mode == ReplayMode::recording)
        catch_stop_signals();
    else
        stop_signals_end_at_once();
    SDL_EnableKeyRepeat(0, 30);
    if (init_graphics() == 1) return 1;
    // Making the window may have restarted SDL's video, which sets SDL's own
    // X handlers back.
    end_game_when_display_lost();
    if (init_audio() == 1) return 1;
    start_pad();
    return 0;
}

void play_screens(bool from_level) {
    int started = from_level ? 1 : 0;
    int quit_requested = 0;
    int level_done = 0;
    int show_scores = 0;
    // Each pass draws, flips, waits for its turn and only then reads the keys.
    // From a level, the level stamps its own start first.
    Uint32 woke = from_level ? 0 : game_ticks();
    bool entering = from_level;
    for (;;) {
        // A pass that shows the prompt and reads its keys, nothing more.
        const bool prompt_pass = started != 0 && level_done != 0;
        if (from_level && started == 0) return;  // back to the title
        if (!entering) {
            if (level_outcome != next_level) {
                fish_eaten = 0;
                stop_music();
            }

            if (started == 0) {
                draw_sea();
                draw_sky();
                draw_demo_mark();
                draw_title();
                begin_screen(title_screen);
                title_begins(woke);
            } else {
                draw_text_centered(prompt_for(level_outcome), screen->w / 2, screen->h / 2);
            }
            show_screen();
        }
        entering = false;

        while (started == 0) {
            draw_title();
            // A replay shown reads none of the keys the line names.
            if (!replay_shown()) draw_title_keys(title_keys_line());
            show_screen();
            quit_requested = 0;
            level_done = 0;
            play_music(0);
            woke = wait_for_pass(woke);
            const Uint8 *keys = read_keys();
            if (keys[SDLK_RETURN]) {
                started = 1;
            } else if (keys[SDLK_h]) {
                show_scores = 1;
            } else if (keys[SDLK_q] || keys[SDLK_ESCAPE]) {
                started = 1;
                quit_requested = 1;
                level_done = 1;
            } else if (close_requested == 0 && demo_due(keys, woke)) {
                play_demo();
                // The demo's end, or the player's key: the whole title screen
                // again, and the wait starts over.
                draw_sea();
                draw_sky();
                draw_demo_mark();
                begin_screen(title_screen);
                woke = game_ticks();
                title_begins(woke);
            }
            if (show_scores != 0) {
                while (show_scores != 0) show_scores = show_high_scores();
                // Back from the table: the whole title screen again.
                draw_sea();
                draw_sky();
                draw_demo_mark();
                begin_screen(title_screen);
                woke = game_ticks();
                title_begins(woke);
            }
            if (close_requested != 0) {
                started = 1;
                level_done = 1;
            }
            end_pass();
        }

        level_start_ticks = game_ticks();
        if (level_done == 0) {
            play_music(0);
            replay_level_begins();
            level_done = run_level();
            replay_level_ends();
            begin_screen(prompt_screen);
            woke = game_ticks();
        }

        // Straight after the title or a level the keys are read at once;
        // the prompt's own passes wait their turn first.
        if (prompt_pass) woke = wait_for_pass(woke);
        const Uint8 *keys = read_keys();
        if (keys[SDLK_n] || keys[SDLK_q] || keys[SDLK_ESCAPE]) started = 0;
        if (keys[SDLK_y]) {
            level_done = 0;
            quit_requested = 0;
        }

        if (quit_requested != 0 || close_requested != 0) return;
        end_pass();
    }
}

int main_loop() {
    play_screens(false);
    shutdown_audio();
    free_graphics();
    return 0;
}

int game_main() {
    int status = start_up();
    if (status != 0) return status;
    if (start_full_screen != 0) toggle_full_screen();
    return main_loop();
}
