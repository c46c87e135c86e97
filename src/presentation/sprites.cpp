#include "presentation/sprites.h"

#include "base/platform.h"
#include "presentation/video.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
void blit_part(SDL_Surface *image, int sx, int sy, int sw, int sh, int x, int y) {
    SDL_Rect source = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(sw),
                       static_cast<Uint16>(sh)};
    SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_UpperBlit(image, &source, screen, &place);
}
}  // namespace

void draw_seabirds(int count) {
    const int w = seabird_image->w, h = seabird_image->h;
    for (int i = 0; i < count; i++) {
        const Seabird &bird = seabirds[i];
        // Left-facing frames first on the sheet, right-facing (and hovering) after.
        int left = bird.vx < 0.0 ? 0 : w / 2;
        // The wings are down for 150 ms of every 600, in step with the bird's birth.
        Uint32 beat = (game_ticks() + bird.born) % 600;
        if (beat > 449) left += w / 4;
        // x is the right edge of the bird, y its middle.
        blit_part(seabird_image, left, 0, w / 4, h, bird.x - w / 4, bird.y - h / 2);
    }
}

void draw_penguin(double heading) {
    // Frames turn clockwise from straight up in 15-degree steps.
    double a = 90.0 - heading;
    if (a < 0.0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    const int frame = static_cast<int>(a) / 15;
    blit_part(penguin_image, frame * 64, 0, 64, 64, penguin.x - 32, penguin.y - 32);
}

void draw_fish(int count) {
    const int fw = fish_image->w, fh = fish_image->h;
    for (int i = 0; i < count; i++) {
        const Fish &one = fish[i];
        // Frames turn counter-clockwise from straight up; the angle is cut to
        // whole degrees before it is brought into 0..359.
        int a = static_cast<int>(one.heading + 270.0);
        if (a < 0) a += 360;
        if (a > 359) a -= 360;
        const int frame = a / 15;
        blit_part(fish_image, frame * 32, 0, fw / 24, fh, one.x - fw / 48, one.y - fh / 2);
    }
}

void draw_ice() {
    const int w = ice_image->w, h = ice_image->h;
    for (const IceCell &cell : ice_cells) {
        if (cell.placed_at == 0) continue;
        SDL_Rect place = {static_cast<Sint16>(cell.x - w / 2), static_cast<Sint16>(cell.y - h / 2),
                          0, 0};
        SDL_UpperBlit(ice_image, nullptr, screen, &place);
    }
}
