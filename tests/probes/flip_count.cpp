// Preloaded into the game by the window scripts (tests/scripts/lib/window.bash):
// counts the game's flips, one for every pass of every screen, so that a
// script can wait for the game to have played on rather than for a fixed
// time. The count is kept in the file named by BRINEHOP_FLIP_COUNT_FILE as 20
// decimal digits and a newline, the file put in place whole (written beside
// it and renamed over it) after every flip, so that a script reading it at
// any moment reads one count whole; it reads 0 from the moment the game's
// libraries are loaded. Without the variable the library counts nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Plain arrays: set up by the constructor below, whatever order the
// library's initialisers run in.
char count_path[4096], next_path[4100];
unsigned long long flips = 0;

void write_count() {
    if (count_path[0] == '\0') return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%020llu\n", flips);
    const int file = open(next_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = file >= 0 && write(file, text, length) == length;
    if (file >= 0) close(file);
    if (!written || rename(next_path, count_path) != 0) count_path[0] = '\0';
}

__attribute__((constructor)) void loaded() {
    const char *path = getenv("BRINEHOP_FLIP_COUNT_FILE");
    if (path == nullptr || *path == '\0') return;
    snprintf(count_path, sizeof count_path, "%s", path);
    snprintf(next_path, sizeof next_path, "%s.next", path);
    write_count();
}
}  // namespace

extern "C" int SDL_Flip(void *surface) {
    static auto real = reinterpret_cast<int (*)(void *)>(dlsym(RTLD_NEXT, "SDL_Flip"));
    const int result = real(surface);
    flips++;
    write_count();
    return result;
}
