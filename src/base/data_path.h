#pragma once
// Where the game's data files are found.

// "data/<name>" when that file exists, else "../data/<name>"; a static buffer
// that the next call overwrites.
char *data_path(const char *name);
