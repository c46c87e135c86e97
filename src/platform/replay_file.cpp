/*
 * Turns a played game into a compact stream of bytes and back. Recording runs from replay_create
 * through replay_write_header and one call for each event to replay_close_writer, then
 * replay_put_in_place; ReplayWriter carries the last clock value, the repeats not yet written and
 * a lasting failure mark between the calls. Reading runs from replay_load through replay_open to
 * replay_next, repeated until it gives 0 or -1, with ReplayReader holding the position and the
 * message. Both sides must agree byte for byte, so a change to a record's layout is needed in its
 * writer and in replay_next together.
 */
#include "platform/replay_file.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/posix_calls.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace {
// Indexed by the record's kind, so the order must follow ReplayRecordKind; kinds start at 1, which
// leaves the first entry as a filler.
const char *const kind_names[] = {"",        "a clock", "a clock repeat", "a keys",    "a keys",
                                  "a close", "a focus", "a level end",    "a game end"};

// Only words the message, cut to fit the buffer: the caller still has to return its own failure.
void fail(ReplayReader *reader, size_t at, const char *format, ...) {
    int used = snprintf(reader->error, sizeof reader->error, "byte %zu: ", at);
    if (used < 0 || static_cast<size_t>(used) >= sizeof reader->error) return;
    va_list args;
    va_start(args, format);
    vsnprintf(reader->error + used, sizeof reader->error - used, format, args);
    va_end(args);
}

// A file cut short is told apart by the words of its message.
constexpr char cut_words[] = "cut short";

// replay_cut_short searches the message for cut_words, so no text given to fail() may contain
// them.
void cut(ReplayReader *reader, const char *inside, size_t started) {
    snprintf(reader->error, sizeof reader->error,
             "%s at byte %zu, inside %s that starts at byte %zu", cut_words, reader->size, inside,
             started);
}

// An unsigned LEB128 number of at most 32 bits. 1, 0 when the file ends
// within it, -1 when it runs on too long.
int read_varint(ReplayReader *reader, uint32_t *value) {
    uint32_t result = 0;
    for (int i = 0; i < 5; i++) {
        if (reader->pos >= reader->size) return 0;
        const unsigned char byte = reader->data[reader->pos++];
        // Four bytes carry 28 bits, so the fifth may add only 4 more. A higher bit there would
        // overflow 32 bits, and its top bit would announce a sixth byte; the mask refuses both.
        if (i == 4 && (byte & 0xf0) != 0) return -1;
        // The lowest 7 bits come first: 0xac 0x02 gives 44 + (2 << 7) = 300.
        result |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0) {
            *value = result;
            return 1;
        }
    }
    return -1;
}

// Reads a number that belongs to the record at `started`, naming it on failure.
bool number(ReplayReader *reader, uint32_t *value, const char *record, size_t started) {
    // Kept because read_varint moves the position: a number that is too long is reported at its
    // first byte, not where reading stopped.
    const size_t at = reader->pos;
    const int got = read_varint(reader, value);
    if (got == 0) cut(reader, record, started);
    if (got < 0) fail(reader, at, "a number over 32 bits in %s record", record);
    return got == 1;
}

// After one short write nothing more is written, so the file never goes on past a gap. The writers
// return nothing; the failure shows up in replay_flush and replay_close_writer.
void put(ReplayWriter *writer, const void *bytes, size_t size) {
    if (writer->file == nullptr || writer->failed) return;
    if (fwrite(bytes, 1, size, writer->file) != size) writer->failed = true;
}

void put_varint(ReplayWriter *writer, uint32_t value) {
    unsigned char bytes[5];
    size_t n = 0;
    // The test comes last so that 0 still takes one byte. 300 becomes 0xac 0x02, and 32 bits at 7
    // a byte never need more than the 5 bytes there are.
    do {
        bytes[n] = value & 0x7f;
        value >>= 7;
        if (value != 0) bytes[n] |= 0x80;
        n++;
    } while (value != 0);
    put(writer, bytes, n);
}

