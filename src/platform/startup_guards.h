#pragma once
// Guards around start-up against what the player's surroundings can throw at
// the game: closed standard streams, no display. A display that goes away later
// is x11_display.h's.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no
// file the game opens later (the display's socket) takes a standard stream's
// number and receives what a library writes there. Call first thing in main.
void open_closed_standard_streams();

// A write to a socket or pipe whose far end has gone (the X server killed
// while a frame is sent to it, a closed pipe on standard output) fails with
// EPIPE instead of raising SIGPIPE, whose default ends the process at once,
// before the game can say why. The failure is then met where it surfaces:
// Xlib hands it to the handler of a lost display (x11_display.h), the game's
// own lines to the streams are checked where they matter. Call first thing
// in main.
void survive_broken_pipes();

// A failure that stops the game starting: the line (printf's format and
// arguments) on standard output. On Windows, where a player who started the
// game from Explorer sees no standard output, it shows in a message box too,
// unless standard output goes to a file or a pipe that a script reads.
void say_startup_failure(const char *format, ...) __attribute__((format(printf, 1, 2)));

// On Windows, first thing in the game's entry: the game is a window program
// without a console of its own, so that Explorer opens none for it; started
// from a console, it writes its answers (--help, --version, --verify) there.
// Standard streams already redirected to a file or pipe stay as they are.
// Elsewhere it does nothing.
void use_parent_console();

// Before SDL_Init: with no display, classic SDL 1.2 falls back to drawing in
// letters through libcaca, whose terminal back end ends the whole process
// where the terminal is unknown (TERM unset: "Error opening terminal"), before
// the game can say why it cannot start. Unless the player chose SDL's video
// driver or libcaca's, libcaca is given its back end that draws nowhere, and
// window_can_show() then refuses the fallback as it refuses the others.
void keep_text_fallback_off_the_terminal();

// After SDL_Init: false, with SDL's error text saying why, when SDL found no
// display and fell back to a video driver that shows no window ("offscreen",
// "dummy"; classic SDL 1.2's "caca" and "aalib", which draw the game in
// letters on the terminal). A driver the player named in SDL_VIDEODRIVER is
// always accepted. Refusing, it stops SDL's video.
bool window_can_show();

// The decision behind it: whether SDL's video driver `driver` serves the game
// when the player's SDL_VIDEODRIVER is `chosen` (null or empty: unset).
bool video_driver_serves(const char *driver, const char *chosen);
