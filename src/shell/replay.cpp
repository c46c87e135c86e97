/*
 * Records a game and plays it back by standing between the game and what it takes from outside:
 * the clock, the random seed and the readings of the keys. While recording, these and the level
 * ends are written in the order the game meets them. While playing back, the same calls take the
 * records in that order, and one that does not fit throws ReplayStop, which unwinds the running
 * game. replay_mode decides which side is at work. The clock and random hooks are swapped at the
 * start and must be given back at the end.
 */
#include "shell/replay.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "audio/audio.h"
#include "base/own_rand.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "platform/posix_calls.h"
#include "platform/replay_file.h"
#include "presentation/text.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/penguin.h"
#include "world/seabirds.h"

ReplayMode replay_mode = ReplayMode::off;
void (*playback_watch)() = nullptr;

namespace {
const char *const outcome_names[] = {"lost", "won", "quit", "next level"};

// Recording.
ReplayWriter writer;
Uint32 (*clock_source)() = nullptr;  // the clock the recording reads through
int (*random_before)() = nullptr;    // the dice before recording or playing back
bool clock_held = false;
uint32_t recording_seed = 0;
Uint8 recorded_keys[SDLK_LAST];
int recorded_close = 0;
uint8_t recorded_focus = 0;
// One slot for each key: record_keys() adds at most one change per key, so a reading cannot
// overfill it.
ReplayKeyChange changes[SDLK_LAST];

// A key's byte in the file: held, and went down since the last reading.
Uint8 key_state(Uint8 held, Uint8 went_down) {
    return static_cast<Uint8>((held != 0 ? replay_key_held : 0) |
                              (went_down != 0 ? replay_key_went_down : 0));
}

ReplayPlace place;     // where start_recording() writes, and puts the recording
bool placing = false;  // the recording goes in place when it stops

// Undoes record_onto(). The random hook goes back as well, because game_seed() replaces it while
// recording.
void give_back_clock() {
    clock_hooks.ticks = clock_source;
    random_hook = random_before;
    replay_mode = ReplayMode::off;
}

// Writes each value as it hands it out, unless the clock is held, so that playback_ticks() can
// later answer the same calls in the same order.
Uint32 recording_ticks() {
    const Uint32 now = clock_source();
    if (!clock_held) replay_write_clock(&writer, now);
    return now;
}

// Playing back.
ReplayReader reader;
ReplayHeader header;
ReplayRecord record;
bool record_waiting = false;  // `record` is read but not yet used
uint32_t clock_now = 0;
uint32_t repeats_left = 0;
Uint8 played_keys[SDLK_LAST];
uint8_t played_focus = 0;
std::string file_name;
ClockHooks saved_hooks;
bool watching = false;  // shown in the window at the recording's own pace
bool in_level = false;
int levels_begun = 0;
int levels_ended = 0;
long pass = 0;
long fish_total = 0;
int32_t fish_at_level_start = 0;

// Text beyond 399 characters is cut off.
std::string printed(const char *format, ...) {
    char line[400];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

std::string where() {
    if (in_level) return printed("level %d, pass %ld", levels_begun, pass);
    if (levels_begun == 0) return printed("before level 1, pass %ld", pass);
    return printed("after level %d, pass %ld", levels_begun, pass);
}

std::string ended_so_far() {
    return printed("%d level%s ended as recorded before it", levels_ended,
                   levels_ended == 1 ? "" : "s");
}

// The next record, or nullptr where the recording stops. The whole file was
// checked before playing, so no record here is malformed.
const ReplayRecord *peek() {
    // Looking twice gives the same record. Whoever uses it must clear record_waiting, or the next
    // reader meets it again.
    if (!record_waiting) record_waiting = replay_next(&reader, &record) == 1;
    return record_waiting ? &record : nullptr;
}

// Status 1: the recording is readable, but the game did not follow it. The throw leaves the
// running game from wherever it is, so callers need no error path of their own.
[[noreturn]] void differs(const std::string &what) {
    throw ReplayStop{1, printed("%s: %s differs from the recording: %s", file_name.c_str(),
                                where().c_str(), what.c_str())};
}

// Status 2 sets a recording that stops too early apart from a game that played out differently.
[[noreturn]] void runs_out() {
    throw ReplayStop{2, printed("brinehop: %s: cut short at byte %zu: the recording stops before "
                                "the game's end (%s)",
                                file_name.c_str(), reader.size, ended_so_far().c_str())};
}

const char *kind_name(ReplayRecordKind kind) {
    switch (kind) {
        case replay_clock:
        case replay_clock_repeat:
            return "a clock value";
        case replay_keys:
        case replay_keys_same:
            return "a reading of the keys";
        case replay_close:
            return "a close request";
        case replay_focus:
            return "a focus change";
        case replay_level_end:
            return "the level's end";
        case replay_game_end:
            return "the game's end";
    }
    return "a record";
}

[[noreturn]] void unexpected(const char *game_did, const ReplayRecord *found) {
    differs(printed("the game %s where the recording has %s (byte %zu)", game_did,
                    kind_name(found->kind), found->offset));
}

// Answers from the records, not from the real clock. A repeat record with a count of 3 answers
// this call and the next two with the same clock_now, so it leaves repeats_left at 2.
Uint32 playback_ticks() {
    if (repeats_left > 0) {
        repeats_left--;
        return clock_now;
    }
    const ReplayRecord *next = peek();
    if (next == nullptr) runs_out();
    if (next->kind == replay_clock) {
        // The sum wraps as a 32-bit clock does: from 4294967290 a step of 16 gives 10. clock_now
        // starts at zero, so the first step is itself the first value read.
        clock_now += static_cast<uint32_t>(next->clock_step);
    } else if (next->kind == replay_clock_repeat) {
        repeats_left = next->count - 1;
    } else {
        unexpected("read the clock", next);
    }
    record_waiting = false;
    return clock_now;
}

void no_pacing(Uint32) {}
}  // namespace

unsigned game_seed() {
    if (replay_mode == ReplayMode::off) return static_cast<unsigned>(time(nullptr));
    // Playing back takes the seed from the file's header, and recording uses the one it wrote
    // there, so both games start from the same dice.
    const uint32_t seed = replay_mode == ReplayMode::verifying ? header.seed : recording_seed;
    // Seeded here too, for the demo, which plays from the title: the
    // recorded game draws from the dice from its start, as recorded.
    seed_own_rand(seed);
    random_hook = own_rand;
    return seed;
}

int start_recording(const char *path, char *error, size_t error_size) {
    FILE *file = replay_create(path, &place, error, error_size);
    if (file == nullptr) return -1;
    record_onto(file, static_cast<uint32_t>(time(nullptr)));
    // The header is flushed now, so that a file that cannot be written is found before the game
    // opens. No game follows a failure here, so this is where the partial file is removed and the
    // hooks are given back.
    if (!replay_flush(&writer)) {
        snprintf(error, error_size, "cannot write %s", place.part);
        replay_close_writer(&writer);
        remove(place.part);
        give_back_clock();
        return -1;
    }
    // Set only once the header is written. A recording begun by record_onto() alone does not set
    // it, and stop_recording() then closes the file without moving it.
    placing = true;
    return 0;
}

void record_onto(FILE *file, uint32_t seed) {
    recording_seed = seed;
    replay_write_header(&writer, file, BRINEHOP_VERSION, seed);
    memset(recorded_keys, 0, sizeof recorded_keys);
    recorded_close = 0;
    recorded_focus = 0;
    clock_held = false;
    // The old clock is saved before its hook changes; in the other order recording_ticks() would
    // call itself without end. random_hook is likewise saved before game_seed() replaces it.
    clock_source = clock_hooks.ticks;
    clock_hooks.ticks = recording_ticks;
    random_before = random_hook;
    replay_mode = ReplayMode::recording;
}

// Does nothing when record_keys() has already given up, since that turned the mode off. The
// game-end record written here is the one finish_playback() looks for.
void stop_recording() {
    if (replay_mode != ReplayMode::recording) return;
    replay_write_game_end(&writer);
    const bool written = replay_close_writer(&writer);
    give_back_clock();
    const bool put_in_place = placing;
    placing = false;
    if (!written && !put_in_place) fputs("brinehop: the recording could not be written\n", stderr);
    if (!put_in_place) return;
    // A recording that could not be written whole never takes the place of
    // what was there: it stays where it was written.
    if (!written) {
        fprintf(stderr,
                "brinehop: the recording could not be written whole; what was written is in "
                "%s, and %s is as it was\n",
                place.part, place.target);
        return;
    }
    char error[sizeof place.target + 100];
    if (replay_put_in_place(&place, error, sizeof error) != 0)
        fprintf(stderr, "brinehop: %s; the recording is in %s\n", error, place.part);
}

void hold_clock(bool held) { clock_held = held; }

// Writes what changed since the last reading. Close and focus records go before the keys record,
// because play_back_keys() takes them until a keys record completes the reading.
void record_keys(const Uint8 *keys, const Uint8 *went_down, int close, int focus_lost) {
    if (replay_mode != ReplayMode::recording) return;
    // A close request that stays set over many passes is written once; playing back sets *close
    // and does not clear it.
    if (close != 0 && recorded_close == 0) replay_write_close(&writer);
    recorded_close = close;
    const uint8_t focus = focus_lost != 0 ? replay_focus_lost : 0;
    if (focus != recorded_focus) replay_write_focus(&writer, focus);
    recorded_focus = focus;
    size_t count = 0;
    for (int key = 0; key < SDLK_LAST; key++) {
        // A key pressed and kept down makes two changes: held and went down at the first reading,
        // held alone at the second.
        const Uint8 state = key_state(keys[key], went_down[key]);
        if (state != recorded_keys[key]) {
            changes[count++] = ReplayKeyChange{static_cast<uint16_t>(key), state};
            recorded_keys[key] = state;
        }
    }
    // Written even when count is 0, as each reading of the keys needs a record to answer it in
    // playback.
    replay_write_keys(&writer, changes, count);
    // Once a pass: a game that ends abruptly leaves a replay up to here.
    if (!replay_flush(&writer)) {
        if (placing)
            fprintf(stderr, "brinehop: the recording could not be written; it stops here, in %s\n",
                    place.part);
        else
            fputs("brinehop: the recording could not be written; it stops here\n", stderr);
        // The game goes on unrecorded. With the mode off, stop_recording() neither writes to the
        // closed file nor puts it in place.
        fclose(writer.file);
        writer.file = nullptr;
        clock_hooks.ticks = clock_source;
        replay_mode = ReplayMode::off;
        placing = false;
    }
}

namespace {
// The viewer's pause keys, read once per press: p and the Pause key.
bool viewer_pause_was_down = false;
// True once per press. A key still down from the press that paused does not end the pause at the
// next reading; it must be let go first.
bool viewer_pause_pressed(const Uint8 *keys) {
    const bool down = keys[SDLK_p] != 0 || keys[SDLK_PAUSE] != 0;
    const bool pressed = down && !viewer_pause_was_down;
    viewer_pause_was_down = down;
    return pressed;
}

bool viewer_quits(const Uint8 *keys, int closed) {
    return closed != 0 || keys[SDLK_q] != 0 || keys[SDLK_ESCAPE] != 0;
}

// The shown game held still between two of its readings: its clock is the
// recording's, so it stops with it, and it goes on as it would have. The
// picture is shown with "Paused" over it and put back as it was.
void hold_viewer_paused() {
    // A null copy, as when memory runs out, leaves the pause working with nothing drawn. Otherwise
    // each pass starts from the clean picture, so the word is not drawn over itself.
    SDL_Surface *still = SDL_DisplayFormat(screen);
    pause_music();
    Uint8 keys[SDLK_LAST];
    int closed = 0;
    bool quits = false;
    for (;;) {
        if (still != nullptr) {
            SDL_BlitSurface(still, nullptr, screen, nullptr);
            draw_text_centered("Paused", screen->w / 2, screen->h / 2);
            show_screen();
        }
        // A plain wait: asking clock_hooks.ticks for the time here would use up a record meant for
        // the game.
        saved_hooks.delay(40);
        read_viewer_keys(keys, &closed);
        quits = viewer_quits(keys, closed);
        if (quits || viewer_pause_pressed(keys)) break;
        end_pass();
    }
    // Put back and freed before the throw below, which would skip both.
    if (still != nullptr) {
        SDL_BlitSurface(still, nullptr, screen, nullptr);
        SDL_FreeSurface(still);
    }
    resume_music();
    if (quits) throw ReplayStop{0, ""};
}

// While a recording is shown: the window's close button, q and ESC end it; p
// and the Pause key pause it; F11, Alt+Enter and m do what they do on any
// screen; no other key does anything. A key tapped between two readings
// counts, as in play.
void watch_viewer() {
    Uint8 keys[SDLK_LAST];
    int closed = 0;
    read_viewer_keys(keys, &closed);
    if (viewer_quits(keys, closed)) throw ReplayStop{0, ""};
    if (viewer_pause_pressed(keys)) hold_viewer_paused();
}
}  // namespace

bool replay_shown() { return replay_mode == ReplayMode::verifying && watching; }

// Fills in one reading from the recording. Outside playback it returns false and leaves the
// arguments untouched.
bool play_back_keys(Uint8 *keys, Uint8 *went_down, int *close, int *focus_lost) {
    if (replay_mode != ReplayMode::verifying) return false;
    if (watching) watch_viewer();
    if (playback_watch != nullptr) playback_watch();
    // A repeated clock value still unused means the game read the clock fewer times than when it
    // was recorded.
    if (repeats_left > 0) differs("the game read the keys where the recording has a clock value");
    for (;;) {
        const ReplayRecord *next = peek();
        if (next == nullptr) runs_out();
        if (next->kind == replay_close) {
            *close = 1;
            record_waiting = false;
            continue;
        }
        if (next->kind == replay_focus) {
            played_focus = next->state;
            record_waiting = false;
            continue;
        }
        if (next->kind != replay_keys && next->kind != replay_keys_same)
            unexpected("read the keys", next);
        // The record names only the keys that changed; the others keep their state in played_keys
        // from earlier readings.
        for (uint32_t i = 0; i < next->count; i++)
            played_keys[next->keys[i].key] = next->keys[i].state;
        record_waiting = false;
        break;
    }
    for (int key = 0; key < SDLK_LAST; key++) {
        keys[key] = played_keys[key] & replay_key_held;
        went_down[key] = (played_keys[key] & replay_key_went_down) != 0 ? 1 : 0;
    }
    *focus_lost = (played_focus & replay_focus_lost) != 0 ? 1 : 0;
    pass++;
    return true;
}

// Boils the penguin, fish, seabirds and particles down to one number, so that a level with the
// right outcome and catch but a different world is still noticed. Adding, dropping or reordering a
// field changes the number, and recordings made before no longer match.
uint64_t world_hash() {
    // FNV-1a over each field's value, never over padding.
    uint64_t h = 14695981039346656037ull;
    // Takes the lowest byte first whatever the machine's byte order: bytes(0x0102, 2) mixes in
    // 0x02, then 0x01.
    auto bytes = [&h](uint64_t value, int count) {
        for (int i = 0; i < count; i++) {
            h ^= (value >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    auto i32 = [&](int32_t v) { bytes(static_cast<uint32_t>(v), 4); };
    auto u32 = [&](uint32_t v) { bytes(v, 4); };
    // Hashes the exact bits, so the smallest rounding difference counts, and 0.0 differs from
    // -0.0.
    auto f64 = [&](double v) {
        uint64_t bits;
        memcpy(&bits, &v, sizeof bits);
        bytes(bits, 8);
    };
    i32(penguin.x);
    i32(penguin.y);
    i32(penguin.dash_timer);
    f64(penguin.speed);
    f64(penguin.vx);
    f64(penguin.vy);
    f64(penguin.thrust);
    f64(penguin.heading);
    i32(penguin.blocked);
    i32(fish_count);
    i32(fish_eaten);
    for (int i = 0; i < fish_count && i < fish_capacity; i++) {
        const Fish &f = fish[i];
        i32(f.x);
        i32(f.y);
        f64(f.speed);
        f64(f.vx);
        f64(f.vy);
        f64(f.heading);
        i32(f.blocked);
    }
    i32(seabird_count);
    for (int i = 0; i < seabird_count && i < seabird_capacity; i++) {
        const Seabird &b = seabirds[i];
        i32(b.x);
        i32(b.y);
        f64(b.speed);
        f64(b.vx);
        f64(b.heading);
        u32(b.born);
    }
    i32(particle_count);
    for (int i = 0; i < particle_count && i < particle_capacity; i++) {
        const Particle &p = particles[i];
        f64(p.x);
        f64(p.y);
        f64(p.vx);
        f64(p.vy);
        u32(p.born);
        u32(p.life);
        bytes(p.kind, 1);
        bytes(p.r, 1);
        bytes(p.g, 1);
        bytes(p.b, 1);
    }
    return h;
}

// Only playback keeps this count; a recording marks just the ends of its levels.
void replay_level_begins() {
    if (replay_mode != ReplayMode::verifying) return;
    levels_begun++;
    in_level = true;
    pass = 0;
    fish_at_level_start = fish_eaten;
}

void replay_level_ends() {
    // Worked out before the modes part, since recording stores it and playback compares it.
    const uint64_t hash = replay_mode == ReplayMode::off ? 0 : world_hash();
    const int outcome = static_cast<int>(level_outcome) & 3;
    if (replay_mode == ReplayMode::recording) {
        replay_write_level_end(&writer, static_cast<uint8_t>(outcome),
                               static_cast<uint32_t>(fish_eaten), hash);
        if (!replay_flush(&writer)) fputs("brinehop: the recording could not be written\n", stderr);
        return;
    }
    if (replay_mode != ReplayMode::verifying) return;
    const ReplayRecord *next = peek();
    if (next == nullptr) runs_out();
    if (next->kind != replay_level_end) unexpected("ended the level", next);
    if (next->state != outcome || next->fish != static_cast<uint32_t>(fish_eaten) ||
        next->hash != hash)
        differs(
            printed("the level ended %s with %d fish eaten, world %016llx; the recording has "
                    "%s with %u fish eaten, world %016llx",
                    outcome_names[outcome], fish_eaten, static_cast<unsigned long long>(hash),
                    outcome_names[next->state & 3], next->fish,
                    static_cast<unsigned long long>(next->hash)));
    record_waiting = false;
    levels_ended++;
    // fish_eaten can carry over from the level before, so only this level's catch is added: begun
    // at 5 and ended at 12, it adds 7.
    fish_total += fish_eaten - fish_at_level_start;
    in_level = false;
    pass = 0;
}

// Every check comes before the first hook is changed, so a caller that gets -1 has nothing to put
// back. After a 0, stop_playback() must follow.
int start_playback(const unsigned char *data, size_t size, const char *name, char *error,
                   size_t error_size) {
    char problem[240];
    if (replay_check(data, size, problem, sizeof problem) != 0) {
        snprintf(error, error_size, "brinehop: %s: %s", name, problem);
        return -1;
    }
    replay_open(&reader, data, size, &header);
    // The same keys may lead elsewhere under other rules, so only recordings with this very
    // version string are played.
    if (strcmp(header.version, BRINEHOP_VERSION) != 0) {
        snprintf(error, error_size, "brinehop: %s: recorded by Brinehop %s; this is Brinehop %s",
                 name, header.version, BRINEHOP_VERSION);
        return -1;
    }
    file_name = name;
    record_waiting = false;
    clock_now = 0;
    repeats_left = 0;
    memset(played_keys, 0, sizeof played_keys);
    played_focus = 0;
    in_level = false;
    levels_begun = levels_ended = 0;
    pass = 0;
    fish_total = 0;
    saved_hooks = clock_hooks;
    random_before = random_hook;
    clock_hooks.ticks = playback_ticks;
    // Waits return at once, which suits verifying; watch_replay() puts the real delay back.
    clock_hooks.delay = no_pacing;
    watching = false;
    replay_mode = ReplayMode::verifying;
    return 0;
}

// Called once the game has ended by itself. It does not return: a full match is also thrown, with
// status 0 and a summary, so success and failure reach the same catch.
void finish_playback() {
    const ReplayRecord *next = peek();
    if (next == nullptr) runs_out();
    if (next->kind != replay_game_end) unexpected("ended", next);
    record_waiting = false;
    throw ReplayStop{
        0, printed("%s: %d level%s, %ld fish eaten, every level ended as recorded",
                   file_name.c_str(), levels_ended, levels_ended == 1 ? "" : "s", fish_total)};
}

void stop_playback() {
    // Without this check, a call with no playback running would install saved_hooks that may never
    // have been filled.
    if (replay_mode != ReplayMode::verifying) return;
    // A playing left in the middle of a level leaves the level's clock watch on.
    watch_for_stalls(false);
    clock_hooks = saved_hooks;
    random_hook = random_before;
    replay_mode = ReplayMode::off;
}

// Runs through the records without the game until a reading has the key held, and uses that
// reading up. Clock, keys and focus are kept current on the way. At the end of a level or of the
// game it returns -1 and leaves that record waiting.
int skip_playback_past(SDLKey key) {
    for (;;) {
        const ReplayRecord *next = peek();
        if (next == nullptr || next->kind == replay_level_end || next->kind == replay_game_end)
            return -1;
        record_waiting = false;
        if (next->kind == replay_clock) clock_now += static_cast<uint32_t>(next->clock_step);
        if (next->kind == replay_focus) played_focus = next->state;
        if (next->kind != replay_keys && next->kind != replay_keys_same) continue;
        for (uint32_t i = 0; i < next->count; i++)
            played_keys[next->keys[i].key] = next->keys[i].state;
        if ((played_keys[key] & replay_key_held) != 0) return 0;
    }
}

// Returns 0 when the recording played to its end or the viewer left early, 1 when the game
// differed or could not start, and 2 when the file cannot be played or stops too soon.
int watch_replay(const char *path) {
    ReplayBytes bytes;
    char error[400];
    if (replay_load(path, &bytes, error, sizeof error) != 0) {
        fprintf(stderr, "brinehop: %s\n", error);
        return 2;
    }
    if (start_playback(bytes.data, bytes.size, path, error, sizeof error) != 0) {
        fprintf(stderr, "%s\n", error);
        replay_free(&bytes);
        return 2;
    }
    // The passes wait as long as they did while the game was recorded.
    clock_hooks.delay = saved_hooks.delay;
    // Must come after start_playback(), which clears it.
    watching = true;
    viewer_pause_was_down = false;
    int status = 0;
    try {
        if (game_main() != 0) {
            status = 1;
        } else {
            finish_playback();
        }
    } catch (const ReplayStop &stop) {
        // The end of the recording, or the viewer's: nothing to tell.
        if (stop.status != 0)
            fprintf(stop.status == 2 ? stderr : stdout, "%s\n", stop.line.c_str());
        status = stop.status;
    }
    watching = false;
    stop_playback();
    replay_free(&bytes);
    return status;
}

// Plays the whole game on SDL's dummy drivers and prints one line with the result. The drivers are
// named in the environment before game_main(), because SDL_Init() looks for them there; the last
// argument of setenv() overrides a value the user has set.
int verify_replay(const char *path) {
    ReplayBytes bytes;
    char error[400];
    if (replay_load(path, &bytes, error, sizeof error) != 0) {
        fprintf(stderr, "brinehop: %s\n", error);
        return 2;
    }
    if (start_playback(bytes.data, bytes.size, path, error, sizeof error) != 0) {
        fprintf(stderr, "%s\n", error);
        replay_free(&bytes);
        return 2;
    }
    // Nothing shown, nothing heard, no waiting.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // main() may have set this from -f, and there is no window to enlarge.
    start_full_screen = 0;
    screen_unseen = true;
    int status;
    try {
        if (game_main() != 0) {
            fprintf(stderr, "brinehop: %s: the game could not start to play it back\n", path);
            // Not 1, as in watch_replay(): here 1 means that the game differed from its recording.
            status = 2;
        } else {
            finish_playback();
        }
    } catch (const ReplayStop &stop) {
        fprintf(stop.status == 2 ? stderr : stdout, "%s\n", stop.line.c_str());
        status = stop.status;
    }
    screen_unseen = false;
    stop_playback();
    // Freed last, as the reader was opened on these bytes.
    replay_free(&bytes);
    return status;
}
