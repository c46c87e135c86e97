// Draws the game's pictures into the folder given as the only argument.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
void key_fill(cairo_t *cr) {
    cairo_set_source_rgb(cr, 128 / 255.0, 1, 1);
    cairo_paint(cr);
}

bool save(cairo_surface_t *s, const std::string &dir, const char *name) {
    std::string path = dir + "/" + name;
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

bool sheet(const std::string &dir, const char *name, int frames, int fw, int fh, double r, double g,
           double b) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frames * fw, fh);
    cairo_t *cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    key_fill(cr);
    cairo_set_source_rgb(cr, r, g, b);
    for (int i = 0; i < frames; i++) {
        cairo_arc(cr, i * fw + fw / 2.0, fh / 2.0, fw / 3.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return save(s, dir, name);
}

bool plain(const std::string &dir, const char *name, int w, int h, double r, double g, double b) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    return save(s, dir, name);
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_images <folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = sheet(dir, "penguin-low2.png", 24, 64, 64, 0, 0, 0) &&
              sheet(dir, "fish3.png", 24, 32, 32, 1, 0.6, 0) &&
              sheet(dir, "seabird.png", 4, 48, 32, 1, 1, 1) &&
              sheet(dir, "icon.png", 1, 32, 32, 0, 0, 0) &&
              plain(dir, "ice2.png", 32, 32, 0.8, 0.9, 1) &&
              plain(dir, "sea3.png", 64, 240, 0, 0.3, 0.6) &&
              plain(dir, "sky2.png", 64, 240, 0.5, 0.7, 1) &&
              sheet(dir, "title.png", 1, 320, 80, 1, 1, 1);
    return ok ? 0 : 1;
}
