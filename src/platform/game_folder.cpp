/*
 * Answers the folder that run-time file paths start from: the one a caller chose, else the default
 * for the platform.
 */
#include "platform/game_folder.h"

namespace {
const char *chosen_folder = nullptr;
}  // namespace

// Only the pointer is kept, so the string must outlive its use.
void use_game_folder(const char *folder) { chosen_folder = folder; }

#ifdef _WIN32
#include <windows.h>

#include <cstring>

const char *game_folder() {
    if (chosen_folder != nullptr) return chosen_folder;
    // A UTF-16 unit takes at most three bytes in UTF-8.
    static char folder[MAX_PATH * 3] = "";
    static bool found = false;
    if (found) return folder;
    // Set before the search, so a failure is remembered too and later calls answer "".
    found = true;
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the name was cut short.
    if (length == 0 || length >= MAX_PATH) return folder;
    // UTF-8, as SDL takes file names on Windows and as the program's manifest
    // makes the C library take them.
    const int size = static_cast<int>(sizeof folder);
    if (WideCharToMultiByte(CP_UTF8, 0, program, -1, folder, size, nullptr, nullptr) == 0) {
        folder[0] = '\0';
        return folder;
    }
    char *last = strrchr(folder, '\\');
    if (last == nullptr) last = strrchr(folder, '/');
    if (last == nullptr)
        folder[0] = '\0';
    else
        last[1] = '\0';
    return folder;
}
#else
const char *game_folder() { return chosen_folder != nullptr ? chosen_folder : ""; }
#endif
