#pragma once
// The three sound effects, each on its own mixer channel, and the music.
enum SoundEffect { burp = 0, gulp = 1, splash = 2 };

extern int current_track;       // -1 when no music has been started since the last stop
extern int effect_channels[3];  // per effect, the channel it last started on; -1 for none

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
