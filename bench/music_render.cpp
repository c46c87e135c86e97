// Renders the game's music as SDL_mixer plays it, for bench/music_libraries.sh:
// SECONDS of the module from its first sample, as the game opens the mixer
// (22050 Hz, 16-bit stereo, periods of 512 frames as on sdl12-compat) and at
// the game's music volume, written to OUT.raw (16-bit little-endian stereo).
// The sound is taken where SDL_mixer hands it to SDL (Mix_SetPostMix), so what
// is written is the mixer's and its module library's own, whichever audio
// driver runs it; the script runs SDL's disk driver without a delay, which
// mixes as fast as it can. The same code is built against each SDL_mixer (and
// its module library) being compared, for Linux and for Windows.
//   music_render MODULE SECONDS OUT.raw
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// SDL 1.2's header names main SDL_main on Windows, for its own entry; this is
// a console program with its own.
#undef main

namespace {
constexpr int rate = 22050;
constexpr int period_frames = 512;
constexpr int game_music_volume = 32;

// Filled by the mixer's thread under the audio lock, from the first period
// mixed after the music started.
std::vector<Uint8> rendered;
size_t wanted_bytes = 0;
bool recording = false;

void keep(void *, Uint8 *stream, int len) {
    if (!recording || rendered.size() >= wanted_bytes) return;
    const size_t take = std::min(wanted_bytes - rendered.size(), static_cast<size_t>(len));
    rendered.insert(rendered.end(), stream, stream + take);
}

size_t rendered_bytes() {
    SDL_LockAudio();
    const size_t bytes = rendered.size();
    SDL_UnlockAudio();
    return bytes;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: music_render MODULE SECONDS OUT.raw\n");
        return 2;
    }
    wanted_bytes = static_cast<size_t>(atoi(argv[2])) * rate * 4;
    rendered.reserve(wanted_bytes);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(rate, AUDIO_S16LSB, 2, period_frames) != 0) {
        fprintf(stderr, "music_render: no audio: %s\n", SDL_GetError());
        return 1;
    }
    int got_rate = 0, got_channels = 0;
    Uint16 got_format = 0;
    Mix_QuerySpec(&got_rate, &got_format, &got_channels);
    if (got_rate != rate || got_format != AUDIO_S16LSB || got_channels != 2) {
        fprintf(stderr, "music_render: the mixer runs at %d Hz, format %#x, %d channels\n",
                got_rate, got_format, got_channels);
        return 1;
    }
    Mix_Music *music = Mix_LoadMUS(argv[1]);
    if (music == nullptr) {
        fprintf(stderr, "music_render: cannot load %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    Mix_SetPostMix(keep, nullptr);
    Mix_VolumeMusic(game_music_volume);
    SDL_LockAudio();
    const int played = Mix_PlayMusic(music, 0);
    recording = played == 0;
    SDL_UnlockAudio();
    if (played != 0) {
        fprintf(stderr, "music_render: cannot play %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    // At most 120 s: the disk driver without a delay mixes many times faster
    // than real time, another driver in real time.
    for (int waited = 0; rendered_bytes() < wanted_bytes && waited < 120000; waited += 10)
        SDL_Delay(10);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    if (rendered.size() < wanted_bytes) {
        fprintf(stderr, "music_render: only %zu of %zu bytes mixed in 120 s\n", rendered.size(),
                wanted_bytes);
        return 1;
    }
    FILE *out = fopen(argv[3], "wb");
    if (out == nullptr || fwrite(rendered.data(), 1, rendered.size(), out) != rendered.size() ||
        fclose(out) != 0) {
        fprintf(stderr, "music_render: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
