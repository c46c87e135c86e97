/*
 * Opens the 640 x 480 window, loads the pictures and fonts into the globals that the drawing code
 * reads, and later shows frames and switches full screen. The video mode is set first, since
 * SDL_DisplayFormat() converts to the format of the current display. Loading stops at the first
 * failure, so the globals after it are still null. Frames are drawn onto `screen` and put up by
 * show_screen(); as toggle_full_screen() may replace that surface, its pointer must not be kept
 * across a toggle.
 */
#include "presentation/video.h"

#include <SDL_image.h>

#include <cstdio>

#include "base/data_file.h"
#include "base/data_path.h"
#include "platform/display_path.h"
#include "platform/startup_guards.h"
#include "platform/x11_display.h"
#include "presentation/asset_checks.h"
#include "presentation/text.h"

SDL_Surface *screen = nullptr;
bool screen_unseen = false;
SDL_Surface *sea_image = nullptr;
SDL_Surface *sky_image = nullptr;
SDL_Surface *penguin_image = nullptr;
SDL_Surface *fish_image = nullptr;
SDL_Surface *seabird_image = nullptr;
SDL_Surface *ice_image = nullptr;
SDL_Surface *title_image = nullptr;
TTF_Font *font = nullptr;
TTF_Font *small_font = nullptr;

namespace {
// The colour that keyed pictures leave transparent.
constexpr Uint8 key_r = 128, key_g = 255, key_b = 255;

constexpr int small_font_size = 14;

// Maps the key colour through the image's own pixel format, so it must match the pixels as loaded,
// before any conversion.
void set_key(SDL_Surface *image, Uint32 flags) {
    SDL_SetColorKey(image, flags, SDL_MapRGB(image->format, key_r, key_g, key_b));
}

// The image loader shows a PNG that lost its end marker as if nothing were
// missing, and fills the memory a forged header declares before it finds out.
SDL_Surface *load_png(const char *path) {
    return check_data_file(path, png_is_whole) ? IMG_Load(path) : nullptr;
}

// Loads a picture and converts it to the display format, optionally keyed.
// Prints load_message or convert_message and answers null on failure.
SDL_Surface *load_picture(const char *name, bool keyed, const char *load_message,
                          const char *convert_message) {
    SDL_Surface *loaded = load_png(data_path(name));
    if (loaded == nullptr) {
        say_startup_failure("%s", load_message);
        return nullptr;
    }
    // Keyed before the conversion, which carries the colour key over to the converted copy.
    // SDL_RLEACCEL lets blits skip runs of transparent pixels.
    if (keyed) set_key(loaded, SDL_SRCCOLORKEY | SDL_RLEACCEL);
    SDL_Surface *converted = SDL_DisplayFormat(loaded);
    if (converted == nullptr) {
        say_startup_failure("%s", convert_message);
        return nullptr;
    }
    SDL_FreeSurface(loaded);
    return converted;
}
}  // namespace

