#pragma once
// The window, the pictures and the font, loaded once at start-up.
#include <SDL.h>
#include <SDL_ttf.h>

extern SDL_Surface *screen;
extern SDL_Surface *sea_image;
extern SDL_Surface *sky_image;
extern SDL_Surface *penguin_image;
extern SDL_Surface *fish_image;
extern SDL_Surface *seabird_image;
extern SDL_Surface *ice_image;
extern SDL_Surface *title_image;
extern TTF_Font *font;

// 0 when the window is open and everything is loaded; 1 after the first
// failure, with its message printed on standard output.
int init_graphics();
void free_graphics();
