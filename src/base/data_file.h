#pragma once
// A data file opened for the checks made before a library loads it. The checks
// read only the few bytes they need, at the places they need them, so no check
// holds a whole file in memory.
#include <cstddef>
#include <cstdint>

// No data file of the game comes near this; anything bigger is not one of ours.
constexpr int64_t data_file_limit = 64 << 20;

struct DataFile {
    int descriptor;  // -1 when closed
    int64_t size;    // in bytes
};

// Opens `path` for reading when it is a regular file of at most `limit` bytes.
// A FIFO, a device or a folder is refused at once, without waiting for a
// writer or reading anything. Answers false, with nothing left open, otherwise.
bool open_data_file(const char *path, DataFile *file, int64_t limit = data_file_limit);
// Reads `count` bytes at `offset`; false when the file ends before them.
bool read_data(const DataFile &file, int64_t offset, void *buffer, size_t count);
// Unsigned numbers of 1 to 4 bytes, little- or big-endian; false past the end.
bool read_le(const DataFile &file, int64_t offset, int width, uint32_t *value);
bool read_be(const DataFile &file, int64_t offset, int width, uint32_t *value);
void close_data_file(DataFile *file);

// Opens `path` as above, hands it to the format's own wholeness test and closes
// it again: true when both pass.
bool check_data_file(const char *path, bool (*is_whole)(const DataFile &file));