int init_graphics() {
    screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);
    // A second attempt is made only when leave_software_path() answers 1; the message below then
    // reports the error of that last attempt.
    if (screen == nullptr && leave_software_path() == 1)
        screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);  // once more, SDL's own way
    if (screen == nullptr) {
        say_startup_failure("Unable to set video mode: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("Brinehop", "Brinehop");
    if (screen_unseen) {
        // An empty rectangle clips everything away, whereas passing null would reset the clip to
        // the whole surface.
        SDL_Rect nothing = {0, 0, 0, 0};
        SDL_SetClipRect(screen, &nothing);
    }

    SDL_Surface *icon = load_png(data_path("images/icon.png"));
    if (icon == nullptr) {
        say_startup_failure("Unable to load icon bitmap.\n");
        return 1;
    }
    set_key(icon, SDL_SRCCOLORKEY);
    SDL_Surface *converted_icon = SDL_DisplayFormat(icon);
    if (converted_icon == nullptr) {
        say_startup_failure("Unable to convert icon bitmap.\n");
        return 1;
    }
    SDL_FreeSurface(icon);
    SDL_WM_SetIcon(converted_icon, nullptr);
    SDL_FreeSurface(converted_icon);

    // Each row names the global to fill, so the loop below can store through `handle`. The row
    // order decides which failure is reported first.
    struct Picture {
        SDL_Surface **handle;
        const char *name;
        bool keyed;
        const char *load_message;
        const char *convert_message;
    };
    const Picture pictures[] = {
        {&sea_image, "images/sea3.png", false, "Unable to load sea bitmap.\n",
         "Unable to load sea bitmap.\n"},
        {&sky_image, "images/sky2.png", false, "Unable to load sky bitmap.\n",
         "Unable to load sky bitmap.\n"},
        {&penguin_image, "images/penguin-low2.png", true, "Unable to load penguin bitmap.\n",
         "Unable to convert penguin bitmap.\n"},
        {&fish_image, "images/fish3.png", true, "Unable to load fish bitmap.\n",
         "Unable to convert fish bitmap.\n"},
        {&seabird_image, "images/seabird.png", true, "Unable to load seabird bitmap.\n",
         "Unable to convert seabird bitmap.\n"},
        {&ice_image, "images/ice2.png", false, "Unable to load ice bitmap.\n",
         "Unable to convert ice bitmap.\n"},
        {&title_image, "images/title.png", true, "Unable to load title bitmap.\n",
         "Unable to convert title bitmap.\n"},
    };
    for (const Picture &picture : pictures) {
        *picture.handle = load_picture(picture.name, picture.keyed, picture.load_message,
                                       picture.convert_message);
        if (*picture.handle == nullptr) return 1;
    }

    const char *font_file = run_file_path("font.ttf");
    font = check_data_file(font_file, font_is_whole) ? TTF_OpenFont(font_file, 22) : nullptr;
    if (font != nullptr && !font_draws_text(font)) {
        TTF_CloseFont(font);
        font = nullptr;
    }
    // Opened only after the large font has passed both checks, which cover this one too as it
    // comes from the same file.
    if (font != nullptr) small_font = TTF_OpenFont(font_file, small_font_size);
    if (font == nullptr || small_font == nullptr) {
        say_startup_failure("Unable to load font.\n");
        return 1;
    }
    return 0;
}

void show_screen() {
    if (!screen_unseen) SDL_Flip(screen);
}

void toggle_full_screen() {
    if (screen == nullptr) return;
    // Only entering full screen needs a window manager; leaving it is let through without one.
    if (showing_full_screen() == 0 && window_manager_runs() == 0) return;  // it would not fill
    if (SDL_WM_ToggleFullScreen(screen) == 0) return;
    SDL_Surface *now = SDL_GetVideoSurface();
    if (now != nullptr) screen = now;
    // The pointer follows the flags of the surface just fetched, so it matches the mode really
    // reached.
    SDL_ShowCursor(showing_full_screen() ? SDL_DISABLE : SDL_ENABLE);
}

int showing_full_screen() {
    return screen != nullptr && (screen->flags & SDL_FULLSCREEN) != 0 ? 1 : 0;
}

void free_graphics() {
    // The kept texts are matched by font pointer, so they go before the fonts close: a font opened
    // later at the same address would otherwise pass for the old one.
    forget_hud_text();
    forget_quiet_line();
    TTF_CloseFont(font);
    if (small_font != nullptr) TTF_CloseFont(small_font);
    small_font = nullptr;
    // `screen` is not in the list because SDL owns the display surface and frees it itself.
    // SDL_FreeSurface() ignores null, so pictures that were never loaded may stand here.
    SDL_Surface *images[] = {title_image, sky_image,     sea_image, penguin_image,
                             fish_image,  seabird_image, ice_image};
    for (SDL_Surface *image : images) SDL_FreeSurface(image);
}
