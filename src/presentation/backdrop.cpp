/*
 * Paints the background straight onto the shared screen surface, tiling the sky and sea pictures
 * so that they meet at half the screen's height. The title panel is centred over that line, and
 * the line of keys below it reuses draw_sea() under a clip rectangle to wipe its old text.
 */
#include "presentation/backdrop.h"

#include "base/game_math.h"
#include "base/platform.h"
#include "presentation/text.h"
#include "presentation/video.h"

void draw_sky() {
    const int W = screen->w, half = screen->h / 2;
    const int w = sky_image->w, h = sky_image->h;
    // With half 240 and tiles 100 high, rows 0 and 1 are whole and row 2 is cut to 40; a half of
    // 200 leaves row 2 empty, and it is skipped.
    for (int r = 0; r <= half / h; r++) {
        SDL_Rect source = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
        // The last row is cut so that the sky ends exactly at the water line.
        if (r == half / h) source.h = static_cast<Uint16>(half % h);
        if (source.h == 0) continue;
        for (int c = 0; c <= W / w; c++) {
            SDL_Rect place = {static_cast<Sint16>(c * w), static_cast<Sint16>(r * h), 0, 0};
            SDL_UpperBlit(sky_image, &source, screen, &place);
        }
    }
}

void draw_sea() {
    const int W = screen->w, H = screen->h, half = H / 2;
    const int w = sea_image->w, h = sea_image->h;
    // Adding half % h puts the first row exactly on the water line: for half 240 and h 100, 2 *
    // 100 + 40 = 240. Tiles past the edges are clipped.
    for (int r = half / h; r <= H / h; r++) {
        for (int c = 0; c <= W / w; c++) {
            SDL_Rect place = {static_cast<Sint16>(c * w), static_cast<Sint16>(r * h + half % h), 0,
                              0};
            SDL_UpperBlit(sea_image, nullptr, screen, &place);
        }
    }
}

void draw_title() {
    const int tw = title_image->w, th = title_image->h;
    SDL_Rect panel = {static_cast<Sint16>(screen->w / 2 - tw / 2),
                      static_cast<Sint16>(screen->h / 2 - th / 2), static_cast<Uint16>(tw),
                      static_cast<Uint16>(th)};
    Uint32 t = game_ticks() % 600;
    // One full wave in 600 ticks: v goes from 16 up to 32 at t = 150 and down to 0 at t = 450.
    int v = static_cast<int>(game_sin(t * 3.141592 / 300.0) * 16.0 + 16.0);
    // Copied before the fill, since SDL_FillRect may shrink panel to the part it filled.
    SDL_Rect place = {panel.x, panel.y, 0, 0};
    SDL_FillRect(screen, &panel, SDL_MapRGB(screen->format, v, v + 128, v + 128));
    SDL_UpperBlit(title_image, nullptr, screen, &place);
}

void draw_title_keys(const char *line) {
    if (small_font == nullptr) return;
    const int top = screen->h / 2 + title_image->h / 2 + 14;
    // Room for the letters' edge and shadow round the line.
    SDL_Rect band = {0, static_cast<Sint16>(top - 2), static_cast<Uint16>(screen->w),
                     static_cast<Uint16>(TTF_FontLineSkip(small_font) + 6)};
    SDL_Rect whole;
    // The caller's clip rectangle is put back before the text is drawn.
    SDL_GetClipRect(screen, &whole);
    SDL_SetClipRect(screen, &band);
    draw_sea();
    SDL_SetClipRect(screen, &whole);
    draw_quiet_line(line, screen->w / 2, top);
}
