#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "audio/audio.h"
#include "presentation/backdrop.h"
#include "presentation/platform.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"

LevelOutcome level_outcome = lost;
uint32_t level_start_ticks = 0;

namespace {
bool held(const Uint8 *keys, SDLKey key) { return keys[key] != 0; }

Uint8 *read_keys() {
    SDL_PumpEvents();
    return SDL_GetKeyState(nullptr);
}
}  // namespace

int game_main() {
    srand(time(nullptr));
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0) {
        printf("Unable to initiailize SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (TTF_Init() != 0) {
        printf("Unable to initiailize TrueType Font engine: %s\n", SDL_GetError());
        return 1;
    }
    atexit(TTF_Quit);
    atexit(SDL_Quit);
    SDL_EnableKeyRepeat(0, 30);
    if (init_graphics() == 1) return 1;
    if (init_audio() == 1) return 1;

    int started = 0;
    int quit_requested = 0;
    int level_done = 0;
    int show_scores = 0;
    for (;;) {
        Uint32 pass_start = game_ticks();
        if (level_outcome != next_level) {
            fish_eaten = 0;
            stop_music();
        }
        if (started == 0) {
            draw_sea();
            draw_sky();
            draw_title();
            SDL_Flip(screen);
        }
        while (started == 0) {
            Uint32 title_pass_start = game_ticks();
            draw_title();
            SDL_Flip(screen);
            quit_requested = 0;
            level_done = 0;
            play_music(0);
            Uint8 *keys = read_keys();
            if (held(keys, SDLK_RETURN)) {
                started = 1;
            } else if (held(keys, SDLK_h)) {
                show_scores = 1;
            } else if (held(keys, SDLK_q) || held(keys, SDLK_ESCAPE)) {
                started = 1;
                quit_requested = 1;
                level_done = 1;
            }
            while (show_scores != 0) show_scores = 0;
            pace_pass(title_pass_start);
        }
        level_start_ticks = game_ticks();
        (void)level_done;  // level play comes here
        Uint8 *keys = read_keys();
        if (held(keys, SDLK_n) || held(keys, SDLK_q) || held(keys, SDLK_ESCAPE)) started = 0;
        if (held(keys, SDLK_y)) {
            level_done = 0;
            quit_requested = 0;
        }
        if (quit_requested != 0) {
            shutdown_audio();
            free_graphics();
            return 0;
        }
        pace_pass(pass_start);
    }
}
