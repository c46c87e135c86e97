#include "audio/audio.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "audio/sound_checks.h"
#include "base/data_file.h"
#include "base/data_path.h"

int current_track = -1;
int effect_channels[3] = {-1, -1, -1};

namespace {
const char *const effect_files[3] = {"sounds/burp.wav", "sounds/gulp.wav", "sounds/splash.wav"};
Mix_Chunk *effect_chunks[3] = {nullptr, nullptr, nullptr};

const char *const track_files[1] = {"sounds/music.it"};
Mix_Music *music_tracks[1] = {nullptr};

constexpr int effect_volume = 64;
constexpr int music_volume = 32;
constexpr int fade_ms = 1000;

bool muted = false;
bool effects_quiet = false;

int channel_volume() { return muted || effects_quiet ? 0 : MIX_MAX_VOLUME; }
}  // namespace

int init_audio() {
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) != 0) {
        printf("Can't open audio.\n");
        return 1;
    }
    for (int track = 0; track < 1; track++) {
        const char *path = data_path(track_files[track]);
        music_tracks[track] = check_data_file(path, module_is_whole) ? Mix_LoadMUS(path) : nullptr;
        if (music_tracks[track] == nullptr) {
            printf("Unable to load track.\n");
            return 1;
        }
    }
    for (int effect = 0; effect < 3; effect++) {
        const char *path = data_path(effect_files[effect]);
        SDL_RWops *stream =
            check_data_file(path, wav_is_whole) ? SDL_RWFromFile(path, "rb") : nullptr;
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
    Mix_VolumeMusic(muted ? 0 : music_volume);
    current_track = track;
}

void stop_music() {
    Mix_HaltMusic();
    current_track = -1;
}

void pause_music() { Mix_PauseMusic(); }
void resume_music() { Mix_ResumeMusic(); }
void halt_paused_music() {
    Mix_HaltMusic();
    Mix_ResumeMusic();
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

// Every channel at volume 0 silences the effects whatever their own volume,
// and keeps them silent when they start again; unmuted, the channels are
// back at full and each effect sounds at its own volume.
void toggle_mute() {
    muted = !muted;
    Mix_Volume(-1, channel_volume());
    Mix_VolumeMusic(muted ? 0 : music_volume);
}

int audio_muted() { return muted ? 1 : 0; }

void quiet_effects(int quiet) {
    effects_quiet = quiet != 0;
    Mix_Volume(-1, channel_volume());
}
