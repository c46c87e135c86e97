#pragma once
// Where the game's data files are found.

// "data/<name>" when that file exists, else "../data/<name>", both in the
// game's folder (platform/game_folder.h: the working folder but on Windows); a
// static buffer that the next call overwrites.
char *data_path(const char *name);

// <name> in the game's folder (font.ttf), in a static buffer of its own.
const char *run_file_path(const char *name);
