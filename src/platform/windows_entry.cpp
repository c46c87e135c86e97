// The game's entry on Windows. The game is a window program (no console opens
// for it from Explorer), entered here rather than at main(), which SDL 1.2's
// header names SDL_main on Windows. SDL 1.2's own entry (SDLmain) is not used:
// it would start SDL before the options are read and send standard output
// and error into files beside the program.
#ifdef _WIN32
#include <SDL.h>
#include <windows.h>

#include <cstdlib>

#include "platform/startup_guards.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    use_parent_console();
    return SDL_main(__argc, __argv);
}
#endif
