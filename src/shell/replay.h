#pragma once
// Recording a game and playing a recording back. While recording, everything
// the game reads from outside goes to the file: the seed of its dice,
// every value of the clock, every reading of the keys (as the screen sees
// them) and the request to close the window; at each level's end what came of
// it. Playing back, the clock and the keys answer from the file instead, and
// each level's end is checked against the recording.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class ReplayMode { off, recording, verifying };
extern ReplayMode replay_mode;

// Thrown from the clock, the keys or a level's end while a recording plays
// back, to leave the game's loops: the status and the line to print.
struct ReplayStop {
    int status;
    std::string line;
};

// The seed start_up() gives the game's dice (base/own_rand.h): the time, or
// the recording's while one is recorded or plays back.
unsigned game_seed();

// Records the game for `path`: into a part file beside it, which
// stop_recording() puts in place, so that a replay already there stays whole
// until the game ends. A file that exists and is not a replay is left as it
// is. 0, or -1 with a message in `error`.
int start_recording(const char *path, char *error, size_t error_size);
// Records onto an open file with the given seed, over the clock now in use.
void record_onto(FILE *file, uint32_t seed);
// Writes the game's end, closes the file and gives the clock back; a
// recording start_recording() began is put in place, or stays in its part
// file, said on standard error, when it could not be written whole or moved.
void stop_recording();

// Plays back the recording in `data` (`size` bytes), checked as a whole first:
// the clock and the keys answer from it, no pass sleeps. `name` is how lines
// name the file. 0, or -1 with the line for status 2 in `error`.
int start_playback(const unsigned char *data, size_t size, const char *name, char *error,
                   size_t error_size);
// After the game has ended by itself: throws the ReplayStop that tells how the
// recording compares (status 0 when every level ended as recorded).
[[noreturn]] void finish_playback();
void stop_playback();
// Plays the recording on without the game up to and including the first
// reading of the keys in which `key` is held: whatever the game read before
// it (its start-up, a title screen) is passed over. 0, or -1 when a level's
// end comes first or the recording stops.
int skip_playback_past(SDLKey key);
// While a recording plays back, called at each reading of the keys before
// the reading is taken from the recording; it may throw to end the playing.
extern void (*playback_watch)();

// Called by read_keys(): while recording, the clock read while the keys are
// being worked out is not recorded (the reading itself is); record_keys()
// records what the reading came to: the keys, the keys that went down since
// the last reading, the close request and the loss of focus, each written only
// when it changed. Playing back, play_back_keys() sets all four from the
// recording and answers true.
void hold_clock(bool held);
bool play_back_keys(Uint8 *keys, Uint8 *went_down, int *close, int *focus_lost);
void record_keys(const Uint8 *keys, const Uint8 *went_down, int close, int focus_lost);

// Called by the main loop around each level.
void replay_level_begins();
void replay_level_ends();

// A 64-bit hash of the world: penguin, fish, seabirds and particles, field by field.
uint64_t world_hash();

// --verify FILE: plays the recording back without showing it and prints one
// line. 0 when every level ended as recorded, 1 at the first difference, 2 for
// a file that is not a replay this game can play.
int verify_replay(const char *path);
// --replay FILE: shows the recorded game in the window at its own pace, with
// its sound and a small "Replay" in the corner. The window's close button, q
// or ESC end it; p or Pause pause it and play it on; F11, Alt+Enter and m do
// what they do on every screen; other keys do nothing. 0 at its end, 1 when it differs
// from the recording, 2 for a file that is not a replay this game can play.
int watch_replay(const char *path);
// True while --replay shows a recorded game.
bool replay_shown();
