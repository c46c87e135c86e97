#pragma once
// A recorded game on disk: a header, then records in the order the game read
// what they hold (docs/replay-format.md). The writer appends as the game goes;
// the reader parses a file a player handed us and trusts nothing in it.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr unsigned char replay_magic[8] = {'B', 'R', 'N', 'H', 'R', 'P', 'L', 0x1a};
constexpr uint32_t replay_format_version = 1;
constexpr size_t replay_version_max = 32;        // bytes of the game's version string
constexpr size_t replay_size_limit = 16u << 20;  // larger files are refused unread
constexpr size_t replay_header_min = 8 + 1 + 1 + 4;

enum ReplayRecordKind : uint8_t {
    replay_clock = 1,         // the clock's next value, as a change from the last
    replay_clock_repeat = 2,  // the clock answered its last value this many more times
    replay_keys = 3,          // a reading of the keys: the keys that changed since the last
    replay_keys_same = 4,     // a reading of the keys: nothing changed
    replay_close = 5,         // the window's close button was pressed before this reading
    replay_focus = 6,         // focus or pause changed: the new state's bits
    replay_level_end = 7,     // a level ended: its outcome, the score, the world's hash
    replay_game_end = 8,      // the game ended as it should: nothing may follow
};

// The bits of a key's state byte, and of the focus byte.
enum ReplayStateBits : uint8_t {
    replay_key_held = 1,       // the key reads as held
    replay_key_went_down = 2,  // it went down since the last reading
    replay_focus_lost = 1,     // the window lost the keyboard or was minimised since
};

struct ReplayHeader {
    uint32_t format;
    char version[replay_version_max + 1];
    uint32_t seed;
};

struct ReplayKeyChange {
    uint16_t key;  // an SDLKey below SDLK_LAST
    uint8_t state;
};

struct ReplayRecord {
    ReplayRecordKind kind;
    size_t offset;       // where the record starts in the file
    int32_t clock_step;  // replay_clock: the value minus the last one, wrapping
    uint32_t count;      // replay_clock_repeat: how many; replay_keys: changes used
    uint8_t state;       // replay_focus: the bits; replay_level_end: the outcome
    uint32_t fish;       // replay_level_end
    uint64_t hash;       // replay_level_end
    ReplayKeyChange keys[SDLK_LAST];
};

// Reads a whole file into `out` (at most replay_size_limit bytes). 0, or -1
// with a message in `error`.
struct ReplayBytes {
    unsigned char *data = nullptr;
    size_t size = 0;
};
int replay_load(const char *path, ReplayBytes *out, char *error, size_t error_size);
// Gives back what replay_load read; the bytes are empty after it.
void replay_free(ReplayBytes *bytes);

struct ReplayReader {
    const unsigned char *data;
    size_t size;
    size_t pos;
    bool ended;  // the game's end has been read
    char error[200];
};
// Starts reading `data`: the header. 0, or -1 with reader->error set (a file
// that is no replay, of another format, or cut short within the header).
int replay_open(ReplayReader *reader, const unsigned char *data, size_t size, ReplayHeader *header);
// The next record: 1, 0 where the file ends between two records, -1 with
// reader->error naming the byte offset of a cut or corrupt record.
int replay_next(ReplayReader *reader, ReplayRecord *record);
// True when the last error of replay_open/replay_next was a file cut short
// rather than a corrupt one.
bool replay_cut_short(const ReplayReader *reader);
// Reads a whole replay as the game's checker does before playing it: 0 when
// every record is well formed (the file may still stop before the game's
// end), -1 with reader->error set.
int replay_check(const unsigned char *data, size_t size, char *error, size_t error_size);

struct ReplayWriter {
    FILE *file = nullptr;
    bool have_clock = false;
    uint32_t last_clock = 0;
    uint32_t repeats = 0;  // clock repeats not yet written
    bool failed = false;
};
// Writes the header. The writer owns `file` from here on.
void replay_write_header(ReplayWriter *writer, FILE *file, const char *version, uint32_t seed);
// A reading of the clock: a run of equal values is written as one count.
void replay_write_clock(ReplayWriter *writer, uint32_t value);
// A reading of the keys: `changes` holds `count` keys that changed since the last.
void replay_write_keys(ReplayWriter *writer, const ReplayKeyChange *changes, size_t count);
// The window's close button was pressed before the next reading of the keys.
void replay_write_close(ReplayWriter *writer);
// Focus or pause changed: `state` holds the new ReplayStateBits.
void replay_write_focus(ReplayWriter *writer, uint8_t state);
// A level ended with this outcome, the score and the hash of its world.
void replay_write_level_end(ReplayWriter *writer, uint8_t outcome, uint32_t fish, uint64_t hash);
// The game ended as it should: the last record of a whole replay.
void replay_write_game_end(ReplayWriter *writer);
// Hands what has been written so far to the system, so that a game ended
// abruptly leaves a replay that verifies up to here. False after any failure.
bool replay_flush(ReplayWriter *writer);
// Flushes and closes the file, once the system holds it on disk. False after
// any failure.
bool replay_close_writer(ReplayWriter *writer);

// A recording is written into a file of its own beside the place it is meant
// for, FILE.part-PID-N, and put in place once the game ends: until then a
// replay already at FILE is left whole, and a game that ends abruptly leaves
// the part file, which plays up to where it stops.
struct ReplayPlace {
    char target[4096];  // where the recording goes
    char part[4200];    // the file it is written into until then
};
// Checks what is at `target`: nothing, or a regular file that is a replay (or
// empty) and may be written. Then creates the part file beside it, new, for
// writing. The open file, or nullptr with a message in `error` and nothing
// created or changed.
FILE *replay_create(const char *target, ReplayPlace *place, char *error, size_t error_size);
// Puts the part file in place of the target. 0, or -1 with a message in
// `error`: the part file is still there.
int replay_put_in_place(const ReplayPlace *place, char *error, size_t error_size);

// True when `data` begins with the magic word.
bool replay_has_magic(const unsigned char *data, size_t size);
