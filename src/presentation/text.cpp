#include "presentation/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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

// A number of the HUD as last rendered, kept while the number and the font stay
// the same: the score changes a few times a level and the seconds once a second,
// so most frames render nothing. A render that failed is not kept.
struct HudNumber {
    SDL_Surface *text;  // in the display format; null when nothing is kept
    int value;
    TTF_Font *font;
};
HudNumber hud_score = {nullptr, 0, nullptr};
HudNumber hud_seconds = {nullptr, 0, nullptr};
long hud_render_count = 0;

void forget(HudNumber &number) {
    if (number.text != nullptr) SDL_FreeSurface(number.text);
    number.text = nullptr;
}

SDL_Surface *hud_text(HudNumber &number, int value) {
    if (number.text != nullptr && number.value == value && number.font == font) return number.text;
    forget(number);
    number.text = render_line(digits_of(value));
    number.value = value;
    number.font = font;
    hud_render_count++;
    return number.text;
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

    blit_at(hud_text(hud_score, score), P + 40, 0);
    blit_at(hud_text(hud_seconds, seconds_left), P + 80, 0);

    // The fish heading left (frame 6), less its top five rows.
    const int fw = fish_image->w, fh = fish_image->h;
    SDL_Rect icon = {static_cast<Sint16>(fw / 4), 5, static_cast<Uint16>(fw / 24),
                     static_cast<Uint16>(fh - 5)};
    SDL_Rect icon_place = {static_cast<Sint16>(P + 4), 0, 0, 0};
    SDL_UpperBlit(fish_image, &icon, screen, &icon_place);
}

void forget_hud_text() {
    forget(hud_score);
    forget(hud_seconds);
}

long hud_renders() { return hud_render_count; }

namespace {
const SDL_Color edge_dark = {6, 30, 44, 0};

// The quiet line last drawn: its letters in white and in the edge's colour,
// each with its own alpha, rendered once and blitted each time it is drawn.
struct QuietLine {
    SDL_Surface *white;
    SDL_Surface *dark;
    char text[128];
    TTF_Font *font;
};
QuietLine quiet = {nullptr, nullptr, "", nullptr};

bool quiet_line_kept(const char *text) {
    return quiet.white != nullptr && quiet.dark != nullptr && quiet.font == small_font &&
           strcmp(quiet.text, text) == 0;
}
}  // namespace

void draw_quiet_line(const char *text, int x, int y) {
    if (small_font == nullptr || text == nullptr || strlen(text) >= sizeof quiet.text) return;
    if (!quiet_line_kept(text)) {
        forget_quiet_line();
        quiet.white = TTF_RenderText_Blended(small_font, text, text_white);
        quiet.dark = TTF_RenderText_Blended(small_font, text, edge_dark);
        quiet.font = small_font;
        snprintf(quiet.text, sizeof quiet.text, "%s", text);
        if (quiet.white == nullptr || quiet.dark == nullptr) return;
    }
    const int left = x - quiet.white->w / 2;
    // The edge: the dark letters a pixel out all round, and once more below
    // and to the right as a shadow.
    const int edge[][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0},
                           {-1, 1},  {0, 1},  {1, 1},  {1, 2},  {2, 2}};
    for (const auto &step : edge) blit_at(quiet.dark, left + step[0], y + step[1]);
    blit_at(quiet.white, left, y);
}

void forget_quiet_line() {
    if (quiet.white != nullptr) SDL_FreeSurface(quiet.white);
    if (quiet.dark != nullptr) SDL_FreeSurface(quiet.dark);
    quiet = {nullptr, nullptr, "", nullptr};
}
