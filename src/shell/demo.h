#pragma once
// The demo: a title screen left alone for 20 seconds, with no key and no pad
// button held, plays data/demo.rep, a game that the build recorded with the
// game's own code (tools/make_demo.cpp). It shows the recorded game from the
// level its title's RETURN started to the moment it went back to its title,
// at the recording's own pace, with a small "Demo" in the corner, the music
// playing on and the effects quiet. Any key or pad button ends it at once;
// the window's close button ends the game, as on the title. Afterwards the
// game is as it was before the demo, its dice seeded afresh from the time.
//
// A demo file that is missing, is no replay this game can play, or turns out
// to differ from what the game makes of it, is said once on standard error;
// the title then plays no demo. No demo plays while a game is recorded or
// played back (--record, --replay, --verify).
#include <SDL.h>

constexpr Uint32 demo_wait_ms = 20000;
// Under data/, beside the pictures and sounds.
constexpr char demo_file[] = "demo.rep";

// The title screen begins, or begins again: its wait starts over at `now`.
void title_begins(Uint32 now);
// Told by each title pass after its reading of the keys, with the pass's
// wake-up: true once the title has shown for demo_wait_ms since it began or
// since a key or pad button was last held, and a demo may play.
bool demo_due(const Uint8 *keys, Uint32 now);

// Plays the demo over the title screen and returns when it has ended. The
// caller draws the title afresh. Sets close_requested when the window's
// close button ended it.
void play_demo();
// 1 while the demo plays.
int demo_playing();
// Draws "Demo" in the top left corner while the demo plays, "Replay" while a
// recorded game is shown (--replay); nothing otherwise.
void draw_demo_mark();
