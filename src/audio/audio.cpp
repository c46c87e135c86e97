#include "audio/audio.h"

#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>

#include "audio/sound_checks.h"
#include "base/data_file.h"
#include "base/data_path.h"
#include "base/platform.h"
#include "platform/posix_calls.h"
#include "platform/sdl_library.h"
#include "platform/startup_guards.h"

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

// Per effect, under the mixer's lock: whether its last start has not been
// mixed yet, the starts owed to it, and the pass it was last asked for in.
// Asked for again in a later pass before the mixer has mixed any of the
// first start, the effect would restart unheard and be heard once; instead
// the mixer starts it again as soon as it has mixed the first (a splash out
// of the water and the splash back in two frames later are two splashes).
// Asked for twice in one pass it starts once, as the design has it.
bool unheard[3] = {false, false, false};
int owed[3] = {0, 0, 0};
Uint32 asked_in_pass[3] = {0, 0, 0};

// After each of the mixer's periods, in its thread with its lock held: every
// start made before the period has been mixed, and the starts owed are made.
void after_mixing(void *, Uint8 *, int) {
    for (int effect = 0; effect < 3; effect++) {
        unheard[effect] = owed[effect] > 0;
        if (owed[effect] == 0) continue;
        owed[effect]--;
        Mix_PlayChannelTimed(effect, effect_chunks[effect], 0, -1);
    }
}
}  // namespace

int mixer_buffer_frames() { return on_sdl12_compat() ? 512 : 1024; }

const char *chosen_pulse_latency() { return on_sdl12_compat() ? "75" : nullptr; }

void choose_audio_latency() {
    const char *latency = chosen_pulse_latency();
    if (latency != nullptr) setenv("PULSE_LATENCY_MSEC", latency, 0);
}

int init_audio() {
    choose_audio_latency();
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, mixer_buffer_frames()) != 0) {
        say_startup_failure("Can't open audio.\n");
        return 1;
    }
    for (int track = 0; track < 1; track++) {
        const char *path = data_path(track_files[track]);
        music_tracks[track] = check_data_file(path, module_is_whole) ? Mix_LoadMUS(path) : nullptr;
        if (music_tracks[track] == nullptr) {
            say_startup_failure("Unable to load track.\n");
            return 1;
        }
    }
    for (int effect = 0; effect < 3; effect++) {
        const char *path = data_path(effect_files[effect]);
        SDL_RWops *stream =
            check_data_file(path, wav_is_whole) ? SDL_RWFromFile(path, "rb") : nullptr;
        effect_chunks[effect] = stream != nullptr ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (effect_chunks[effect] == nullptr) {
            say_startup_failure("Unable to load sound.\n");
            return 1;
        }
        Mix_VolumeChunk(effect_chunks[effect], effect_volume);
    }
    Mix_SetPostMix(after_mixing, nullptr);
    return 0;
}

void play_sound(SoundEffect effect) {
    SDL_LockAudio();
    if (unheard[effect] && asked_in_pass[effect] != passes_ended) owed[effect]++;
    asked_in_pass[effect] = passes_ended;
    effect_channels[effect] = Mix_PlayChannelTimed(effect, effect_chunks[effect], 0, -1);
    unheard[effect] = true;
    SDL_UnlockAudio();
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
    Mix_SetPostMix(nullptr, nullptr);
    for (int effect = 0; effect < 3; effect++) {
        unheard[effect] = false;
        owed[effect] = 0;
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
