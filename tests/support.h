#pragma once
// Shared fixtures: a screen without a window, a clock and random numbers the
// test controls, and a way to run the built game in a scratch folder.
#include <SDL.h>

#include <deque>
#include <string>

// Creates a software 16-bit (5-6-5) surface and makes it the game's screen.
SDL_Surface *make_test_screen(int width = 640, int height = 480);
void free_test_screen();

// The game's clock, stood still at `start`; advance it by hand. game_delay
// moves it forward too, so pacing never sleeps in a test.
void use_fake_clock(Uint32 start);
void advance_clock(Uint32 ms);
extern Uint32 fake_now;

// The game's rand() answers these values in turn, then `fallback` forever.
// With the default fallback 1 no chance of the game fires (1 mod n != 0).
void use_scripted_rand(std::deque<int> values, int fallback = 1);
extern std::deque<int> scripted_values;
extern long rand_draws;  // how many numbers the game has drawn since use_scripted_rand

// Gives the real clock and rand() back to the game.
void restore_platform();

// A scratch copy of the build's run-time folder (data/ and font.ttf).
std::string make_run_copy();
void remove_tree(const std::string &dir);

struct GameRun {
    int status;          // exit status, or -1 when the game died of a signal
    std::string output;  // what it printed on standard output
};
// Runs the built game with `dir` as working directory, dummy video and audio,
// and gives up after timeout_s seconds (the run then reports status -1).
// `env` adds VAR=value words to the game's environment after the dummy
// drivers, so it can override them (e.g. "SDL_AUDIODRIVER=disk").
GameRun run_game(const std::string &dir, int timeout_s = 20, const std::string &env = "");
