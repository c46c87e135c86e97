#include "presentation/text.h"

#include <cmath>
#include <cstdio>

#include "presentation/video.h"

namespace {
const SDL_Color text_white = {255, 255, 255, 0};
const SDL_Color text_teal = {0, 128, 128, 0};

// Renders a line white on teal and converts it to the display format.
// Answers null when there is no font, nothing to render, or the conversion fails.
SDL_Surface *render_line(const char *text) {
    if (font == nullptr || text == nullptr) return nullptr;
    SDL_Surface *rendered = TTF_RenderText_Shaded(font, text, text_white, text_teal);
    if (rendered == nullptr) return nullptr;
    SDL_Surface *converted = SDL_DisplayFormat(rendered);
    SDL_FreeSurface(rendered);
    return converted;
}

void blit_at(SDL_Surface *image, int x, int y) {
    if (image == nullptr) return;
    SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_UpperBlit(image, nullptr, screen, &place);
}
}  // namespace

const char *digits_of(double value) {
    // Room for the integer digits of the largest double.
    static char digits[320];
    snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    return digits;
}

void draw_text_centered(const char *text, int x, int y) {
    SDL_Surface *line = render_line(text);
    if (line == nullptr) return;
    blit_at(line, x - line->w / 2, y - line->h / 2);
    SDL_FreeSurface(line);
}

void draw_hud(int score, int seconds_left) {
    const int W = screen->w, P = (3 * W) / 4;
    int zero_w = 0, line_h = 0;
    if (font != nullptr) TTF_SizeText(font, "0", &zero_w, &line_h);

    SDL_Rect panel = {static_cast<Sint16>(P), 0, static_cast<Uint16>(W / 4),
                      static_cast<Uint16>(line_h)};
    SDL_FillRect(screen, &panel, SDL_MapRGB(screen->format, 0, 128, 128));

    // Each number is rendered before the next one overwrites the digit buffer.
    SDL_Surface *score_text = render_line(digits_of(score));
    blit_at(score_text, P + 40, 0);
    SDL_Surface *seconds_text = render_line(digits_of(seconds_left));
    blit_at(seconds_text, P + 80, 0);

    // The fish heading left (frame 6), less its top five rows.
    const int fw = fish_image->w, fh = fish_image->h;
    SDL_Rect icon = {static_cast<Sint16>(fw / 4), 5, static_cast<Uint16>(fw / 24),
                     static_cast<Uint16>(fh - 5)};
    SDL_Rect icon_place = {static_cast<Sint16>(P + 4), 0, 0, 0};
    SDL_UpperBlit(fish_image, &icon, screen, &icon_place);

    if (score_text != nullptr) SDL_FreeSurface(score_text);
    if (seconds_text != nullptr) SDL_FreeSurface(seconds_text);
}
