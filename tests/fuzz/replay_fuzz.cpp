// The replay reader on any bytes at all: it must answer, never crash, hang or
// read outside what it was given. libFuzzer calls this entry point; the
// corpus test (corpus_driver.cpp) feeds it the files of replay_corpus/.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > replay_size_limit) return 0;
    char error[240];
    const int status = replay_check(data, size, error, sizeof error);
    // Every refusal says where.
    if (status != 0 && strstr(error, "byte ") == nullptr) __builtin_trap();

    // Read record by record as playback does: every key it answers indexes
    // SDL's key array, every record lies within the bytes given.
    ReplayReader reader;
    ReplayHeader header;
    static ReplayRecord record;
    if (replay_open(&reader, data, size, &header) != 0) return 0;
    if (strlen(header.version) > replay_version_max) __builtin_trap();
    for (int got; (got = replay_next(&reader, &record)) == 1;) {
        if (reader.pos > size || record.offset >= reader.pos) __builtin_trap();
        if (record.kind == replay_keys)
            for (uint32_t i = 0; i < record.count; i++)
                if (record.count > SDLK_LAST || record.keys[i].key >= SDLK_LAST) __builtin_trap();
    }
    return 0;
}
