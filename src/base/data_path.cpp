/*
 * Builds paths under the game's folder in static buffers, one for each function, so a result must
 * be used before the same function is called again.
 */
#include "base/data_path.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/game_folder.h"

namespace {
const char data_dir[] = "data";
char path_buffer[1024];
}  // namespace

char *data_path(const char *name) {
    snprintf(path_buffer, sizeof path_buffer, "%s%s/%s", game_folder(), data_dir, name);
    struct stat info;
    if (stat(path_buffer, &info) == 0) return path_buffer;
    // Returned untested, even when no file is there either.
    snprintf(path_buffer, sizeof path_buffer, "%s../data/%s", game_folder(), name);
    return path_buffer;
}

const char *run_file_path(const char *name) {
    static char buffer[1024];
    snprintf(buffer, sizeof buffer, "%s%s", game_folder(), name);
    return buffer;
}
