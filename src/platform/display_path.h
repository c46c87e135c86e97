#pragma once
// How finished frames reach the window. Under sdl12-compat, SDL2 shows every
// frame through an OpenGL renderer by default, which on a machine without a GPU
// driver costs far more than the game's own drawing. On X11 SDL can instead put
// the frame into the window's own framebuffer (shared memory where the server
// offers it) with its software renderer; a native Wayland window cannot be shown
// that way, so the game asks for it only when the window will be on X11.

// 1 when SDL's video will go through X11: DISPLAY is set and SDL_VIDEODRIVER is
// unset, empty or "x11" (either may be null, which means unset).
int software_path_fits(const char *display, const char *video_driver);

// Before SDL_Init: on X11, sets SDL_RENDER_DRIVER=software and
// SDL_FRAMEBUFFER_ACCELERATION=0, each only where the user has not set it; on
// every path, the filter that scales the picture full screen (below).
void choose_display_path();

// The filter sdl12-compat scales the picture with when it fills a larger window
// or the screen: SDL12COMPAT_SCALE_METHOD, set to full_screen_scale_method only
// where the user has not set it.
extern const char *const full_screen_scale_method;
void choose_scale_method();

// After the video mode could not be set on that path: takes back the variables
// the game set and restarts SDL's video, so that the mode can be tried once more
// on SDL's default path. 1 when the video is ready for that second try; 0 when
// the game had set nothing (or took it back before) or the video did not start
// again, with SDL's error text then telling why.
int leave_software_path();
