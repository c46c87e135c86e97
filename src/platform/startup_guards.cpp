/*
 * Readies the process's streams, signals and environment around SDL's start, and reports a start
 * that fails. Two steps depend on their order around SDL_Init:
 * keep_text_fallback_off_the_terminal() sets an environment variable that has to be there before a
 * driver is picked, and window_can_show() afterwards asks SDL which driver it got and lets
 * video_driver_serves() decide.
 */
#include "platform/startup_guards.h"

#include <SDL.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix_calls.h"
#ifdef _WIN32
#include <windows.h>

namespace {
// A standard stream whose handle leads to a file, pipe or console.
bool stream_leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool stream_read_by_a_script(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    // A console is a character device, so it does not count here and the message box still
    // appears.
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}
}  // namespace

void use_parent_console() {
    const bool out = stream_leads_somewhere(STD_OUTPUT_HANDLE);
    const bool err = stream_leads_somewhere(STD_ERROR_HANDLE);
    if (out && err) return;
    // This fails when the parent has no console, as with Explorer; the streams then stay as they
    // are.
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
    // Each stream is judged by itself: with only standard output redirected to a file, that file
    // is kept and standard error alone goes to the console.
    if (!out) freopen("CONOUT$", "w", stdout);
    if (!err) freopen("CONOUT$", "w", stderr);
    if (!stream_leads_somewhere(STD_INPUT_HANDLE)) freopen("CONIN$", "r", stdin);
}

void say_startup_failure(const char *format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a long message to 511 characters and always ends it with a null.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    fputs(line, stdout);
    fflush(stdout);
    if (stream_read_by_a_script(STD_OUTPUT_HANDLE)) return;
    const size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    MessageBoxA(nullptr, line, "Brinehop", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
#else
void use_parent_console() {}

void say_startup_failure(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}
#endif

void open_closed_standard_streams() {
#ifdef _WIN32
    const char null_device[] = "NUL";
#else
    const char null_device[] = "/dev/null";
#endif
    // Upward order matters: once 0 is known to be open, the lowest free number for a closed 1 is 1
    // itself.
    for (int stream = 0; stream <= 2; stream++) {
        if (fcntl(stream, F_GETFD) != -1) continue;
        // open() answers the lowest free number: the closed stream's own.
        const int opened = open(null_device, stream == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            dup2(opened, stream);
            close(opened);
        }
    }
}

#ifdef _WIN32
// Windows raises no signal for a broken pipe: the write fails.
void survive_broken_pipes() {}
#else
void survive_broken_pipes() { signal(SIGPIPE, SIG_IGN); }
#endif

bool video_driver_serves(const char *driver, const char *chosen) {
    if (chosen != nullptr && chosen[0] != '\0') return true;
    static const char *const windowless_drivers[] = {"offscreen", "dummy", "evdev", "caca",
                                                     "aalib"};
    for (const char *windowless : windowless_drivers)
        if (strcmp(driver, windowless) == 0) return false;
    return true;
}

void keep_text_fallback_off_the_terminal() {
    const char *chosen = getenv("SDL_VIDEODRIVER");
    // The final 0 keeps a CACA_DRIVER that is already set.
    if (chosen == nullptr || chosen[0] == '\0') setenv("CACA_DRIVER", "null", 0);
}

bool window_can_show() {
    char driver[32] = "";
    // No name means that SDL's video is not running, so there is no fallback driver to refuse.
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) return true;
    if (video_driver_serves(driver, getenv("SDL_VIDEODRIVER"))) return true;
    // A driver that took the terminal over to draw on it gives it back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Set after the video has stopped, so that nothing in the shutdown can replace this text; the
    // driver's name is still at hand in the local buffer.
    SDL_SetError(
        // Classic SDL 1.2 keeps no more than 127 characters of it.
        "no display to show the window on (SDL fell back to its \"%s\" video driver); "
        "check DISPLAY, or set SDL_VIDEODRIVER",
        driver);
    return false;
}
