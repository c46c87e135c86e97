// Preloaded into the game by tests/scripts/video_fallback.sh: while the game's
// software path is asked for (SDL_FRAMEBUFFER_ACCELERATION=0 in the
// environment), SDL can make neither the window's own framebuffer nor an
// OpenGL context, so the video mode cannot be set; once the variable is gone
// everything works as usual. Each refusal is told on standard error.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool on_software_path() {
    const char *acceleration = getenv("SDL_FRAMEBUFFER_ACCELERATION");
    return acceleration != nullptr && strcmp(acceleration, "0") == 0;
}

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool refuse(const char *what) {
    if (!on_software_path()) return false;
    fprintf(stderr, "refused: %s\n", what);
    return true;
}
}  // namespace

extern "C" {
// The framebuffer: no shared memory, and no client-side image either.
int XShmQueryExtension(void *display) {
    if (refuse("XShmQueryExtension")) return 0;
    return next<int (*)(void *)>("XShmQueryExtension")(display);
}

void *XCreateImage(void *display, void *visual, unsigned depth, int format, int offset, char *data,
                   unsigned width, unsigned height, int pad, int bytes_per_line) {
    if (refuse("XCreateImage")) return nullptr;
    return next<void *(*)(void *, void *, unsigned, int, int, char *, unsigned, unsigned, int,
                          int)>("XCreateImage")(display, visual, depth, format, offset, data, width,
                                                height, pad, bytes_per_line);
}

// OpenGL: SDL loads its libraries when a renderer first needs them.
void *dlopen(const char *file, int mode) {
    if (file != nullptr &&
        (strstr(file, "libGL") != nullptr || strstr(file, "libEGL") != nullptr ||
         strstr(file, "libOpenGL") != nullptr || strstr(file, "GLES") != nullptr) &&
        refuse(file))
        return nullptr;
    return next<void *(*)(const char *, int)>("dlopen")(file, mode);
}
}
