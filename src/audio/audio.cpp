#include "audio/audio.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/data_path.h"

int current_track = -1;
int effect_channels[3] = {-1, -1, -1};

namespace {
const char *const effect_files[3] = {"sounds/burp.wav", "sounds/gulp.wav", "sounds/splash.wav"};
Mix_Chunk *effect_chunks[3] = {nullptr, nullptr, nullptr};

const char *const track_files[1] = {"sounds/music.it"};
Mix_Music *music_tracks[1] = {nullptr};

// SDL plays as much of a cut-short WAV as is there; a whole file is at least
// as long as its RIFF header says. Leaves the stream at its start.
bool wav_is_whole(SDL_RWops *stream) {
    const Sint64 size = SDL_RWseek(stream, 0, RW_SEEK_END);
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    char riff[4];
    const bool whole = size >= 8 && SDL_RWread(stream, riff, sizeof riff, 1) == 1 &&
                       memcmp(riff, "RIFF", 4) == 0 && 8 + Sint64(SDL_ReadLE32(stream)) <= size;
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    return whole;
}

// The tracker loader plays an Impulse Tracker module whose last patterns or
// samples are cut short; a whole module holds every part that its header
// points to. Files of other kinds are left to the mixer to judge, except one
// too short to name its kind, which the mixer would refuse without closing.
bool module_is_whole(const char *path) {
    std::vector<Uint8> bytes;
    SDL_RWops *file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) return false;
    Uint8 chunk[4096];
    for (int got; (got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    SDL_RWclose(file);

    const Uint64 size = bytes.size();
    bool whole = true;
    // Little-endian numbers; a read past the end makes the module a broken one.
    auto number = [&](Uint64 at, int width) -> Uint64 {
        if (at + width > size) {
            whole = false;
            return 0;
        }
        Uint64 value = 0;
        for (int i = width - 1; i >= 0; i--) value = value << 8 | bytes[at + i];
        return value;
    };
    if (size < 4) return false;
    if (memcmp(bytes.data(), "IMPM", 4) != 0) return true;
    const Uint64 orders = number(0x20, 2), instruments = number(0x22, 2);
    const Uint64 samples = number(0x24, 2), patterns = number(0x26, 2);
    const Uint64 pointers = 0xC0 + orders;  // offsets of instruments, samples, patterns
    for (Uint64 i = 0; whole && i < instruments; i++) number(number(pointers + 4 * i, 4), 4);
    for (Uint64 i = 0; whole && i < samples; i++) {
        const Uint64 header = number(pointers + 4 * (instruments + i), 4);
        const Uint64 flags = number(header + 0x12, 1), frames = number(header + 0x30, 4);
        const Uint64 data = number(header + 0x48, 4);
        const bool present = flags & 0x01, compressed = flags & 0x08;
        const Uint64 frame_bytes = (flags & 0x02 ? 2 : 1) * (flags & 0x04 ? 2 : 1);
        if (present && !compressed && data + frames * frame_bytes > size) whole = false;
        if (present && compressed) number(data, 1);
    }
    for (Uint64 i = 0; whole && i < patterns; i++) {
        const Uint64 pattern = number(pointers + 4 * (instruments + samples + i), 4);
        if (pattern != 0 && pattern + 8 + number(pattern, 2) > size) whole = false;
    }
    return whole;
}

constexpr int effect_volume = 64;
constexpr int music_volume = 32;
constexpr int fade_ms = 1000;
}  // namespace

int init_audio() {
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) != 0) {
        printf("Can't open audio.\n");
        return 1;
    }
    for (int track = 0; track < 1; track++) {
        const char *path = data_path(track_files[track]);
        music_tracks[track] = module_is_whole(path) ? Mix_LoadMUS(path) : nullptr;
        if (music_tracks[track] == nullptr) {
            printf("Unable to load track.\n");
            return 1;
        }
    }
    for (int effect = 0; effect < 3; effect++) {
        SDL_RWops *stream = SDL_RWFromFile(data_path(effect_files[effect]), "rb");
        if (stream != nullptr && !wav_is_whole(stream)) {
            SDL_RWclose(stream);
            stream = nullptr;
        }
        effect_chunks[effect] = stream != nullptr ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (effect_chunks[effect] == nullptr) {
            printf("Unable to load sound.\n");
            return 1;
        }
        Mix_VolumeChunk(effect_chunks[effect], effect_volume);
    }
    return 0;
}

void play_sound(SoundEffect effect) {
    effect_channels[effect] = Mix_PlayChannelTimed(effect, effect_chunks[effect], 0, -1);
}

void play_music(int track) {
    if (track == current_track) return;
    if (current_track != -1) Mix_FadeOutMusic(fade_ms);
    Mix_FadeInMusic(music_tracks[track], -1, fade_ms);
    Mix_VolumeMusic(music_volume);
    current_track = track;
}

void stop_music() {
    Mix_HaltMusic();
    current_track = -1;
}

void shutdown_audio() {
    stop_music();
    for (int effect = 0; effect < 3; effect++) {
        Mix_HaltChannel(effect_channels[effect]);
        Mix_FreeChunk(effect_chunks[effect]);
    }
    for (Mix_Music *track : music_tracks) Mix_FreeMusic(track);
    Mix_CloseAudio();
}
