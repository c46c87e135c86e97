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
extern TTF_Font *small_font;  // the same face, small, for quiet lines

// Set before init_graphics() when nothing drawn will be looked at (a recording
// played back unseen): the screen is made with an empty clip rectangle, so
// that every blit and fill onto it stops at once, and show_screen() flips
// nothing. What is drawn never changes the game, only what it shows.
extern bool screen_unseen;
// Shows what has been drawn onto `screen`: SDL_Flip, unless screen_unseen.
void show_screen();

// 0 when the window is open and everything is loaded; 1 after the first
// failure, with its message printed on standard output.
int init_graphics();
void free_graphics();

// Full screen: the same 640 x 480 picture, scaled by the library to the largest
// size that fits the screen, centred on black. toggle_full_screen() switches
// between the window and full screen and takes `screen` afresh from the library;
// where the library or the window system cannot switch, everything stays as it
// was. The mouse pointer is hidden while full screen. 1 while full screen.
void toggle_full_screen();
int showing_full_screen();
