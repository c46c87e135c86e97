#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstdio>

enum LevelOutcome { lost = 0, won = 1, quit = 2, next_level = 3 };

extern LevelOutcome level_outcome;
extern uint32_t level_start_ticks;
extern int32_t next_level_fish;

// The command line, read as GNU programs read theirs. -f or --fullscreen
// starts full screen; --help and --version (whichever comes first) print
// their answer instead of playing; --record FILE (or --record=FILE) plays and
// records the game onto FILE, --replay FILE shows a recorded game and
// --verify FILE plays one back unseen and tells whether it ends as recorded.
// An unknown option, one of the last three without its FILE or two of them
// together are an error: `error` says which. A word that is no option means
// nothing; after "--" no word is an option.
enum class OptionAnswer { play, help, version, error };
enum class ReplayUse { none, record, replay, verify };
struct Options {
    bool full_screen = false;
    OptionAnswer answer = OptionAnswer::play;
    ReplayUse replay_use = ReplayUse::none;
    const char *replay_file = nullptr;
    char error[160] = "";
};
Options read_options(int argc, char **argv);
// Prints options.error and where to find help on `err`, as GNU programs do; 2.
int print_option_error(const Options &options, FILE *err);
// Prints the usage or the version on `out`; 0, or 1 when it could not be written.
int print_answer(OptionAnswer answer, FILE *out);
// Set from -f: game_main() goes full screen once the window is up.
extern int start_full_screen;

// Start-up and the main loop: what main() returns.
int game_main();
// SDL, the font engine, the window, pictures, font and sounds; 1 after a failure.
int start_up();
// The title screen, levels and prompts until the player quits from the title.
int main_loop();
// The screens of main_loop() without its ending: the title, the levels, their
// prompts and the high scores until the player quits or closes the window.
// With `from_level` it begins where a RETURN on the title leaves the title,
// at the level's start, and returns as the game goes back to the title: the
// demo plays its recorded game so.
void play_screens(bool from_level);

// Plays one whole level; sets level_outcome and returns 1.
int run_level();
// The first part of a level frame: the scene drawn, fish eaten, the particles
// drawn and then moved, the screen flipped.
void show_frame(double dt);
// The part after the keys: penguin, fish and birds moved, bubbles and splash.
void move_world(double dt, int input_bits);
// The bubbles and splash around the penguin after it moved: a bubble at the
// beak now and then, a splash where it crossed the water line, the trail.
void emit_penguin_effects(double dt);

struct HighScore {
    const char *name;
    int32_t score;
};
extern const HighScore high_scores[10];
int show_high_scores();
void draw_high_scores(const HighScore *table);

// The keyboard, read once a pass by every screen, with the gamepad's buttons
// turned into the keys they mean on that screen (shell/pad.h). begin_screen()
// is called as a screen begins: a key that moves between screens (RETURN, 'h',
// 'q', ESC, 'y', 'n') or a pad button held at that moment reads as released
// until it has been let go. read_keys() pumps SDL's events, notes a request to
// close the window in close_requested, and answers the held keys as this
// screen sees them.
enum GameScreen { title_screen, level_screen, scores_screen, prompt_screen };
void begin_screen(GameScreen shown);
// As the demo is broken off by a key or a pad button: every key held now, not
// only the screen keys, reads as released until it has been let go, and the
// pad's buttons held now are carried by the next begin_screen().
void hold_over_keys();
const Uint8 *read_keys();
extern int close_requested;
// No key is lost between two readings: one that went down since the last
// reading reads as held at this one, even if it was let go in between, and
// key_went_down() answers 1 for it. SDL's queue is emptied at every reading;
// focus_lost is 1 when this reading found that the window lost the keyboard
// or was minimised since the last one.
int key_went_down(SDLKey key);
// 1 when `key` went down since the last reading with Alt held at that moment,
// as its own event tells: however quick the taps, Alt let go by the reading
// or pressed after the key do not change it.
int key_went_down_with_alt(SDLKey key);
// The first half of read_keys(): empties SDL's event queue, noting the keys
// that went down (key_went_down), a request to close the window
// (close_requested) and a loss of focus that still holds (focus_lost).
void take_events();
// The keys as the last reading answered them, on whatever screen it was (all
// released before the first reading). A recording holds them, SDL's own
// key state it does not.
const Uint8 *last_keys();
extern int focus_lost;

// F11 and Alt+Enter, watched by read_keys() on the keys as this screen sees
// them: a new press of either toggles full screen once, however long it is
// held. The RETURN of an Alt+Enter (RETURN going down while Alt is held, as
// its key-down event tells; the keys as read when no event was taken) reads as
// released until it is let go, so it means nothing to the screens. Answers 1
// when it toggled.
int watch_full_screen_keys(Uint8 *keys);
// 'm', watched by read_keys() the same way: a new press mutes or unmutes the
// music and effects once, however long it is held. No screen reads 'm'.
// Answers 1 when it toggled.
int watch_mute_key(const Uint8 *keys);

// While a recorded game is shown (the title's demo, --replay): the keys the
// viewer holds or tapped since the last look, read from SDL itself (the
// recorded game reads its own), into `keys` (SDLK_LAST bytes). F11, Alt+Enter
// and m act on them as on every screen; the RETURN of an Alt+Enter reads as
// released. `closed` is 1 when the window's close button was pressed.
void read_viewer_keys(Uint8 *keys, int *closed);

// The keys that matter on the title screen, as the line under its panel
// names them: the pad's buttons too while one is open.
const char *title_keys_line();

// Every screen's pass draws, flips, waits here and then reads the keys, so a
// key is read as late as it can be. Sleeps until 40 ms after the last wake-up
// and answers this wake-up: last_wake + 40, or now when the pass overran (the
// passes then count from now, with no backlog to make up). A screen's first
// pass counts from the moment the screen began.
Uint32 wait_for_pass(Uint32 last_wake);
