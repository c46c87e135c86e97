/*
 * Compares the version of the SDL library loaded at run time.
 */
#include "platform/sdl_library.h"

#include <SDL.h>

bool on_sdl12_compat() {
    const SDL_version *linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}
