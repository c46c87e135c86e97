#pragma once
// The X display under SDL. The game does not link Xlib: when SDL uses X it has
// loaded the library, and the game reaches it there.

// When the window is on an X display: a lost connection to it (the server
// ended, the window killed, the compositor under Xwayland gone) ends the game
// at once with one line on standard error and status 1, whether Xlib first
// reports the loss itself or an error about a window that went with it. Xlib
// would otherwise call exit(), whose handlers then wait on the dead connection
// for ever. X errors while the display is alive go on to the handler that was
// there before (SDL's). Call after SDL's video starts, and again whenever it
// has been restarted: SDL sets its own handlers back when its video stops.
void end_game_when_display_lost();

// What the game keeps to tell a lost display from an error on a live one:
// Xlib's XConnectionNumber, the X error handler it replaced, and the sockets of
// the window's X connections (classic SDL 1.2 draws through a second one, so
// an error there may come from the loss of the first).
struct DisplayWatch {
    int (*connection_number)(void *display);
    int (*earlier_error_handler)(void *display, void *error);
    int window_connections[2];
    int window_connection_count;
};
extern DisplayWatch display_watch;

// How long an X error with this code is worth waiting for the connection to
// hang up, in milliseconds: an error about a window or drawable that has gone
// can come from a server that is closing down, just before it hangs up.
int hang_up_wait_ms(int error_code);

// Whether any of `count` X connections (sockets) has hung up, waiting for one
// up to wait_ms. A negative socket is not watched.
bool connection_hung_up(const int *connections, int count, int wait_ms);

// The X error handler: Xlib's (Display *, XErrorEvent *). When the error's
// connection or one of the window's has hung up, it writes the line and ends
// the process with _exit(1), never running the exit handlers; otherwise it
// answers what the earlier handler answers.
int x_error_arrived(void *display, void *error);

// 0 when the window is on X and no window manager runs there (none names
// itself on the root window as the desktop conventions ask); 1 otherwise.
// Without one, SDL reports a switch to full screen that leaves the window as
// it was, showing a cut piece of the scaled picture.
int window_manager_runs();