void put_byte(ReplayWriter *writer, uint8_t byte) { put(writer, &byte, 1); }

// Repeats of the clock's last value are written only when something else comes.
void settle_repeats(ReplayWriter *writer) {
    // Every other record's writer calls this first, or the repeats would land after an event they
    // came before. A count of 0 must not be written: replay_next refuses it.
    if (writer->repeats == 0) return;
    put_byte(writer, replay_clock_repeat);
    put_varint(writer, writer->repeats);
    writer->repeats = 0;
}
}  // namespace

bool replay_has_magic(const unsigned char *data, size_t size) {
    // The size is tested first, so a buffer shorter than the magic word is never read past its
    // end.
    return size >= sizeof replay_magic && memcmp(data, replay_magic, sizeof replay_magic) == 0;
}

int replay_load(const char *path, ReplayBytes *out, char *error, size_t error_size) {
    // Not blocking on a pipe that nobody writes to: it reads as empty.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    // Only the opening must not block. With the flag cleared, the reads below wait for a slow
    // writer on a pipe instead of failing. A failure of any of the calls ends in a null file and
    // the one error path.
    FILE *file =
        flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        snprintf(error, error_size, "cannot open %s: %s", path, strerror(errno));
        // Closed after the message is made, since close may change errno. A failed fdopen leaves
        // the descriptor to us.
        if (fd >= 0) close(fd);
        return -1;
    }
    struct stat info;
    // On POSIX a folder can be opened for reading, so the opening alone does not turn it away.
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        snprintf(error, error_size, "%s is a folder, not a replay", path);
        fclose(file);
        return -1;
    }
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) > replay_size_limit) {
        snprintf(error, error_size, "%s is too large for a replay (%lld bytes, at most %zu)", path,
                 static_cast<long long>(info.st_size), replay_size_limit);
        fclose(file);
        return -1;
    }
    // Read in pieces, whatever the file claims: a pipe has no size, and one
    // byte over the limit is enough to refuse it.
    size_t capacity = 0, size = 0;
    unsigned char *data = nullptr;
    for (;;) {
        if (size == capacity) {
            if (capacity > replay_size_limit) break;
            const size_t grown = capacity == 0 ? 65536 : capacity * 2;
            // The buffer doubles from 65536 up to 16777216, which is the limit itself; the next
            // step is capped at 16777217. If that fills up too, the file is over the limit and the
            // loop ends.
            const size_t next = grown > replay_size_limit + 1 ? replay_size_limit + 1 : grown;
            unsigned char *bigger = static_cast<unsigned char *>(realloc(data, next));
            // A failed realloc leaves the old block allocated, so it is freed here.
            if (bigger == nullptr) {
                snprintf(error, error_size, "out of memory reading %s", path);
                free(data);
                fclose(file);
                return -1;
            }
            data = bigger;
            capacity = next;
        }
        const size_t got = fread(data + size, 1, capacity - size, file);
        size += got;
        if (got == 0) break;
    }
    // fread gives 0 both at the end and on an error; the stream must be asked which it was before
    // it is closed.
    const bool broken = ferror(file) != 0;
    fclose(file);
    if (broken) {
        snprintf(error, error_size, "cannot read %s", path);
        free(data);
        return -1;
    }
    if (size > replay_size_limit) {
        snprintf(error, error_size, "%s is too large for a replay (over %zu bytes)", path,
                 replay_size_limit);
        free(data);
        return -1;
    }
    // The caller owns the bytes from here and gives them back with replay_free. On the failures
    // above, `out` is left untouched. An empty file succeeds with size 0 and is refused later by
    // replay_open.
    out->data = data;
    out->size = size;
    return 0;
}

