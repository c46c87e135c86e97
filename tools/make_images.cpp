// Draws the game's pictures into the folder given as the only argument.
//
// Sprites are painted with antialiasing onto a transparent canvas and then
// flattened onto the key colour (128, 255, 255): a pixel at least half covered
// becomes its own colour, fully opaque, and every other pixel becomes exactly
// the key, so no blended fringe ever shows around a keyed sprite.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int key_r = 128, key_g = 255, key_b = 255;

std::string out_dir;

// ---------------------------------------------------------------- helpers

void rgb(cairo_t *cr, int r, int g, int b) {
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

void rgba(cairo_t *cr, int r, int g, int b, double a) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

void stop(cairo_pattern_t *p, double at, int r, int g, int b, double a = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, at, r / 255.0, g / 255.0, b / 255.0, a);
}

// Fills the current path with a pattern and frees the pattern.
void fill_with(cairo_t *cr, cairo_pattern_t *p, bool preserve = false) {
    cairo_set_source(cr, p);
    if (preserve)
        cairo_fill_preserve(cr);
    else
        cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void outline(cairo_t *cr, int r, int g, int b, double width) {
    rgb(cr, r, g, b);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void ellipse(cairo_t *cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void circle(cairo_t *cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

bool save(cairo_surface_t *s, const char *name) {
    std::string path = out_dir + "/" + name;
    cairo_surface_flush(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// A drawn colour must never be mistaken for the key, neither in 24 bits nor
// after the game squeezes it into 5-6-5: anything near the key is pulled away.
void keep_off_key(int &r, int &g, int &b) {
    if (std::abs(r - key_r) <= 24 && g >= 231 && b >= 231) {
        g = 215;
        b = 215;
    }
}

// The game shows everything in 16-bit colour, which would turn the smooth
// gradients of the backdrop into bands. An ordered dither down to 5-6-5 levels
// keeps them smooth; its 4 x 4 pattern repeats across every tile seamlessly.
void dither_565(cairo_surface_t *s) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + y * stride);
        for (int x = 0; x < w; x++) {
            const double t = (bayer[y % 4][x % 4] + 0.5) / 16.0;
            // Quantise one channel to `levels` steps and spread it back to 8
            // bits so that dropping the low bits gives that step exactly.
            auto q = [t](uint32_t v, int bits) {
                const int levels = (1 << bits) - 1;
                const int step = std::min(levels, int(v * levels / 255.0 + t));
                return uint32_t((step << (8 - bits)) | (step >> (2 * bits - 8)));
            };
            const uint32_t p = row[x];
            row[x] = (q((p >> 16) & 255, 5) << 16) | (q((p >> 8) & 255, 6) << 8) | q(p & 255, 5);
        }
    }
    cairo_surface_mark_dirty(s);
}

// Flattens a transparent ARGB canvas onto the key colour and writes it.
bool save_keyed(cairo_surface_t *canvas, const char *name) {
    cairo_surface_flush(canvas);
    const int w = cairo_image_surface_get_width(canvas);
    const int h = cairo_image_surface_get_height(canvas);
    cairo_surface_t *flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    const unsigned char *src = cairo_image_surface_get_data(canvas);
    unsigned char *dst = cairo_image_surface_get_data(flat);
    const int src_stride = cairo_image_surface_get_stride(canvas);
    const int dst_stride = cairo_image_surface_get_stride(flat);
    for (int y = 0; y < h; y++) {
        const uint32_t *in = reinterpret_cast<const uint32_t *>(src + y * src_stride);
        uint32_t *out = reinterpret_cast<uint32_t *>(dst + y * dst_stride);
        for (int x = 0; x < w; x++) {
            const uint32_t p = in[x];
            const int a = p >> 24;
            int r = key_r, g = key_g, b = key_b;
            if (a >= 128) {
                // Cairo stores premultiplied colour: divide the coverage out.
                auto un = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
                r = un((p >> 16) & 255);
                g = un((p >> 8) & 255);
                b = un(p & 255);
                keep_off_key(r, g, b);
            }
            out[x] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        }
    }
    cairo_surface_mark_dirty(flat);
    cairo_surface_destroy(canvas);
    return save(flat, name);
}

// ---------------------------------------------------------------- penguin

// The penguin is a body of revolution about its long axis, drawn nose up
// (-y) and turned into each frame. Instead of mirroring half the sheet, it
// rolls about that axis as it turns: sideways it shows its profile with the
// belly underneath, and heading straight up or down it shows the viewer its
// white front. Every frame comes from the same body, so neighbouring frames
// differ by one small turn and roll all the way round.
//
// Angles round the axis: 0 is the penguin's right-hand side in the upright
// drawing (+x), 90 faces the viewer, 180 its left; what lies between 0 and
// 180 is on the visible half.

constexpr double nose_y = -25, tail_y = 24;

// The radius of the body at height y: a round head, full chest and a tail
// that tapers to a point.
double body_radius(double y) {
    if (y <= nose_y || y >= tail_y) return 0;
    const double u = (y - nose_y) / (tail_y - nose_y);
    return 11.2 * std::pow(std::sin(M_PI * std::pow(u, 0.75)), 0.8);
}

struct Projected {
    double x, depth;  // across the drawing, and towards the viewer
};

// A point `lift` off the skin at height y and angle `around` (degrees),
// moved `along` the skin towards greater angles.
Projected on_body(double y, double around, double lift = 0, double along = 0) {
    const double a = around * M_PI / 180.0, r = body_radius(y) + lift;
    return {r * std::cos(a) - along * std::sin(a), r * std::sin(a) + along * std::cos(a)};
}

// How much of a patch of skin at this angle turns towards the viewer, kept
// above `least` so that nothing flat ever shrinks to a sliver.
double facing(double around, double least) {
    return std::max(least, std::fabs(std::sin(around * M_PI / 180.0)));
}

void body_path(cairo_t *cr) {
    const int steps = 98;
    for (int i = 0; i <= steps; i++) {
        const double y = nose_y + (tail_y - nose_y) * i / steps;
        if (i == 0)
            cairo_move_to(cr, body_radius(y), y);
        else
            cairo_line_to(cr, body_radius(y), y);
    }
    for (int i = steps; i >= 0; i--) {
        const double y = nose_y + (tail_y - nose_y) * i / steps;
        cairo_line_to(cr, -body_radius(y), y);
    }
    cairo_close_path(cr);
}

// The white front: a band round the body centred on `belly` degrees, from
// the throat to the tail, widest over the chest. Only its visible part is
// outlined, row by row.
void belly_path(cairo_t *cr, double belly) {
    // Bring the centre into -90 .. 270 so that the band's visible part is one
    // stretch of angles, clamped to the visible half 0 .. 180.
    while (belly < -90) belly += 360;
    while (belly >= 270) belly -= 360;
    const double top = -15, bottom = 22.5;
    const int steps = 150;
    std::vector<double> left, right;
    for (int i = 0; i <= steps; i++) {
        const double y = top + (bottom - top) * i / steps;
        const double half = 72 * smoothstep(top, -8, y) * (1 - smoothstep(12, bottom, y));
        const double from = std::clamp(belly - half, 0.0, 180.0);
        const double to = std::clamp(belly + half, 0.0, 180.0);
        right.push_back(on_body(y, from).x);
        left.push_back(on_body(y, to).x);
    }
    for (int i = 0; i <= steps; i++) {
        const double y = top + (bottom - top) * i / steps;
        if (i == 0)
            cairo_move_to(cr, right[i], y);
        else
            cairo_line_to(cr, right[i], y);
    }
    for (int i = steps; i >= 0; i--) cairo_line_to(cr, left[i], top + (bottom - top) * i / steps);
    cairo_close_path(cr);
}

// A flipper rooted on the shoulder at angle `around`, lying along the flank
// and swept back, its tip held a little off the body. `sweep` is +1 or -1:
// the way round the body towards the back.
void flipper_path(cairo_t *cr, double around, double sweep) {
    const int steps = 24;
    const double squash = facing(around, 0.4);
    // A flipper on the far side keeps close in to the body, so that what
    // shows of it past the outline stays small.
    const double hold = std::clamp(1 + 1.5 * std::sin(around * M_PI / 180.0), 0.0, 1.0);
    std::vector<double> ys, xs, halves;
    for (int i = 0; i <= steps; i++) {
        const double s = double(i) / steps;
        const double y = -10 + 27 * s;
        const Projected c = on_body(y, around, 0.5 + 2.5 * s * s * hold, sweep * 6 * s * s);
        ys.push_back(y);
        xs.push_back(c.x);
        halves.push_back(3.4 * std::sin(M_PI / 2 * std::min(1.0, s / 0.18)) * std::pow(1 - s, 0.7) *
                             squash +
                         0.3);
    }
    for (int i = 0; i <= steps; i++) {
        if (i == 0)
            cairo_move_to(cr, xs[i] + halves[i], ys[i]);
        else
            cairo_line_to(cr, xs[i] + halves[i], ys[i]);
    }
    for (int i = steps; i >= 0; i--) cairo_line_to(cr, xs[i] - halves[i], ys[i]);
    cairo_close_path(cr);
}

void flipper(cairo_t *cr, double around, double sweep) {
    flipper_path(cr, around, sweep);
    cairo_pattern_t *p = cairo_pattern_create_linear(-6, 0, 6, 0);
    stop(p, 0.0, 40, 44, 60);
    stop(p, 1.0, 70, 78, 104);
    fill_with(cr, p, true);
    outline(cr, 8, 10, 16, 1.0);
}

// A webbed foot trailing from the tail at angle `around`.
void foot(cairo_t *cr, double around, bool near) {
    const Projected root = on_body(18, around, -1);
    const double a = around * M_PI / 180.0;
    const double tip_x = root.x + 3.6 * std::cos(a), spread = 2.4 * facing(around, 0.5);
    cairo_move_to(cr, root.x - 0.9, 18);
    cairo_curve_to(cr, root.x - 1.2, 23, tip_x - spread, 26, tip_x - spread, 29);
    cairo_line_to(cr, tip_x, 28);
    cairo_line_to(cr, tip_x + spread, 29.5);
    cairo_curve_to(cr, tip_x + spread, 26, root.x + 1.2, 23, root.x + 0.9, 18);
    cairo_close_path(cr);
    rgb(cr, near ? 240 : 214, near ? 124 : 98, 22);
    cairo_fill_preserve(cr);
    outline(cr, 120, 55, 10, 0.8);
}

// The beak leaves the face a little towards the belly side.
void beak(cairo_t *cr, double belly) {
    const double lean = std::cos(belly * M_PI / 180.0);
    const double base = 1.5 * lean, tip = base + 2.3 * lean;
    cairo_move_to(cr, base - 3.4, -22.2);
    cairo_curve_to(cr, base - 1.6, -26, tip - 1, -29, tip, -31);
    cairo_curve_to(cr, tip + 1.5, -28, base + 3.4, -25, base + 3.4, -21.8);
    cairo_close_path(cr);
    rgb(cr, 252, 170, 40);
    cairo_fill_preserve(cr);
    outline(cr, 120, 55, 10, 0.8);
}

void eye(cairo_t *cr, double around) {
    const double turned = std::sin(around * M_PI / 180.0);
    if (turned < 0.15) return;  // round the side of the head, out of sight
    const double y = -16, x = 0.86 * on_body(y, around).x, squash = std::max(turned, 0.45);
    ellipse(cr, x, y, 2.4 * squash, 2.4);
    rgb(cr, 250, 250, 250);
    cairo_fill(cr);
    ellipse(cr, x + 0.3 * std::cos(around * M_PI / 180.0), y - 0.4, 1.3 * squash, 1.3);
    rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// The penguin upright, its belly centred `belly` degrees round its body.
void penguin(cairo_t *cr, double belly) {
    // Flippers sit on the flanks, a little towards the back; feet on the
    // belly side of the tail. What faces away is drawn first, under the body.
    const double flipper_at[2] = {belly + 100, belly - 100};
    const double foot_at[2] = {belly + 35, belly - 35};
    auto near = [](double around) { return std::sin(around * M_PI / 180.0) > 0; };
    const bool from_behind = std::sin(belly * M_PI / 180.0) < -0.3;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < 2; i++)
            if (near(foot_at[i]) == (pass == 1)) foot(cr, foot_at[i], pass == 1);
        if (pass == 1) break;
        for (int i = 0; i < 2; i++)
            if (!near(flipper_at[i])) flipper(cr, flipper_at[i], i == 0 ? 1 : -1);
        if (from_behind) beak(cr, belly);

        body_path(cr);
        cairo_pattern_t *back = cairo_pattern_create_linear(-11, 0, 4, 0);
        stop(back, 0.0, 62, 70, 92);
        stop(back, 0.35, 34, 38, 52);
        stop(back, 1.0, 18, 20, 28);
        fill_with(cr, back);

        cairo_save(cr);
        body_path(cr);
        cairo_clip(cr);
        belly_path(cr, belly);
        cairo_pattern_t *white = cairo_pattern_create_linear(-11, 0, 11, 0);
        stop(white, 0.0, 206, 213, 224);
        stop(white, 0.55, 250, 250, 250);
        stop(white, 1.0, 232, 236, 242);
        fill_with(cr, white);
        cairo_restore(cr);

        body_path(cr);
        outline(cr, 8, 10, 16, 1.2);
    }
    for (int i = 0; i < 2; i++)
        if (near(flipper_at[i])) flipper(cr, flipper_at[i], i == 0 ? 1 : -1);
    if (!from_behind) beak(cr, belly);
    eye(cr, belly + 48);
    eye(cr, belly - 48);
}

bool make_penguin() {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24 * 64, 64);
    cairo_t *cr = cairo_create(s);
    for (int i = 0; i < 24; i++) {
        // Frame i points 15 i degrees clockwise from straight up. The belly
        // turns from underneath (heading right, 0) through the front (up or
        // down, 90) to underneath again (heading left, 180).
        const double turn = 15.0 * i;
        const double belly = 90 - 90 * std::sin(turn * M_PI / 180.0);
        cairo_save(cr);
        cairo_translate(cr, i * 64 + 32, 32);
        cairo_rotate(cr, turn * M_PI / 180.0);
        penguin(cr, belly);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save_keyed(s, "penguin-low2.png");
}

// ---------------------------------------------------------------- fish

// A plump golden fish, drawn nose up (-y) and turned into each frame. Its
// body is flat from side to side, with the dorsal fin on its back, a small fin
// on its belly and an upright tail. Like the penguin it rolls about its long
// axis as it turns instead of being mirrored for half the sheet: sideways it
// shows its flank with its back on top, and heading straight up or down the
// viewer looks onto its back. Neighbouring frames differ by one small turn
// and roll all the way round.
//
// Angles round the axis, as for the penguin: 0 is the right-hand side of the
// upright drawing (+x), 90 faces the viewer, 180 its left.

constexpr double fish_nose_y = -12.5, fish_tail_y = 7;
constexpr double fish_flatness = 0.55;  // thickness across the flanks / depth

// Half the depth of the body, from back to belly, at height y: the outline of
// the fish seen from the side.
double fish_depth(double y) {
    if (y <= fish_nose_y || y >= fish_tail_y) return 0;
    const double u = (y - fish_nose_y) / (fish_tail_y - fish_nose_y);
    return 5.9 * std::pow(std::sin(M_PI * std::pow(u, 0.8)), 0.7);
}

// A point of the body's oval cross-section at height y, `from_back` degrees
// round from the back, for a fish whose back is at `back` degrees.
Projected on_fish(double y, double back, double from_back, double lift = 0) {
    const double b = back * M_PI / 180.0, t = from_back * M_PI / 180.0;
    const double d = fish_depth(y) + lift, w = fish_flatness * fish_depth(y) + lift;
    const double along_back = d * std::cos(t), across = w * std::sin(t);
    return {along_back * std::cos(b) - across * std::sin(b),
            along_back * std::sin(b) + across * std::cos(b)};
}

// How much the skin at `from_back` turns towards the viewer, -1 to 1.
double fish_facing(double back, double from_back) {
    const double b = back * M_PI / 180.0, t = from_back * M_PI / 180.0;
    const double nb = std::cos(t), na = std::sin(t) / fish_flatness;  // the oval's normal
    return (nb * std::sin(b) + na * std::cos(b)) / std::hypot(nb, na);
}

// The outline seen with the back at `back`: the oval's widest extent across.
double fish_half_width(double back) {
    const double b = back * M_PI / 180.0;
    return std::hypot(std::cos(b), fish_flatness * std::sin(b));
}

void fish_body_path(cairo_t *cr, double back) {
    const double across = fish_half_width(back);
    const int steps = 60;
    for (int i = 0; i <= steps; i++) {
        const double y = fish_nose_y + (fish_tail_y - fish_nose_y) * i / steps;
        if (i == 0)
            cairo_move_to(cr, across * fish_depth(y), y);
        else
            cairo_line_to(cr, across * fish_depth(y), y);
    }
    for (int i = steps; i >= 0; i--) {
        const double y = fish_nose_y + (fish_tail_y - fish_nose_y) * i / steps;
        cairo_line_to(cr, -across * fish_depth(y), y);
    }
    cairo_close_path(cr);
}

// A fin standing out of the body along the line `from_back` degrees round
// from the back, between heights top and bottom, `height` at its tallest.
void fish_fin(cairo_t *cr, double back, double from_back, double top, double bottom,
              double height) {
    const int steps = 16;
    for (int i = 0; i <= steps; i++) {
        const double y = top + (bottom - top) * i / steps;
        const Projected root = on_fish(y, back, from_back, -0.6);
        if (i == 0)
            cairo_move_to(cr, root.x, y);
        else
            cairo_line_to(cr, root.x, y);
    }
    for (int i = steps; i >= 0; i--) {
        const double s = double(i) / steps;
        const double y = top + (bottom - top) * s - 1.5 * std::sin(M_PI * s);
        const double rise = height * std::pow(std::sin(M_PI * std::pow(s, 0.7)), 0.8);
        cairo_line_to(cr, on_fish(y, back, from_back, rise).x, y);
    }
    cairo_close_path(cr);
    rgb(cr, 236, 96, 22);
    cairo_fill_preserve(cr);
    outline(cr, 100, 40, 10, 0.9);
}

// The tail: upright like the dorsal fin, so it narrows to an edge when the
// fish is seen from its back.
void fish_tail(cairo_t *cr, double back) {
    const double spread = std::max(std::fabs(std::cos(back * M_PI / 180.0)), 0.3);
    cairo_save(cr);
    cairo_scale(cr, spread, 1);
    cairo_move_to(cr, 0, 5);
    cairo_curve_to(cr, -2, 8, -5, 11, -6, 14);
    cairo_curve_to(cr, -3, 12.5, -1, 12, 0, 11);
    cairo_curve_to(cr, 1, 12, 3, 12.5, 6, 14);
    cairo_curve_to(cr, 5, 11, 2, 8, 0, 5);
    cairo_close_path(cr);
    cairo_restore(cr);
    rgb(cr, 236, 96, 22);
    cairo_fill_preserve(cr);
    outline(cr, 100, 40, 10, 0.9);
}

void fish_eye(cairo_t *cr, double back, double from_back) {
    const double turned = fish_facing(back, from_back);
    if (turned < 0.1) return;  // round the side of the head, out of sight
    // The eyes bulge a little, so that they show round the head from above.
    const double y = -8.2, x = on_fish(y, back, from_back, 0.4).x, squash = std::max(turned, 0.8);
    ellipse(cr, x, y, 2.0 * squash, 2.0);
    rgb(cr, 252, 252, 252);
    cairo_fill(cr);
    circle(cr, x, y - 0.4, 1.1);
    rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// The fish upright, its back `back` degrees round its body.
void fish(cairo_t *cr, double back) {
    // The belly fin faces away whenever the back faces the viewer: under the body.
    fish_tail(cr, back);
    fish_fin(cr, back, 180, 1, 6, 2.6);

    // The skin: dark along the back, golden on the flanks, pale on the belly,
    // as the visible half of the body shows them from left to right. One
    // gradient across the widest part serves every height.
    const double widest = 6 * fish_half_width(back);
    cairo_pattern_t *skin = cairo_pattern_create_linear(-widest, 0, widest, 0);
    std::vector<std::pair<double, double>> shades;  // (0 .. 1 across, 0 back .. 1 belly)
    for (int a = -180; a < 180; a += 5) {
        if (fish_facing(back, a) <= 0) continue;
        const double across = on_fish(-1, back, a).x / (fish_depth(-1) * fish_half_width(back));
        shades.push_back({(across + 1) / 2, (1 - std::cos(a * M_PI / 180)) / 2});
    }
    std::sort(shades.begin(), shades.end());
    for (const auto &[at, belly] : shades) {
        const double dark = std::clamp(1 - belly / 0.45, 0.0, 1.0);
        const double pale = std::clamp((belly - 0.45) / 0.55, 0.0, 1.0);
        stop(skin, std::clamp(at, 0.0, 1.0), int(255 - 41 * dark), int(160 - 76 * dark + 66 * pale),
             int(40 - 22 * dark + 100 * pale));
    }
    fish_body_path(cr, back);
    fill_with(cr, skin);

    // Two soft stripes round the body.
    cairo_save(cr);
    fish_body_path(cr, back);
    cairo_clip(cr);
    rgba(cr, 190, 60, 10, 0.55);
    cairo_set_line_width(cr, 1.4);
    for (double y : {-1.5, 2.5}) {
        cairo_move_to(cr, -6, y - 1);
        cairo_curve_to(cr, -2, y + 1, 2, y + 1, 6, y - 1);
    }
    cairo_stroke(cr);
    // The gill line.
    cairo_move_to(cr, -6, -5.2);
    cairo_curve_to(cr, -2, -3.5, 2, -3.5, 6, -5.2);
    rgba(cr, 150, 55, 10, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);

    fish_body_path(cr, back);
    outline(cr, 100, 40, 10, 1.0);

    fish_fin(cr, back, 0, -5, 3, 3.6);  // the dorsal fin, on the back
    fish_eye(cr, back, 70);
    fish_eye(cr, back, -70);
}

bool make_fish() {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24 * 32, 32);
    cairo_t *cr = cairo_create(s);
    for (int i = 0; i < 24; i++) {
        // Frame i heads 15 i degrees counter-clockwise from straight up. The
        // back turns from the viewer (up or down, 90) to the top of the
        // picture whether the fish heads left (back at 0) or right (180).
        const double turn = 15.0 * i;
        const double back = 90 - 90 * std::sin(turn * M_PI / 180.0);
        cairo_save(cr);
        cairo_translate(cr, i * 32 + 16, 16);
        cairo_rotate(cr, -turn * M_PI / 180.0);
        fish(cr, back);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save_keyed(s, "fish3.png");
}

// ---------------------------------------------------------------- seabird

constexpr int bird_w = 48, bird_h = 32;

// One wing of a gull flying left: it leaves the back between x and x + 10
// and sweeps up (s = 1) or down (s = -1), bending at the wrist, to a
// black-tipped point behind the shoulder.
void wing_path(cairo_t *cr, double x, double s, double reach) {
    const double y = 15, k = s * reach;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + 0.5, y - 4 * k, x + 2, y - 8 * k, x + 5, y - 10 * k);
    cairo_curve_to(cr, x + 10, y - 12.5 * k, x + 16, y - 13.5 * k, x + 21, y - 14 * k);
    cairo_curve_to(cr, x + 17, y - 10 * k, x + 13, y - 7 * k, x + 12, y - 4 * k);
    cairo_curve_to(cr, x + 11.5, y - 2.5 * k, x + 11, y - 1 * k, x + 11, y);
    cairo_close_path(cr);
}

void wing(cairo_t *cr, double x, double s, double reach, int shade) {
    wing_path(cr, x, s, reach);
    rgb(cr, shade, shade + 4, shade + 14);
    cairo_fill(cr);
    cairo_save(cr);
    wing_path(cr, x, s, reach);
    cairo_clip(cr);
    // Black primaries at the tip.
    cairo_move_to(cr, x + 14, 15 - 16 * s * reach);
    cairo_line_to(cr, x + 23, 15 - 16 * s * reach);
    cairo_line_to(cr, x + 23, 15 - 9 * s * reach);
    cairo_line_to(cr, x + 17, 15 - 9 * s * reach);
    cairo_close_path(cr);
    rgb(cr, 30, 32, 40);
    cairo_fill(cr);
    cairo_restore(cr);
    wing_path(cr, x, s, reach);
    outline(cr, 64, 68, 80, 0.9);
}

// A gull flying left, its wings up or down.
void gull(cairo_t *cr, bool wings_up) {
    const double s = wings_up ? 1 : -1;
    wing(cr, 23, s, 0.8, 124);  // far wing, a little behind

    // Body: head, full chest, and a tail that narrows to a square end.
    auto body = [cr] {
        cairo_move_to(cr, 9, 12);
        cairo_curve_to(cr, 11, 8.5, 16, 9, 17, 12.5);
        cairo_curve_to(cr, 24, 12, 32, 13, 43, 15);
        cairo_line_to(cr, 43, 18.5);
        cairo_curve_to(cr, 34, 21, 26, 23, 18, 21.5);
        cairo_curve_to(cr, 13, 21, 9.5, 19, 8, 16);
        cairo_curve_to(cr, 7.5, 14.5, 8, 13, 9, 12);
        cairo_close_path(cr);
    };
    body();
    cairo_pattern_t *white = cairo_pattern_create_linear(0, 10, 0, 22);
    stop(white, 0.0, 255, 255, 255);
    stop(white, 0.6, 246, 247, 250);
    stop(white, 1.0, 206, 210, 220);
    fill_with(cr, white);
    body();
    outline(cr, 90, 95, 108, 0.9);

    // Beak with a red spot, and the eye.
    cairo_move_to(cr, 9, 13.2);
    cairo_curve_to(cr, 6, 13.5, 4, 14.2, 2.5, 15.3);
    cairo_line_to(cr, 8.6, 16.6);
    cairo_close_path(cr);
    rgb(cr, 250, 204, 36);
    cairo_fill_preserve(cr);
    outline(cr, 150, 110, 10, 0.7);
    circle(cr, 5.0, 15.6, 0.8);
    rgb(cr, 220, 40, 30);
    cairo_fill(cr);
    circle(cr, 11.8, 13.2, 1.1);
    rgb(cr, 0, 0, 0);
    cairo_fill(cr);

    wing(cr, 18, s, 1.0, 172);  // near wing
}

bool make_seabird() {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4 * bird_w, bird_h);
    cairo_t *cr = cairo_create(s);
    for (int i = 0; i < 4; i++) {
        cairo_save(cr);
        if (i < 2) {
            cairo_translate(cr, i * bird_w, 0);
        } else {
            // Flying right: the same bird, mirrored.
            cairo_translate(cr, (i + 1) * bird_w, 0);
            cairo_scale(cr, -1, 1);
        }
        gull(cr, i % 2 == 0);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save_keyed(s, "seabird.png");
}

// ---------------------------------------------------------------- ice

// One picture serves every block, so whatever lies inside it repeats every
// 32 pixels across a wall or a floor. It therefore holds no single mark (a
// crack or a glint would stand out in every block), only low-contrast grain:
// faint crystals with paler seams between them, laid out on the block as on
// a ring so that they run on into the next block, and a few soft waves of
// light. Blocks are parted by a soft edge: light falling on the top and
// left, shade at the bottom and right, each fading within a few pixels.
bool make_ice() {
    const int n = 32;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, n, n);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The crystals: centres and how light each one is, -1 .. 1.
    struct Crystal {
        double x, y, light;
    };
    const Crystal crystals[] = {{3, 5, 0.6},   {13, 2, -0.3},  {24, 7, 0.2},  {7, 15, -0.8},
                                {18, 13, 0.9}, {29, 18, -0.5}, {11, 25, 0.4}, {22, 23, -0.1},
                                {2, 28, -0.4}, {27, 29, 0.7}};
    // Waves with whole periods per block, fixed phases.
    struct Wave {
        int kx, ky;
        double phase, amount;
    };
    const Wave waves[] = {{1, 1, 4.0, 2.5}, {1, -1, 1.3, 2.0}, {2, 1, 5.2, 1.5}, {1, 2, 0.9, 1.5}};
    for (int y = 0; y < n; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + y * stride);
        for (int x = 0; x < n; x++) {
            const double px = x + 0.5, py = y + 0.5;
            // Nearest and second-nearest crystal centres, measured round the
            // block's wrap.
            double first = 1e9, second = 1e9, shade = 0;
            for (const Crystal &c : crystals) {
                double dx = std::fabs(px - c.x), dy = std::fabs(py - c.y);
                dx = std::min(dx, n - dx);
                dy = std::min(dy, n - dy);
                const double d = std::hypot(dx, dy);
                if (d < first) {
                    second = first;
                    first = d;
                    shade = c.light;
                } else if (d < second) {
                    second = d;
                }
            }
            const double seam = std::exp(-(second - first) / 0.8);
            const double u = 2 * M_PI * px / n, v = 2 * M_PI * py / n;
            double wave = 0;
            for (const Wave &w : waves) wave += w.amount * std::sin(w.kx * u + w.ky * v + w.phase);
            const double top = std::exp(-py / 1.6), left = std::exp(-px / 1.8);
            const double bottom = std::exp(-(n - py) / 1.6), right = std::exp(-(n - px) / 1.8);
            // Light comes from above: the upper part of a block a little
            // paler than its lower part.
            const double depth = 5 - 10 * py / n;
            const double light = 4.5 * shade + 7 * seam + wave + depth + 18 * top + 11 * left -
                                 22 * bottom - 15 * right;
            // Shade loses red first, as ice seen deeper turns blue.
            const double r = 178 + light * 1.3, g = 220 + light * 0.85, b = 240 + light * 0.45;
            auto c = [](double value) {
                return uint32_t(std::clamp(std::lround(value), 0L, 255L));
            };
            row[x] = (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    cairo_surface_mark_dirty(s);
    dither_565(s);
    return save(s, "ice2.png");
}

// ---------------------------------------------------------------- sky and sea

// The sky is as wide as the screen, so its clouds never visibly repeat; the
// sea repeats twice across it.
constexpr int sky_w = 640, sea_w = 320, tile_h = 240;

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Writes a tile whose every pixel comes from `colour(x, y, r, g, b)`.
template <typename Colour>
cairo_surface_t *paint_tile(int w, Colour colour) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, tile_h);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < tile_h; y++) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + y * stride);
        for (int x = 0; x < w; x++) {
            double r, g, b;
            colour(x, y, r, g, b);
            auto c = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            row[x] = (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// A small fixed sequence of pseudo-random numbers in [0, 1) for the clouds.
double wobble() {
    static uint32_t state = 12345;
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 65536.0;
}

// A soft, flat-bottomed cloud `length` pixels long made of overlapping
// blobs. Each blob is drawn at x, x - w and x + w, so a cloud crossing the
// tile's edge continues on the other side.
void cloud(cairo_t *cr, double x, double y, double length, double puff) {
    const int blobs = std::max(3, int(length / (puff * 0.9)));
    for (int i = 0; i < blobs; i++) {
        const double t = (i + 0.5) / blobs;
        const double bx = x + (t - 0.5) * length + (wobble() - 0.5) * puff * 0.6;
        // Taller in the middle of the cloud, low at its ends.
        const double hump = std::sin(t * M_PI);
        const double r = puff * (0.55 + 0.55 * hump) * (0.85 + 0.3 * wobble());
        const double by = y - r * 0.35 - hump * puff * 0.25;
        for (int copy = -1; copy <= 1; copy++) {
            const double cx = bx + copy * sky_w;
            cairo_save(cr);
            cairo_translate(cr, cx, by);
            cairo_scale(cr, 1.35, 1.0);
            cairo_pattern_t *p = cairo_pattern_create_radial(0, -r * 0.25, 0, 0, 0, r);
            stop(p, 0.0, 255, 255, 255, 0.7);
            stop(p, 0.5, 250, 252, 255, 0.5);
            stop(p, 1.0, 236, 244, 252, 0.0);
            circle(cr, 0, 0, r);
            fill_with(cr, p);
            cairo_restore(cr);
        }
    }
}

bool make_sky() {
    cairo_surface_t *s = paint_tile(sky_w, [](int, int y, double &r, double &g, double &b) {
        const double t = std::pow(y / double(tile_h - 1), 1.3);
        r = mix(58, 182, t);
        g = mix(112, 218, t);
        b = mix(196, 242, t);
    });
    cairo_t *cr = cairo_create(s);
    cloud(cr, 90, 62, 110, 20);
    cloud(cr, 330, 40, 70, 15);
    cloud(cr, 470, 112, 130, 22);
    cloud(cr, 625, 56, 90, 16);  // crosses the right edge
    cloud(cr, 230, 150, 80, 13);
    cloud(cr, 560, 196, 60, 10);
    cloud(cr, 60, 204, 50, 9);
    cairo_destroy(cr);
    dither_565(s);
    return save(s, "sky2.png");
}

bool make_sea() {
    cairo_surface_t *s = paint_tile(sea_w, [](int x, int y, double &r, double &g, double &b) {
        const double t = y / double(tile_h - 1);
        r = mix(44, 8, t);
        g = mix(132, 52, t);
        b = mix(196, 120, t);
        // Every horizontal term has a whole number of periods across the
        // tile, so the tile repeats without a seam.
        const double u = 2 * M_PI * x / sea_w;
        // Ripples of light just under the surface.
        const double wave = std::sin(6 * u + 0.45 * y + 1.2 * std::sin(3 * u + 0.2 * y)) *
                            std::cos(4 * u - 0.3 * y + 0.8 * std::sin(5 * u));
        const double ripple = std::max(0.0, wave - 0.35) / 0.65 * std::exp(-y / 22.0);
        // Slanting shafts of light fading with depth.
        const double shaft =
            std::pow(0.5 + 0.5 * std::sin(3 * u + 0.035 * y + 0.6 * std::sin(2 * u)), 6) *
            std::exp(-y / 120.0);
        const double light = 70 * ripple + 22 * shaft;
        r += light * 0.8;
        g += light;
        b += light * 0.7;
        if (y < 2) {  // the bright skin of the surface
            r += 40 - 15 * y;
            g += 40 - 15 * y;
            b += 30 - 10 * y;
        }
    });
    dither_565(s);
    return save(s, "sea3.png");
}

// ---------------------------------------------------------------- title

bool make_title() {
    const int w = 368, h = 110;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(s);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const char *name = "Brinehop";
    // Fit the name into the picture with room for its outline and shadow.
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, name, &e);
    const double size = 100 * std::min((w - 24) / e.width, (h - 26) / e.height);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, name, &e);
    const double x = (w - 4 - e.width) / 2 - e.x_bearing;
    const double y = (h - 4 - e.height) / 2 - e.y_bearing;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Drop shadow.
    cairo_move_to(cr, x + 4, y + 5);
    cairo_text_path(cr, name);
    rgb(cr, 6, 30, 44);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);

    // Dark outline, then the letters: white fading to pale ice towards the
    // bottom, with a fine inner line where the ice catches the light.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, name);
    rgb(cr, 12, 36, 72);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    cairo_pattern_t *ice =
        cairo_pattern_create_linear(0, y + e.y_bearing, 0, y + e.y_bearing + e.height);
    stop(ice, 0.0, 255, 255, 255);
    stop(ice, 0.55, 236, 246, 252);
    stop(ice, 1.0, 176, 214, 236);
    fill_with(cr, ice);

    cairo_destroy(cr);
    return save_keyed(s, "title.png");
}

