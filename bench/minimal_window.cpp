// The least an SDL 1.2 program can do in the game's window: the same video
// mode and flags on the same presentation path (the game's own choice of it),
// a fill of the whole screen and a flip every 40 ms, held to 40 ms a pass as
// the game's loops are. bench/cpu_share.sh sets the game's share of a core
// beside this program's. It runs until 'q' or a signal ends it. With -f or
// --fullscreen it goes full screen as the game does, right after the mode is set.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/display_path.h"

int main(int argc, char **argv) {
    bool full_screen = false;
    for (int i = 1; i < argc; i++)
        full_screen =
            full_screen || strcmp(argv[i], "-f") == 0 || strcmp(argv[i], "--fullscreen") == 0;
    choose_display_path();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        printf("Unable to initiailize SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    SDL_Surface *screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);
    if (screen == nullptr && leave_software_path() == 1)
        screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);
    if (screen == nullptr) {
        printf("Unable to set video mode: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("Brinehop", "Brinehop");  // the bench finds its window by the game's name
    if (full_screen && SDL_WM_ToggleFullScreen(screen) != 0) {
        if (SDL_GetVideoSurface() != nullptr) screen = SDL_GetVideoSurface();
        SDL_ShowCursor(SDL_DISABLE);
    }
    for (Uint32 pass = 0;; pass++) {
        const Uint32 pass_start = SDL_GetTicks();
        // A colour that changes every pass, so that every flip shows a new frame.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, pass & 0xFF, 128, 128));
        SDL_Flip(screen);
        SDL_PumpEvents();
        if (SDL_GetKeyState(nullptr)[SDLK_q]) return 0;
        const Uint32 spent = SDL_GetTicks() - pass_start;
        if (spent < 40) SDL_Delay(40 - spent);
    }
}