void replay_free(ReplayBytes *bytes) {
    free(bytes->data);
    // Cleared so that a second call frees a null pointer, which does nothing.
    bytes->data = nullptr;
    bytes->size = 0;
}

int replay_open(ReplayReader *reader, const unsigned char *data, size_t size,
                ReplayHeader *header) {
    // The bytes are borrowed, not copied: they must outlive the reader.
    reader->data = data;
    reader->size = size;
    reader->pos = 0;
    reader->ended = false;
    reader->error[0] = '\0';
    if (size == 0) {
        fail(reader, 0, "an empty file, not a replay");
        return -1;
    }
    // A short file is compared as far as it goes: one holding only 'B', 'R', 'N' counts as cut
    // short, while 'B', 'R', 'X' is no replay at all.
    const size_t shown = size < sizeof replay_magic ? size : sizeof replay_magic;
    if (memcmp(data, replay_magic, shown) != 0) {
        fail(reader, 0, "not a replay (no replay's magic word)");
        return -1;
    }
    if (size < sizeof replay_magic) {
        cut(reader, "the magic word", 0);
        return -1;
    }
    reader->pos = sizeof replay_magic;
    if (!number(reader, &header->format, "the header", 0)) return -1;
    if (header->format != replay_format_version) {
        fail(reader, sizeof replay_magic, "a replay of format version %u; this game reads %u",
             header->format, replay_format_version);
        return -1;
    }
    const size_t length_at = reader->pos;
    uint32_t length = 0;
    if (!number(reader, &length, "the header", 0)) return -1;
    // Must come before the memcpy: header->version has room for 32 bytes and the closing zero.
    if (length > replay_version_max) {
        fail(reader, length_at, "a game version of %u bytes (at most %zu)", length,
             replay_version_max);
        return -1;
    }
    // The 4 are the seed's bytes. The position is never past the size, so the subtraction cannot
    // wrap.
    if (reader->size - reader->pos < length + 4u) {
        cut(reader, "the header", 0);
        return -1;
    }
    memcpy(header->version, data + reader->pos, length);
    header->version[length] = '\0';
    // Refusing bytes outside 0x20 to 0x7e also keeps out a zero inside the text, so the string is
    // as long as the file says.
    for (uint32_t i = 0; i < length; i++)
        if (data[reader->pos + i] < 0x20 || data[reader->pos + i] > 0x7e) {
            fail(reader, reader->pos + i, "a game version with a byte that is no printable text");
            return -1;
        }
    reader->pos += length;
    const unsigned char *s = data + reader->pos;
    // Low byte first, whatever the machine's own order. The casts keep a top byte of 0x80 or more
    // from being shifted into an int's sign bit.
    header->seed = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                   static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
    reader->pos += 4;
    return 0;
}

