/*
 * Opens a regular file of limited size, reads exact byte ranges from it and builds numbers out of
 * them. The size taken at opening bounds the later reads, and pread keeps no file position, so
 * reads may come in any order. check_data_file joins opening, test and closing, so the test it is
 * given only has to read.
 */
#include "base/data_file.h"

#include "platform/posix_calls.h"

bool open_data_file(const char *path, DataFile *file, int64_t limit) {
    // Marked closed first, so that after a failed opening read_data refuses the file and
    // close_data_file does nothing.
    file->descriptor = -1;
    file->size = 0;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        close(descriptor);
        return false;
    }
    file->descriptor = descriptor;
    file->size = info.st_size;
    return true;
}

bool read_data(const DataFile &file, int64_t offset, void *buffer, size_t count) {
    // The count is compared with what is left after the offset: adding the two could overflow.
    if (file.descriptor < 0 || offset < 0 || offset > file.size ||
        static_cast<int64_t>(count) > file.size - offset)
        return false;
    size_t done = 0;
    while (done < count) {
        const ssize_t got =
            pread(file.descriptor, static_cast<char *>(buffer) + done, count - done, offset + done);
        // pread may give fewer bytes than asked, hence the loop; 0 means the file has ended early.
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

bool read_le(const DataFile &file, int64_t offset, int width, uint32_t *value) {
    unsigned char bytes[4];
    if (width < 1 || width > 4 || !read_data(file, offset, bytes, width)) return false;
    *value = 0;
    // From the last byte down: 34 12 in the file gives 0x12, then 0x1234.
    for (int i = width - 1; i >= 0; i--) *value = *value << 8 | bytes[i];
    return true;
}

bool read_be(const DataFile &file, int64_t offset, int width, uint32_t *value) {
    unsigned char bytes[4];
    if (width < 1 || width > 4 || !read_data(file, offset, bytes, width)) return false;
    *value = 0;
    for (int i = 0; i < width; i++) *value = *value << 8 | bytes[i];
    return true;
}

void close_data_file(DataFile *file) {
    if (file->descriptor >= 0) close(file->descriptor);
    file->descriptor = -1;
}

bool check_data_file(const char *path, bool (*is_whole)(const DataFile &file)) {
    DataFile file;
    if (!open_data_file(path, &file)) return false;
    const bool whole = is_whole(file);
    close_data_file(&file);
    return whole;
}
