/*
 * On Windows, builds the POSIX calls that the header declares out of the nearest C library and
 * system calls; on other systems only the header's includes are left of it.
 */
#include "platform/posix_calls.h"

#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <string>

int fcntl(int descriptor, int command, ...) {
    if (command == F_GETFD) return _get_osfhandle(descriptor) == -1 ? -1 : 0;
    return 0;
}

int setenv(const char *name, const char *value, int overwrite) {
    if (overwrite == 0 && getenv(name) != nullptr) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// _putenv_s with an empty value removes the variable.
int unsetenv(const char *name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

long long pread(int descriptor, void *buffer, size_t count, long long offset) {
    // The seek and the read both move the descriptor's own position, so a plain read afterwards
    // carries on from where this one ended.
    if (_lseeki64(descriptor, offset, SEEK_SET) < 0) return -1;
    return _read(descriptor, buffer, static_cast<unsigned>(count));
}

int fsync(int descriptor) {
    // A pipe or console cannot be flushed to disk, as on POSIX.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return -1;
    }
    return _commit(descriptor);
}

int lstat(const char *path, struct stat *info) { return stat(path, info); }

char *realpath(const char *path, char *resolved) { return _fullpath(resolved, path, PATH_MAX); }
#endif
