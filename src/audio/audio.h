#pragma once
// The three sound effects, each on its own mixer channel, and the music.
enum SoundEffect { burp = 0, gulp = 1, splash = 2 };

extern int current_track;       // -1 when no music has been started since the last stop
extern int effect_channels[3];  // per effect, the channel it last started on; -1 for none

// The mixer's buffer, in frames of 22050 Hz, and what the sound server is
// asked to hold for the game's stream: together they make the time from an
// effect asked for to the effect heard (docs/performance.md, "Sound in time
// with the picture"). On sdl12-compat, 512 frames (23 ms) and
// PULSE_LATENCY_MSEC=75. On classic SDL 1.2, 1024 frames, which its
// PulseAudio driver halves to 512 while it has the server hold two of the
// 1024 (93 ms); there PULSE_LATENCY_MSEC stays unset, as with it the driver
// can wait forever for room in the stream (a game hung at its exit).
int mixer_buffer_frames();
const char *chosen_pulse_latency();  // nullptr: none
// Sets PULSE_LATENCY_MSEC to chosen_pulse_latency() unless the player has set
// it; init_audio calls it before it opens the mixer.
void choose_audio_latency();

int init_audio();
void play_sound(SoundEffect effect);
void play_music(int track);
void stop_music();
void shutdown_audio();

// Mute: music and effects fall silent together while the mixer plays on, so
// the music carries on unheard and comes back where it has got to. Effects
// and music started while muted stay silent. The game starts unmuted.
void toggle_mute();
int audio_muted();  // 1 while muted
// The effects alone silenced, as the mute silences them, while the music
// plays on: for the demo on the title screen. 1 to silence, 0 to let them
// sound again (unless muted).
void quiet_effects(int quiet);

// The music held where it is while a level is paused, and let go on again.
// halt_paused_music() silences music held by a level that is left from its
// pause, and leaves the mixer ready to play the next track.
void pause_music();
void resume_music();
void halt_paused_music();
