/*
 * Tests whether a WAV or an Impulse Tracker module has all the bytes its own headers promise, by
 * reading a few fields and comparing the ends they give with the file's size. No sound is decoded,
 * and a failed read counts as a cut-short file. Sums are made in int64_t, so 32-bit sizes taken
 * from the file cannot wrap.
 */
#include "audio/sound_checks.h"

#include <cstring>

bool wav_is_whole(const DataFile &file) {
    char riff[4];
    uint32_t declared;
    if (!read_data(file, 0, riff, 4) || memcmp(riff, "RIFF", 4) != 0 ||
        !read_le(file, 4, 4, &declared))
        return false;
    // The declared size leaves out the 8 bytes before it: 36 declared needs a file of at least 44.
    if (declared != 0 && declared != 0xFFFFFFFF) return 8 + int64_t(declared) <= file.size;
    // Walk the chunks after "WAVE" up to the samples; chunks are padded to even lengths.
    for (int64_t at = 12;;) {
        char id[4];
        uint32_t length;
        if (!read_data(file, at, id, 4) || !read_le(file, at + 4, 4, &length)) return false;
        const int64_t end = at + 8 + length;
        if (end > file.size) return false;
        if (memcmp(id, "data", 4) == 0) return true;
        at = end + (length & 1);
    }
}

bool module_is_whole(const DataFile &file) {
    char kind[4];
    if (!read_data(file, 0, kind, 4)) return false;
    if (memcmp(kind, "IMPM", 4) != 0) return true;

    bool whole = true;
    // Little-endian numbers; a read past the end makes the module a broken one.
    auto number = [&](int64_t at, int width) -> int64_t {
        uint32_t value = 0;
        if (!read_le(file, at, width, &value)) whole = false;
        return value;
    };
    const int64_t orders = number(0x20, 2), instruments = number(0x22, 2);
    const int64_t samples = number(0x24, 2), patterns = number(0x26, 2);
    // The order list takes one byte an entry, the tables after it four: with 10 orders and 2
    // instruments, the first sample's offset stands at 192 + 10 + 8 = 210.
    const int64_t pointers = 0xC0 + orders;  // offsets of instruments, samples, patterns
    for (int64_t i = 0; whole && i < instruments; i++) number(number(pointers + 4 * i, 4), 4);
    for (int64_t i = 0; whole && i < samples; i++) {
        const int64_t header = number(pointers + 4 * (instruments + i), 4);
        const int64_t flags = number(header + 0x12, 1), frames = number(header + 0x30, 4);
        const int64_t data = number(header + 0x48, 4);
        const bool present = flags & 0x01, compressed = flags & 0x08;
        const int64_t frame_bytes = (flags & 0x02 ? 2 : 1) * (flags & 0x04 ? 2 : 1);
        if (present && !compressed && data + frames * frame_bytes > file.size) whole = false;
        // The frame count does not give the packed size, so only the first byte is tried.
        if (present && compressed) number(data, 1);
    }
    for (int64_t i = 0; whole && i < patterns; i++) {
        const int64_t pattern = number(pointers + 4 * (instruments + samples + i), 4);
        // An offset of 0 passes as a pattern with nothing stored.
        if (pattern != 0 && pattern + 8 + number(pattern, 2) > file.size) whole = false;
    }
    return whole;
}
