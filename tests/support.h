#pragma once
// Shared fixtures: a screen without a window, random numbers the test
// controls, the main loop run pass by pass, and a way to run the built game
// in a scratch folder; the clock, the pass hook and the held keys come from
// tools/driving.h.
#include <SDL.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct Options;  // shell/shell.h

#include "driving.h"  // the fake clock, the pass hook and the held keys

// Creates a software 16-bit (5-6-5) surface and makes it the game's screen.
SDL_Surface *make_test_screen(int width = 640, int height = 480);
void free_test_screen();

// The game's rand() answers these values in turn, then `fallback` forever.
// With the default fallback 1 no chance of the game fires (1 mod n != 0).
void use_scripted_rand(std::deque<int> values, int fallback = 1);
extern std::deque<int> scripted_values;
extern long rand_draws;  // how many numbers the game has drawn since use_scripted_rand

// The game's rand() answers from a fixed-seed generator of its own (0 .. 2^31 - 2),
// the same sequence on every run; rand_draws counts the draws.
void use_seeded_rand(unsigned seed);

// Puts a request to close the window (SDL_QUIT) on SDL's event queue, as the
// window manager's close button does.
void request_close();
// Puts a key event (SDL_KEYDOWN or SDL_KEYUP) for `key` on SDL's event queue.
void push_key(Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE);
// Puts a focus event on SDL's event queue: `state` (SDL_APPINPUTFOCUS,
// SDL_APPACTIVE) gained or, with gain 0, lost.
void push_active(Uint8 gain, Uint8 state);

// Opens the video (whatever driver SDL_VIDEODRIVER names) and the font engine,
// makes the build's run-time folder the working directory and loads the
// window, pictures and font as the game does. No audio. 0 on success.
int open_game_graphics();
void close_game_graphics();
// After the game has freed its pictures and font itself (quitting from the title).
void forget_game_graphics();

// 1 when the screen shows the HUD's teal strip at its top right corner: a level
// frame, or a prompt drawn over the last one; not the title or high-score screen.
bool hud_showing();

// What the pass that has just slept belonged to, told at a pass hook from what
// the game leaves behind. A level frame draws random numbers, shows the HUD,
// has fish left and the music on. The first hook after a level comes after the
// first prompt pass (fish all eaten, or the music stopped) or after the first
// title pass (no HUD); a level's last frame and the rest of its main-loop pass
// take more than 40 ms and sleep not. Everything else (title, prompt after its
// first pass, high-score screen) draws no random numbers.
enum class PassKind { level_frame, first_after_level, other };
struct PassWatch {
    long draws_seen = 0;
    PassKind classify();
};

// Where the main loop is when a pass hook runs.
struct Moment {
    PassKind kind;
    int level;  // levels started so far
    int frame;  // frame of the current level (level frames only)
};

// Opens the game's graphics (open_game_graphics) and sets the game as its main
// loop first finds it: no key held, the fake clock at 100000 ms, rand() seeded
// with `seed`, the last game lost, two fish for the next level, none eaten and
// no music playing. 0 on success.
int open_new_game(unsigned seed);
// After open_new_game: no key held, the real clock and rand() back, the
// graphics closed.
void close_new_game();

// Runs main_loop() until it returns and answers its status. `script` runs at
// every pass hook, told where the loop is; a hook past pass_limit throws. The
// tick guard watches the clock. A loop that returns 0 has freed the game's
// graphics on its way out, so they are forgotten.
int run_main_loop(const std::function<void(const Moment &)> &script, int pass_limit);

// Whether the screen shows `text` centred where a prompt stands (320, 240).
bool prompt_shows(const char *text);

// The fish in the last live slot goes where the penguin is: the next frame
// eats it (eating the last slot moves no other fish).
void feed_one();
// Fish far from the penguin and from the ice, so that nothing eats them.
void park_fish();
// A penguin under water, clear of the ice of the first layout.
void swim_at(int x, int y, double heading, double speed, int dash_timer = 0);

// One pixel of a 16-bit surface, and of the game's screen.
Uint16 pixel_of(SDL_Surface *surface, int x, int y);
Uint16 pixel(int x, int y);

// read_options() on the command line "brinehop" and then `words`.
Options read_words(const std::vector<const char *> &words);
// That command line as a shell shows it, each word after the program's name
// in quotes: for SCOPED_TRACE.
std::string command_line(const std::vector<const char *> &words);

// How many pixels of the screen block at (left, top) differ from `text`
// rendered white on teal as the game renders it; -1 when it cannot be rendered.
int text_mismatches(const char *text, int left, int top);
// The same for a text centred on (x, y), as draw_text_centered places it.
int centred_text_mismatches(const char *text, int x, int y);

// A new empty folder of its own in the system's folder for temporary files,
// named brinehop-<kind>-<six hex digits>.
std::string make_scratch_folder(const char *kind);
// A scratch copy of the build's run-time folder (data/ and font.ttf).
std::string make_run_copy();
void remove_tree(const std::string &dir);

// The built game run to its end with `words` (as the shell reads them) in its
// run-time folder on the dummy drivers, its standard error through `err_path`.
struct ExeRun {
    int status = -1;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};
ExeRun run_brinehop(const std::string &words, const std::string &err_path);

struct GameRun {
    int status;          // exit status, or -1 when the game died of a signal
    std::string output;  // what it printed on standard output
    long peak_kb = -1;   // its peak resident memory, from run_game_measuring_memory
};
// Runs the built game with `dir` as working directory, dummy video and audio,
// and gives up after timeout_s seconds (the run then reports status -1).
// `env` adds VAR=value words to the game's environment after the dummy
// drivers, so it can override them (e.g. "SDL_AUDIODRIVER=disk").
GameRun run_game(const std::string &dir, int timeout_s = 20, const std::string &env = "");

// run_game from a child process of the test's own, so that the largest
// resident size among the processes it waited for is the game's, not that of
// an earlier run of the same test program: GameRun::peak_kb.
GameRun run_game_measuring_memory(const std::string &dir, int timeout_s = 20,
                                  const std::string &env = "");

// A bitmap-only OpenType font (an "OTB"), as a terminal font comes: one strike
// of 4 x 8 pixel glyphs, hollow boxes, for the printable ASCII characters, in
// EBLC/EBDT tables and no outlines. Whole, and the font engine opens it.
std::string bitmap_only_font();
