#pragma once
// A real 640x480 16-bit video mode on the dummy driver (text needs the display
// format) and test pictures whose pixels tell where they came from.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "presentation/video.h"
#include "support.h"

// The background every drawing test starts from; no test picture uses it.
constexpr Uint16 background_pixel = 0;

class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);
        ASSERT_NE(nullptr, screen) << SDL_GetError();
        ASSERT_EQ(16, screen->format->BitsPerPixel);
        ASSERT_EQ(0xF800u, screen->format->Rmask);
        ASSERT_EQ(0x07E0u, screen->format->Gmask);
        ASSERT_EQ(0x001Fu, screen->format->Bmask);
        clear_screen();
    }
    void TearDown() override {
        for (SDL_Surface *surface : owned) SDL_FreeSurface(surface);
        owned.clear();
        sea_image = sky_image = penguin_image = fish_image = seabird_image = ice_image =
            title_image = nullptr;
        if (font != nullptr) TTF_CloseFont(font);
        font = nullptr;
        if (TTF_WasInit()) TTF_Quit();
        screen = nullptr;
        SDL_Quit();
        restore_platform();
    }

    void clear_screen() { SDL_FillRect(screen, nullptr, background_pixel); }

    // A w x h picture in the screen's 5-6-5 format whose pixel (x, y) is pick(x, y).
    template <typename Pick>
    SDL_Surface *make_picture(int w, int h, Pick pick) {
        SDL_Surface *picture =
            SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
        for (int y = 0; y < h; y++) {
            Uint16 *row = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(picture->pixels) +
                                                     y * picture->pitch);
            for (int x = 0; x < w; x++) row[x] = pick(x, y);
        }
        owned.push_back(picture);
        return picture;
    }

    // A sprite sheet of frames `step` pixels apart: red is the frame index + 1,
    // green the row, blue the column inside the frame (mod 32). Never 0.
    SDL_Surface *make_sheet(int w, int h, int step) {
        return make_picture(w, h, [step](int x, int y) {
            return static_cast<Uint16>(((x / step + 1) & 31) << 11 | (y & 63) << 5 |
                                       (x % step & 31));
        });
    }

    void load_font() {
        ASSERT_EQ(0, TTF_Init());
        font = TTF_OpenFont(BRINEHOP_RUN_DIR "/font.ttf", 22);
        ASSERT_NE(nullptr, font);
    }

    // How many pixels of the w x h block of `picture` at (sx, sy) differ from the
    // screen's block at (dx, dy).
    static int mismatches(SDL_Surface *picture, int sx, int sy, int w, int h, int dx, int dy) {
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (pixel_of(picture, sx + x, sy + y) != pixel(dx + x, dy + y)) wrong++;
        return wrong;
    }

    // How many screen pixels differ from the background outside the given box.
    static int drawn_outside(int left, int top, int w, int h) {
        int drawn = 0;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++) {
                bool inside = x >= left && x < left + w && y >= top && y < top + h;
                if (!inside && pixel(x, y) != background_pixel) drawn++;
            }
        return drawn;
    }

    static std::vector<Uint16> snapshot() {
        std::vector<Uint16> pixels;
        for (int y = 0; y < screen->h; y++)
            for (int x = 0; x < screen->w; x++) pixels.push_back(pixel(x, y));
        return pixels;
    }

    std::vector<SDL_Surface *> owned;
};