int replay_next(ReplayReader *reader, ReplayRecord *record) {
    // Also the result when no game end record was read; reader->ended tells a finished game from
    // one that stopped early.
    if (reader->pos >= reader->size) return 0;
    const size_t started = reader->pos;
    if (reader->ended) {
        fail(reader, started, "%zu bytes after the game's end", reader->size - started);
        return -1;
    }
    const uint8_t kind = reader->data[reader->pos++];
    // Offset, count and kind are set for each record. The other fields are filled only for the
    // kinds that use them and may still hold an earlier record's values.
    record->offset = started;
    record->count = 0;
    // Needed before kind_names is indexed and the byte is turned into the enum.
    if (kind < replay_clock || kind > replay_game_end) {
        fail(reader, started, "a record of unknown kind %u", kind);
        return -1;
    }
    record->kind = static_cast<ReplayRecordKind>(kind);
    const char *name = kind_names[kind];
    uint32_t value = 0;
    switch (record->kind) {
        case replay_clock: {
            if (!number(reader, &value, "a clock record", started)) return -1;
            // Zigzag: small steps back and forth both take one byte.
            record->clock_step = static_cast<int32_t>((value >> 1) ^ (0u - (value & 1)));
            return 1;
        }
        case replay_clock_repeat:
            if (!number(reader, &record->count, "a clock repeat record", started)) return -1;
            if (record->count == 0) {
                fail(reader, started, "a clock repeat record of no repeats");
                return -1;
            }
            return 1;
        case replay_keys: {
            const size_t count_at = reader->pos;
            uint32_t count = 0;
            if (!number(reader, &count, "a keys record", started)) return -1;
            // The upper bound keeps the loop within record->keys, which has SDLK_LAST entries. An
            // unchanged reading has a kind of its own, so 0 is refused.
            if (count == 0 || count > SDLK_LAST) {
                fail(reader, count_at, "a keys record of %u keys (1 to %d)", count, SDLK_LAST);
                return -1;
            }
            for (uint32_t i = 0; i < count; i++) {
                const size_t key_at = reader->pos;
                uint32_t key = 0;
                if (!number(reader, &key, "a keys record", started)) return -1;
                // Checked before the code is narrowed to 16 bits, where 65537 would pass for 1.
                if (key >= SDLK_LAST) {
                    fail(reader, key_at, "key code %u out of range (below %d)", key, SDLK_LAST);
                    return -1;
                }
                if (reader->pos >= reader->size) {
                    cut(reader, "a keys record", started);
                    return -1;
                }
                record->keys[i].key = static_cast<uint16_t>(key);
                record->keys[i].state = reader->data[reader->pos++];
            }
            // Set only once all the changes are read, so a record that fails halfway leaves a
            // count of 0.
            record->count = count;
            return 1;
        }
        case replay_keys_same:
        case replay_close:
        case replay_game_end:
            // From here on, any further byte makes the next call fail.
            if (record->kind == replay_game_end) reader->ended = true;
            return 1;
        case replay_focus:
            if (reader->pos >= reader->size) {
                cut(reader, "a focus record", started);
                return -1;
            }
            record->state = reader->data[reader->pos++];
            return 1;
        case replay_level_end: {
            if (reader->pos >= reader->size) {
                cut(reader, "a level end record", started);
                return -1;
            }
            record->state = reader->data[reader->pos++];
            if (record->state > 3) {
                // The outcome is the byte right after the kind, hence started + 1.
                fail(reader, started + 1, "a level outcome %u (0 to 3)", record->state);
                return -1;
            }
            if (!number(reader, &record->fish, "a level end record", started)) return -1;
            if (reader->size - reader->pos < 8) {
                cut(reader, "a level end record", started);
                return -1;
            }
            record->hash = 0;
            // The hash is stored low byte first, so it is built from the last byte down, the
            // reverse of replay_write_level_end.
            for (int i = 7; i >= 0; i--)
                record->hash = record->hash << 8 | reader->data[reader->pos + i];
            reader->pos += 8;
            return 1;
        }
    }
    // Reached only by a kind within the range that has no case above, such as one newly added to
    // the enum.
    fail(reader, started, "%s record the reader does not know", name);
    return -1;
}

bool replay_cut_short(const ReplayReader *reader) {
    return strstr(reader->error, cut_words) != nullptr;
}

// Stops at the first bad record and copies its message out. `error` is written only on failure.
// The static record is shared by all calls, so two threads must not check at the same time.
int replay_check(const unsigned char *data, size_t size, char *error, size_t error_size) {
    ReplayReader reader;
    ReplayHeader header;
    // One record at a time in a fixed place: nothing grows with the file.
    static ReplayRecord record;
    int status = replay_open(&reader, data, size, &header);
    while (status == 0) {
        const int got = replay_next(&reader, &record);
        if (got == 0) break;
        if (got < 0) status = -1;
    }
    if (status != 0) snprintf(error, error_size, "%s", reader.error);
    return status;
}

