// Renders the game's music as SDL_mixer plays it, for bench/music_libraries.sh:
// the module is played from its start into SDL's disk audio driver, which the
// script points at a file and lets run as fast as it can
// (SDL_DISKAUDIODELAY=0); the program ends once SECONDS of sound are written.
// The same code is built against each SDL_mixer (and its module library)
// being compared, for Linux and for Windows.
//   music_render MODULE SECONDS OUT.raw
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

// SDL 1.2's header names main SDL_main on Windows, for its own entry; this is
// a console program with its own.
#undef main

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: music_render MODULE SECONDS OUT.raw\n");
        return 2;
    }
    const long wanted = atol(argv[2]) * 22050L * 4;
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) != 0) {
        fprintf(stderr, "music_render: no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Music *music = Mix_LoadMUS(argv[1]);
    if (music == nullptr || Mix_PlayMusic(music, 0) != 0) {
        fprintf(stderr, "music_render: cannot play %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    // Given up after 10 s without the file (the driver writes elsewhere) and
    // after 120 s in all: the disk driver without a delay writes as fast as
    // the disk takes it.
    for (int waited = 0; waited < 120000; waited += 10) {
        struct stat info;
        const bool there = stat(argv[3], &info) == 0;
        if (there && info.st_size >= wanted) break;
        if (!there && waited >= 10000) {
            fprintf(stderr, "music_render: nothing written to %s\n", argv[3]);
            break;
        }
        SDL_Delay(10);
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
