#pragma once
// The POSIX file, environment and path calls the game makes. Where the system
// has them this only includes its headers; on Windows the ones its C library
// lacks are made here of its own (posix_calls.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
// Every file the game opens itself is read and written byte for byte (no
// line-end translation), and no other process inherits it.
#undef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
// No file the game opens can block on Windows (no FIFOs).
#define O_NONBLOCK 0
#define F_GETFD 1
#define F_GETFL 3
#define F_SETFL 4
#define S_ISLNK(mode) 0
// F_GETFD: -1 for a descriptor that is not open; F_GETFL and F_SETFL: 0.
int fcntl(int descriptor, int command, ...);
int setenv(const char *name, const char *value, int overwrite);
int unsetenv(const char *name);
long long pread(int descriptor, void *buffer, size_t count, long long offset);
int fsync(int descriptor);
// Windows' links are not followed by the game: lstat is stat.
int lstat(const char *path, struct stat *info);
char *realpath(const char *path, char *resolved);
#endif