void replay_write_header(ReplayWriter *writer, FILE *file, const char *version, uint32_t seed) {
    *writer = ReplayWriter{};
    // The reset above also puts last_clock at 0, so the first clock record holds the whole value
    // as its step.
    writer->file = file;
    put(writer, replay_magic, sizeof replay_magic);
    put_varint(writer, replay_format_version);
    size_t length = strlen(version);
    // Cut to the length replay_open accepts. The text itself must be printable ASCII, or the
    // replay will be refused when read.
    if (length > replay_version_max) length = replay_version_max;
    put_varint(writer, static_cast<uint32_t>(length));
    put(writer, version, length);
    const unsigned char s[4] = {
        static_cast<unsigned char>(seed), static_cast<unsigned char>(seed >> 8),
        static_cast<unsigned char>(seed >> 16), static_cast<unsigned char>(seed >> 24)};
    put(writer, s, sizeof s);
}

void replay_write_clock(ReplayWriter *writer, uint32_t value) {
    // have_clock keeps a first reading of 0 from passing for a repeat. Readings of 100, 100, 100,
    // 116 become a step of 100, a repeat count of 2 and a step of 16. When the count is full it is
    // written out, and the next equal value becomes a step of 0.
    if (writer->have_clock && value == writer->last_clock && writer->repeats < 0xffffffffu) {
        writer->repeats++;
        return;
    }
    settle_repeats(writer);
    // The unsigned subtraction wraps with the clock: 5 after 0xfffffffe is a step of 7.
    const int32_t step = static_cast<int32_t>(value - writer->last_clock);
    // Folds the sign into the lowest bit so that small negative steps stay short: -2 becomes
    // 0xfffffffc ^ 0xffffffff = 3.
    const uint32_t zigzag = static_cast<uint32_t>(step) << 1 ^ static_cast<uint32_t>(step >> 31);
    put_byte(writer, replay_clock);
    put_varint(writer, zigzag);
    writer->have_clock = true;
    writer->last_clock = value;
}

void replay_write_keys(ReplayWriter *writer, const ReplayKeyChange *changes, size_t count) {
    settle_repeats(writer);
    // An empty reading still gets a record, since the reader must see as many readings of the keys
    // as the game made.
    if (count == 0) {
        put_byte(writer, replay_keys_same);
        return;
    }
    put_byte(writer, replay_keys);
    put_varint(writer, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; i++) {
        put_varint(writer, changes[i].key);
        put_byte(writer, changes[i].state);
    }
}

void replay_write_close(ReplayWriter *writer) {
    settle_repeats(writer);
    put_byte(writer, replay_close);
}

void replay_write_focus(ReplayWriter *writer, uint8_t state) {
    settle_repeats(writer);
    put_byte(writer, replay_focus);
    put_byte(writer, state);
}

// The outcome must be 0 to 3, as replay_next refuses anything higher.
void replay_write_level_end(ReplayWriter *writer, uint8_t outcome, uint32_t fish, uint64_t hash) {
    settle_repeats(writer);
    put_byte(writer, replay_level_end);
    put_byte(writer, outcome);
    put_varint(writer, fish);
    unsigned char bytes[8];
    for (int i = 0; i < 8; i++) bytes[i] = static_cast<unsigned char>(hash >> (8 * i));
    put(writer, bytes, sizeof bytes);
}

void replay_write_game_end(ReplayWriter *writer) {
    settle_repeats(writer);
    put_byte(writer, replay_game_end);
}

bool replay_flush(ReplayWriter *writer) {
    if (writer->file == nullptr) return false;
    // Pending clock repeats are not settled here: the run goes on being counted and is written
    // with the next other record or at closing.
    if (!writer->failed && fflush(writer->file) != 0) writer->failed = true;
    return !writer->failed;
}

