#include "base/data_path.h"

#include <sys/stat.h>

#include <cstdio>

namespace {
const char data_dir[] = "data";
char path_buffer[1024];
}  // namespace

char *data_path(const char *name) {
    snprintf(path_buffer, sizeof path_buffer, "%s/%s", data_dir, name);
    struct stat info;
    if (stat(path_buffer, &info) == 0) return path_buffer;
    snprintf(path_buffer, sizeof path_buffer, "../data/%s", name);
    return path_buffer;
}
