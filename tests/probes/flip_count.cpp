// Preloaded into the game by the window scripts (tests/scripts/lib/window.bash):
// counts the game's flips, one for every pass of every screen, so that a
// script can wait for the game to have played on rather than for a fixed
// time. The count is kept in the file named by BRINEHOP_FLIP_COUNT_FILE as 20
// decimal digits and a newline, written over in place after every flip; it
// reads 0 from the moment the game's libraries are loaded. Without the
// variable the library counts nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
int count_file = -1;
unsigned long long flips = 0;

void write_count() {
    if (count_file < 0) return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%020llu\n", flips);
    // One write of the whole line at its start: the file never changes size.
    if (pwrite(count_file, text, length, 0) != length) {
        close(count_file);
        count_file = -1;
    }
}

__attribute__((constructor)) void loaded() {
    const char *path = getenv("BRINEHOP_FLIP_COUNT_FILE");
    if (path == nullptr || *path == '\0') return;
    count_file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