bool replay_close_writer(ReplayWriter *writer) {
    if (writer->file == nullptr) return false;
    // Closing is the last chance to write the pending repeats. The game end record is not added
    // here; the caller writes it before this.
    settle_repeats(writer);
    bool ok = replay_flush(writer);
    // On disk before it is put in place of an older one: a machine that goes
    // down just after never finds an empty file there. Pipes and the like
    // cannot be synced, and need not be.
    if (ok && fsync(fileno(writer->file)) != 0 && errno != EINVAL && errno != EROFS) ok = false;
    // Closed even after a failure, and the pointer is cleared, so a second call returns false
    // instead of closing twice.
    if (fclose(writer->file) != 0) ok = false;
    writer->file = nullptr;
    return ok;
}

FILE *replay_create(const char *target, ReplayPlace *place, char *error, size_t error_size) {
    // What is there already is opened for writing but never written: a file
    // the player may not write is refused as before.
    const int old = open(target, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // A missing file is the ordinary case of a new recording; other errors end the attempt.
    if (old < 0 && errno != ENOENT) {
        snprintf(error, error_size, "cannot create %s: %s", target, strerror(errno));
        return nullptr;
    }
    if (old >= 0) {
        struct stat info;
        if (fstat(old, &info) != 0 || !S_ISREG(info.st_mode)) {
            snprintf(error, error_size, "%s is not a regular file; not recording onto it", target);
            close(old);
            return nullptr;
        }
        unsigned char start[sizeof replay_magic];
        const ssize_t got = read(old, start, sizeof start);
        close(old);
        // An empty file may be replaced. One of 1 to 7 bytes is refused even if it starts like the
        // magic word, because replay_has_magic wants all 8.
        if (got < 0 || (got > 0 && !replay_has_magic(start, static_cast<size_t>(got)))) {
            snprintf(error, error_size, "%s exists and is not a replay; not overwriting it",
                     target);
            return nullptr;
        }
    }
    // Through a symbolic link, the replay it leads to is replaced, not the link.
    struct stat link;
    char resolved[PATH_MAX];
    const char *final_name = target;
    // `old` is closed by now; its value only tells that the target existed.
    if (old >= 0 && lstat(target, &link) == 0 && S_ISLNK(link.st_mode) &&
        realpath(target, resolved) != nullptr)
        final_name = resolved;
    // part is 104 bytes longer than target, which leaves room for the suffix with its two numbers.
    if (strlen(final_name) >= sizeof place->target) {
        snprintf(error, error_size, "cannot create %s: %s", target, strerror(ENAMETOOLONG));
        return nullptr;
    }
    snprintf(place->target, sizeof place->target, "%s", final_name);
    // A name of its own: another game recording onto the same file at the
    // same time writes into another part file.
    static unsigned parts_made = 0;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; tries++) {
        snprintf(place->part, sizeof place->part, "%s.part-%ld-%u", place->target,
                 static_cast<long>(getpid()), parts_made++);
        // O_EXCL fails on a name that is taken, for example by a part file left from an earlier
        // process with the same number. Then the next number is tried, up to 100 times; another
        // error stops at once.
        fd = open(place->part, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    FILE *file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr) {
        snprintf(error, error_size, "cannot create %s: %s", target, strerror(errno));
        // Here the file was made but fdopen failed, so the empty part file is removed again.
        if (fd >= 0) {
            close(fd);
            unlink(place->part);
        }
        return nullptr;
    }
    return file;
}

// Call it after replay_close_writer has succeeded: the part file must be complete and closed
// before it takes the target's name.
int replay_put_in_place(const ReplayPlace *place, char *error, size_t error_size) {
#ifdef _WIN32
    // Windows' rename() refuses a name that is taken; this replaces it as
    // rename() does on POSIX.
    if (MoveFileExA(place->part, place->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Gives the shared message below an errno to name, since MoveFileExA reports through
    // GetLastError.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
#else
    if (rename(place->part, place->target) == 0) return 0;
#endif
    snprintf(error, error_size, "cannot put the recording in place as %s: %s", place->target,
             strerror(errno));
    return -1;
}
