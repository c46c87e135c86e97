#pragma once
// Guards around start-up against what the player's surroundings can throw at
// the game: closed standard streams, no display, a display that goes away.

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no
// file the game opens later (the display's socket) takes a standard stream's
// number and receives what a library writes there. Call first thing in main.
void open_closed_standard_streams();

// After SDL_Init: false, with SDL's error text saying why, when SDL found no
// display and fell back to a video driver that shows no window ("offscreen",
// "dummy"). A driver the player named in SDL_VIDEODRIVER is always accepted.
bool window_can_show();

// When the window is on an X display: a lost connection to it (the server
// ended, the window killed) ends the game at once with one line on standard
// error and status 1. Xlib would otherwise call exit(), whose handlers then
// wait on the dead connection for ever.
void end_game_when_display_lost();