// ---------------------------------------------------------------- icon

// The penguin's face, drawn on a 32 x 32 canvas (scale cr for other sizes).
void draw_icon_art(cairo_t *cr) {
    // Black head.
    circle(cr, 16, 16, 14.5);
    rgb(cr, 26, 28, 38);
    cairo_fill(cr);
    // White face, a broad heart shape.
    cairo_move_to(cr, 16, 29);
    cairo_curve_to(cr, 8, 27, 3.5, 21, 5, 14);
    cairo_curve_to(cr, 6, 9.5, 12, 8.5, 16, 12.5);
    cairo_curve_to(cr, 20, 8.5, 26, 9.5, 27, 14);
    cairo_curve_to(cr, 28.5, 21, 24, 27, 16, 29);
    cairo_close_path(cr);
    rgb(cr, 250, 250, 250);
    cairo_fill(cr);
    // Eyes with a glint.
    for (double ex : {11.0, 21.0}) {
        circle(cr, ex, 15.5, 2.4);
        rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        circle(cr, ex + 0.8, 14.7, 0.8);
        rgb(cr, 255, 255, 255);
        cairo_fill(cr);
    }
    // Beak.
    cairo_move_to(cr, 12.5, 19);
    cairo_curve_to(cr, 14.5, 18, 17.5, 18, 19.5, 19);
    cairo_line_to(cr, 16, 25);
    cairo_close_path(cr);
    rgb(cr, 250, 150, 30);
    cairo_fill(cr);
}

bool make_icon() {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t *cr = cairo_create(s);
    draw_icon_art(cr);
    cairo_destroy(cr);
    return save_keyed(s, "icon.png");
}

// The same face for the desktop's icon theme, with a real alpha channel
// instead of the key colour: icon-32.png, icon-48.png, ... in `folder`.
bool make_desktop_icons(const std::string &folder) {
    out_dir = folder;
    for (int size : {32, 48, 64, 128, 256}) {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t *cr = cairo_create(s);
        cairo_scale(cr, size / 32.0, size / 32.0);
        draw_icon_art(cr);
        cairo_destroy(cr);
        if (!save(s, ("icon-" + std::to_string(size) + ".png").c_str())) return false;
    }
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--desktop-icons")
        return make_desktop_icons(argv[2]) ? 0 : 1;
    if (argc != 2) {
        fprintf(stderr,
                "usage: make_images <folder>\n"
                "       make_images --desktop-icons <folder>\n");
        return 2;
    }
    out_dir = argv[1];
    bool ok = make_penguin() && make_fish() && make_seabird() && make_ice() && make_sky() &&
              make_sea() && make_title() && make_icon();
    return ok ? 0 : 1;
}
