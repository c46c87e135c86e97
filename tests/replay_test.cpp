// Recorded games: a level recorded under the test clock plays back to the same
// end, a changed key is found, files that are no playable replay are refused
// with status 2 and a line that says why, and the options that take a file
// are strict.
#include "shell/replay.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/own_rand.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "platform/replay_file.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/seabirds.h"

namespace {
using Bytes = std::string;

// The process id keeps test processes that run side by side out of each other's files. Within one
// process the same name gives the same path again, so a caller that reuses a name meets whatever
// was left there.
std::string scratch_path(const char *name) {
    return testing::TempDir() + "brinehop_replay_" + std::to_string(getpid()) + "_" + name;
}

// The length comes from `bytes`, so zero bytes inside a replay are written too, and truncation
// leaves nothing behind from a longer file of the same name.
void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads through the stream buffer, so no byte is skipped as white space. A file that cannot be
// opened comes back as empty bytes, not as an error.
Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seven bits a byte, lowest first, with the top bit set on each byte that has another after it.
// 275 gives 0x13 with the top bit on, then 275 >> 7 = 2: the bytes 93 02. Zero still makes one
// byte because the test comes after the first round, and the largest value takes five, the last of
// them 0x0f.
Bytes varint(uint32_t value) {
    Bytes out;
    do {
        unsigned char byte = value & 0x7f;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out += static_cast<char>(byte);
    } while (value != 0);
    return out;
}

// Builds the shortest valid start of a replay; records can be appended to it directly. The
// defaults are what this build of the game accepts, and a test passes another format or version to
// get a header that must be refused.
Bytes header(uint32_t format = replay_format_version,
             const std::string &version = BRINEHOP_VERSION) {
    Bytes out(reinterpret_cast<const char *>(replay_magic), sizeof replay_magic);
    // The version's text follows its length and has no terminator, so a reader depends on that
    // length to find the seed.
    out += varint(format) + varint(static_cast<uint32_t>(version.size())) + version;
    // Lowest byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345. The explicit length is needed
    // because the literal holds zero bytes, at which a plain C string would end.
    out += Bytes("\x39\x30\x00\x00", 4);  // seed 12345
    return out;
}

// --- The round trip ------------------------------------------------------

constexpr Uint32 start_ms = 100000;

// Records a level and plays it back within one process. record() leaves the replay at `path` and
// the end it reached in the recorded_ fields; play_back() then runs the same level again and
// leaves its own end in the game's globals, so a test can compare the two.
class RoundTrip : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_game_graphics()) << SDL_GetError();
        path = scratch_path("round_trip");
    }
    // GoogleTest calls this even after a fatal assertion has left the test early, so playback,
    // keys and platform hooks are put back here whatever point the test reached.
    void TearDown() override {
        stop_playback();
        release_all_keys();
        restore_platform();
        close_game_graphics();
        unlink(path.c_str());
    }

    // The level as main_loop() runs it, from a fresh world on a fixed seed,
    // after the last reading of the screen before it, with `held` held then.
    static void play_level(SDLKey held = SDLK_UNKNOWN) {
        release_all_keys();
        // With the default SDLK_UNKNOWN this writes 0 to an entry that is already up, so no key is
        // held.
        held_keys()[held] = held != SDLK_UNKNOWN ? 1 : 0;
        // This reading must come after the key is set and before the level begins: it is the one
        // that makes `held` a key already down, not one newly pressed in the level.
        read_keys();
        // Recording and playback share these globals, so both must start from the same values;
        // fish or particles left by the first run would give the second a different world.
        level_outcome = lost;
        level_start_ticks = start_ms;
        fish_eaten = 0;
        particle_count = 0;
        seabird_count = 0;
        // The seed has to be set anew before each run. Otherwise playback would go on drawing
        // where the recording stopped and part from it with the same keys.
        use_seeded_rand(1234);
        replay_level_begins();
        run_level();
        replay_level_ends();
    }

    // `keys_for` is called with the number of the pass, counting from 1, and sets the held keys
    // for it. The fatal assertion below leaves only this helper, not the test that called it.
    void record(const std::function<void(int)> &keys_for, SDLKey held_before = SDLK_UNKNOWN) {
        use_fake_clock(start_ms);
        int frame = 0;
        use_pass_hook([&] { keys_for(++frame); });
        FILE *file = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        record_onto(file, 12345);
        play_level(held_before);
        // Recording ends before the caller reads `path`, so that the replay is complete by then.
        stop_recording();
        // Kept aside now because play_level() resets the outcome and the fish count when the
        // recording is played back.
        recorded_outcome = level_outcome;
        recorded_fish = fish_eaten;
        recorded_hash = world_hash();
        restore_platform();
    }

    // Plays `bytes` back through the same level: the ReplayStop it ends with.
    ReplayStop play_back(const Bytes &bytes) {
        char error[300];
        // Playback works on the caller's bytes, which outlive it here because it is stopped before
        // this method returns.
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
        // A refusal becomes a stop with status -1, which no test expects, and carries the reason
        // in its line for the failure message.
        if (start_playback(data, bytes.size(), "round trip", error, sizeof error) != 0)
            return ReplayStop{-1, error};
        // The verdict arrives as a thrown ReplayStop, a good one with status 0 included. It may
        // come from the middle of the level or from finish_playback(); getting past both without a
        // throw is itself a failure.
        try {
            play_level();
            finish_playback();
        } catch (const ReplayStop &stop) {
            // A throw can leave play_level() half way, before replay_level_ends(), so playback has
            // to be stopped on this path as well as on the ones below.
            stop_playback();
            return stop;
        }
        stop_playback();
        return ReplayStop{-1, "playback ended without a verdict"};
    }

    std::string path;
    LevelOutcome recorded_outcome = quit;
    // No level ends with -1 fish, since counting starts at 0, so a comparison made without a
    // recording cannot pass by chance.
    int32_t recorded_fish = -1;
    uint64_t recorded_hash = 0;
};

// Steers right, dives and dashes now and then, and lets the level run out.
void scripted_player(int frame) {
    // The keys depend on the pass number alone, so each recording gets the same input. Right is
    // held in passes 1 to 24, then 60 to 84, and so on; down in 1 to 9, then 90 to 99; space for
    // the single passes 50, 170, 290. Each key is written in each pass, which is also how it is
    // let go.
    Uint8 *keys = held_keys();
    keys[SDLK_RIGHT] = frame % 60 < 25;
    keys[SDLK_DOWN] = frame % 90 < 10;
    keys[SDLK_SPACE] = frame % 120 == 50;
}

TEST_F(RoundTrip, ARecordedLevelPlaysBackToTheSameEnd) {
    record(scripted_player);
    const Bytes bytes = read_file(path);
    // Far under a kilobyte a second of play.
    EXPECT_LT(bytes.size(), 30u * 1024u) << "a 30 s level took " << bytes.size() << " bytes";

    const ReplayStop stop = play_back(bytes);
    EXPECT_EQ(0, stop.status) << stop.line;
    // The singular with its comma pins the count: "11 levels" would not match.
    EXPECT_NE(std::string::npos, stop.line.find("1 level, ")) << stop.line;
    EXPECT_NE(std::string::npos, stop.line.find("every level ended as recorded")) << stop.line;
    // Played back, the level came to the world it was recorded with.
    EXPECT_EQ(recorded_outcome, level_outcome);
    // These globals still hold what playback left, as nothing resets them between the verdict and
    // here.
    EXPECT_EQ(recorded_fish, fish_eaten);
    EXPECT_EQ(recorded_hash, world_hash());
}

TEST_F(RoundTrip, APauseKeyHeldSinceTheScreenBeforePlaysBackAsNoPause) {
    // p held at the last reading before the level and through its first
    // passes does not pause it. Played back, SDL's own keys are all up: what
    // the level takes as held at its start must come from the recording.
    bool paused = false;
    record(
        [&paused](int frame) {
            scripted_player(frame);
            // Down in passes 1 to 4 and up from pass 5. Together with the reading before the level
            // this makes one long hold with no new press in it.
            held_keys()[SDLK_p] = frame < 5 ? 1 : 0;
            // Looked at in each pass and kept once true, so a pause that ends before the level
            // does is still noticed.
            paused = paused || Mix_PausedMusic() != 0;
        },
        SDLK_p);
    // Checked before playing back: had the recording itself paused, a matching playback would
    // prove nothing about the held key.
    EXPECT_FALSE(paused) << "the level paused while recording";

    // play_back() starts the level with no key held, unlike the recording, so a pass here means
    // the starting keys did not come from the keyboard.
    const ReplayStop stop = play_back(read_file(path));
    EXPECT_EQ(0, stop.status) << stop.line;
}

TEST_F(RoundTrip, AKeyChangedInTheFileIsADifferenceInItsLevel) {
    record(scripted_player);
    Bytes bytes = read_file(path);

    // The first press of the right arrow becomes one of the left arrow.
    ReplayReader reader;
    ReplayHeader head;
    // From here on this name hides the fixture's record(), which has done its work above.
    static ReplayRecord record;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    ASSERT_EQ(0, replay_open(&reader, data, bytes.size(), &head)) << reader.error;
    size_t flip_at = 0;
    // `flip_at` is tested before the next record is read, so once the key is found the reader
    // stays at the end of the record that holds it. Zero can mean "not found" because the header
    // occupies the start of the file.
    for (int got; flip_at == 0 && (got = replay_next(&reader, &record)) == 1;)
        for (uint32_t i = 0; i < record.count && record.kind == replay_keys; i++)
            if (record.keys[i].key == SDLK_RIGHT && record.keys[i].state == 1) {
                const Bytes right = varint(SDLK_RIGHT);
                // The search starts past the record's kind and its key count, one byte each while
                // the count is below 128, so neither can be taken for part of a key code.
                flip_at = bytes.find(right, record.offset + 2);
                // Catches a failed search too: npos is larger than any position. A match beyond
                // the end of this record would change something other than the press that was
                // found.
                ASSERT_LT(flip_at, reader.pos);
                break;
            }
    ASSERT_NE(0u, flip_at) << "no press of the right arrow recorded";
    // Both codes take two bytes, 93 02 for right and 94 02 for left, so the records after it keep
    // their places and the file stays well formed. Only what the player did is different.
    bytes.replace(flip_at, 2, varint(SDLK_LEFT));

    const ReplayStop stop = play_back(bytes);
    // Status 1 tells a game that went another way; 2 is for a file that cannot be played.
    EXPECT_EQ(1, stop.status) << stop.line;
    EXPECT_NE(std::string::npos, stop.line.find("round trip: level 1, pass ")) << stop.line;
    EXPECT_NE(std::string::npos, stop.line.find("differs from the recording")) << stop.line;
}

TEST_F(RoundTrip, ARecordingCutBetweenPassesPlaysUpToItsEnd) {
    record(scripted_player);
    Bytes bytes = read_file(path);
    // Drop the level's end and the game's: the level plays out, then the file stops.
    // The game's end (1 byte) after the level's: kind, outcome, fish (under 128), hash.
    const size_t level_end = bytes.size() - 1 - (1 + 1 + 1 + 8);
    // Guards the sum above. With 128 fish or more the count would take two bytes and the cut would
    // fall inside the record instead of before it.
    ASSERT_EQ(replay_level_end, static_cast<unsigned char>(bytes[level_end]));
    bytes.resize(level_end);

    const ReplayStop stop = play_back(bytes);
    EXPECT_EQ(2, stop.status) << stop.line;
    // The cut falls between two records, so the byte named is the length of the shortened file.
    EXPECT_NE(std::string::npos,
              stop.line.find("cut short at byte " + std::to_string(level_end) + ": "))
        << stop.line;
    EXPECT_NE(std::string::npos, stop.line.find("0 levels ended as recorded")) << stop.line;
}

// Each reading comes back as it was read: the keys held, the keys that went
// down since the last reading, the close request and the loss of focus, with
// the clock values between the readings.
TEST(ReplayReadings, ComeBackAsTheyWereRead) {
    // Held and went_down are separate on purpose: a key can be held without a new press, or, like
    // SDLK_PAUSE here, pressed and let go again between two readings. Keys 0 and SDLK_LAST - 1 are
    // the two ends of the range. The clock stands still, steps back from 100081 to 99000, and goes
    // from 4000000000 to 5, which modulo 2^32 is a step forward of 294967301.
    const struct {
        std::vector<int> held;
        std::vector<int> went_down;
        int close;
        int focus_lost;
        std::vector<Uint32> clock_after;
    } readings[] = {
        {{}, {}, 0, 0, {100000, 100000, 100000}},
        {{SDLK_RIGHT, SDLK_SPACE}, {SDLK_RIGHT, SDLK_SPACE}, 0, 0, {100040}},
        {{SDLK_RIGHT, SDLK_p}, {SDLK_p}, 0, 1, {100040, 100081, 99000}},  // a step back too
        {{SDLK_RIGHT, SDLK_p}, {}, 0, 1, {}},
        {{SDLK_LAST - 1, 0}, {SDLK_PAUSE}, 0, 0, {4000000000u}},
        {{SDLK_q}, {SDLK_q}, 1, 0, {4000000000u}},
        {{}, {}, 1, 1, {5}},  // and the clock wrapping round
    };
    const std::string path = scratch_path("readings");
    static Uint32 answer;
    // `answer` is static, so the hook can read it without capturing anything.
    clock_hooks.ticks = [] { return answer; };
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    record_onto(file, 99);
    static Uint8 keys[SDLK_LAST], went_down[SDLK_LAST];
    const auto in = [](const std::vector<int> &list, int key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    for (const auto &r : readings) {
        for (int key = 0; key < SDLK_LAST; key++) {
            keys[key] = in(r.held, key) ? 1 : 0;
            went_down[key] = in(r.went_down, key) ? 1 : 0;
        }
        // The reading goes first and its clock values after it; playback below asks in this same
        // order, which it must, since the recording is one sequence.
        record_keys(keys, went_down, r.close, r.focus_lost);
        for (Uint32 value : r.clock_after) {
            answer = value;
            // The call is needed as much as the check: asking the game's clock is what puts the
            // value into the recording.
            EXPECT_EQ(value, game_ticks());
        }
    }
    stop_recording();

    const Bytes bytes = read_file(path);
    unlink(path.c_str());
    char error[300];
    ASSERT_EQ(0, start_playback(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                "readings", error, sizeof error))
        << error;
    int close = 0, focus_lost = 0, index = 0;
    for (const auto &r : readings) {
        SCOPED_TRACE(index++);
        ASSERT_TRUE(play_back_keys(keys, went_down, &close, &focus_lost));
        for (int key = 0; key < SDLK_LAST; key++) {
            // Goes through the whole key range, so a key that comes back without having been
            // recorded is found as well as one that is lost.
            EXPECT_EQ(in(r.held, key) ? 1 : 0, keys[key]) << "key " << key;
            EXPECT_EQ(in(r.went_down, key) ? 1 : 0, went_down[key]) << "key " << key;
        }
        EXPECT_EQ(r.close, close);
        EXPECT_EQ(r.focus_lost, focus_lost);
        // The clock hook still answers 5, the last value set while recording, so the other values
        // can only come from the replay.
        for (Uint32 value : r.clock_after) EXPECT_EQ(value, game_ticks());
    }
    // Past the last reading the game's end is next, not another reading.
    try {
        play_back_keys(keys, went_down, &close, &focus_lost);
        // Reached only when the call above returns instead of throwing.
        ADD_FAILURE() << "a reading past the recording";
    } catch (const ReplayStop &stop) {
        EXPECT_EQ(1, stop.status);
        EXPECT_NE(std::string::npos, stop.line.find("the game read the keys where the recording "
                                                    "has the game's end"))
            << stop.line;
    }
    stop_playback();
    restore_platform();
}

// The game's own dice answer what glibc's rand() answers for the same seed.
TEST(OwnRand, DrawsWhatTheCLibrarysRandDrawsForTheSameSeed) {
    // The seeds include the edges: glibc treats 0 as 1, and the last two lie on either side of the
    // sign bit, where signed and unsigned arithmetic part.
    for (const uint32_t seed : {0u, 1u, 12345u, 1765843200u, 0x7fffffffu, 0xffffffffu}) {
        SCOPED_TRACE(seed);
        srand(seed);
        seed_own_rand(seed);
        // glibc's default generator keeps 31 words of state, so 2000 draws go round it many times
        // and show an error in how old values are fed back.
        for (int i = 0; i < 2000; i++) {
            const int expected = rand();
            ASSERT_EQ(expected, own_rand()) << "draw " << i;
        }
    }
}

// Before any seed they draw what rand() draws before srand(): seed 1's
// numbers (this case runs in a process of its own, as every case does).
TEST(OwnRand, BeforeAnySeedDrawsWhatRandDrawsBeforeSrand) {
    // The C standard gives rand() without a seed the sequence of srand(1). Seeding here makes that
    // hold even if something in this process has already drawn from it. The game's own generator
    // must be left unseeded.
    srand(1);
    for (int i = 0; i < 2000; i++) {
        const int expected = rand();
        ASSERT_EQ(expected, game_rand()) << "draw " << i;
    }
}

// --- Files that are no playable replay -------------------------------------

TEST(ReplayFiles, ThoseThatCannotBePlayedAreRefusedWithStatus2AndWhy) {
    const Bytes h = header();
    // Offsets in the expected messages are counted from here, as the header grows with the game's
    // version text. In the cut keys record, for example, a clock record takes two bytes, so the
    // keys record starts at hs + 2; it promises two keys, holds one, and ends at hs + 6.
    const size_t hs = h.size();
    const auto at = [](size_t n) { return std::to_string(n); };
    // The long numbers sit at the limit: four bytes ff and a last 0f make 4294967295, the largest
    // 32-bit value, which is read and then refused as a length or count. A last byte 7f carries
    // bits beyond the 32nd and is refused as a number.
    const struct {
        const char *name;
        Bytes bytes;
        std::string says;
    } cases[] = {
        {"empty", "", "byte 0: an empty file, not a replay"},
        {"text", "hello, world\n", "byte 0: not a replay"},
        {"wrong magic", "BRNHRPX\x1a" + h.substr(8), "byte 0: not a replay"},
        {"other format version", header(2), "format version 2; this game reads 1"},
        {"other game version", header(1, "0.9.1") + "\x08", "recorded by Brinehop 0.9.1; this is"},
        {"cut in the magic word", h.substr(0, 5), "cut short at byte 5, inside the magic word"},
        {"cut after the magic word", h.substr(0, 8), "cut short at byte 8, inside the header"},
        {"cut in the game version", h.substr(0, 12), "cut short at byte 12, inside the header"},
        {"cut in the seed", h.substr(0, hs - 1), "cut short at byte " + at(hs - 1)},
        {"cut in a clock value", h + "\x01\x80",
         "cut short at byte " + at(hs + 2) + ", inside a clock record that starts at byte " +
             at(hs)},
        {"cut in a keys record", h + "\x01\x05\x03\x02\x13\x01",
         "cut short at byte " + at(hs + 6) + ", inside a keys record that starts at byte " +
             at(hs + 2)},
        {"cut in a level's hash", h + "\x07\x01\x04" + Bytes(5, 'x'),
         "cut short at byte " + at(hs + 8) + ", inside a level end record"},
        {"huge game version length", Bytes("BRNHRPL\x1a\x01\xff\xff\xff\xff\x0f", 14),
         "byte 9: a game version of 4294967295 bytes"},
        {"huge keys count", h + "\x03\xff\xff\xff\xff\x0f",
         "byte " + at(hs + 1) + ": a keys record of 4294967295 keys"},
        {"key code out of range", h + "\x03\x01" + varint(SDLK_LAST) + "\x01",
         "byte " + at(hs + 2) + ": key code " + at(SDLK_LAST) + " out of range"},
        {"number over 32 bits", h + "\x01\xff\xff\xff\xff\x7f",
         "byte " + at(hs + 1) + ": a number over 32 bits in a clock record"},
        {"repeat of nothing", h + "\x01\x02\x02" + Bytes(1, '\0'), "a clock repeat record of no"},
        {"unknown record", h + "\x01\x02\x09",
         "byte " + at(hs + 2) + ": a record of unknown kind 9"},
        {"impossible outcome", h + "\x07\x09", "a level outcome 9"},
        {"trailing garbage", h + "\x08junk",
         "byte " + at(hs + 1) + ": 4 bytes after the game's end"},
        {"just a header", h, "cut short at byte " + at(hs) + ": the recording stops before"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_path("broken");
        write_file(path, c.bytes);
        const ExeRun run = run_brinehop("--verify '" + path + "'", scratch_path("stderr"));
        unlink(path.c_str());
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        // Position 0, not merely present: nothing may be printed before the program's name and the
        // path.
        EXPECT_EQ(0u, run.err.find("brinehop: " + path + ": ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
        // The first line break must also be the last character, so a second line would fail here.
        EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line expected: " << run.err;
    }
}

TEST(ReplayFiles, ShowingOneIsRefusedAsVerifyingItIs) {
    const struct {
        const char *name;
        Bytes bytes;
        const char *says;
    } cases[] = {
        {"text", "hello, world\n", "byte 0: not a replay"},
        {"other game version", header(1, "0.9.1") + "\x08", "recorded by Brinehop 0.9.1"},
        {"corrupt", header() + "\x09", "a record of unknown kind 9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_path("shown");
        write_file(path, c.bytes);
        const ExeRun run = run_brinehop("--replay '" + path + "'", scratch_path("stderr"));
        unlink(path.c_str());
        EXPECT_EQ(2, run.status);
        // Found anywhere in the output, so other lines on standard error are allowed here, unlike
        // when verifying.
        EXPECT_NE(std::string::npos, run.err.find("brinehop: " + path + ": ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    }
}

TEST(ReplayFiles, ATooLargeFileOrAFolderIsRefusedUnread) {
    const std::string large = scratch_path("large");
    {
        FILE *file = fopen(large.c_str(), "wb");
        ASSERT_NE(nullptr, file);
        // A valid header, so that size is the one ground left for refusing this file.
        fwrite(header().data(), 1, header().size(), file);
        fclose(file);
        // Stretches the file to one byte over the limit without writing the data; the added part
        // reads as zeros.
        ASSERT_EQ(0, truncate(large.c_str(), static_cast<off_t>(replay_size_limit) + 1));
    }
    const std::string folder = scratch_path("folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const struct {
        std::string path;
        const char *says;
    } cases[] = {{large, "is too large for a replay"}, {folder, "is a folder, not a replay"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ExeRun run = run_brinehop("--verify '" + c.path + "'", scratch_path("stderr"));
        EXPECT_EQ(2, run.status);
        EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    }
    unlink(large.c_str());
    rmdir(folder.c_str());

    // Where no size shows beforehand (a device that never ends), the bound holds too.
    ReplayBytes bytes;
    char error[300];
    EXPECT_EQ(-1, replay_load("/dev/zero", &bytes, error, sizeof error));
    EXPECT_NE(nullptr, strstr(error, "too large for a replay")) << error;
    // After a refusal the caller is left with no buffer.
    EXPECT_EQ(nullptr, bytes.data);
    const std::string fifo = scratch_path("fifo");
    // Opening a pipe for reading normally blocks until a writer comes, so this case would hang,
    // not fail, if the game opened it the ordinary way.
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // One that nobody writes to reads as empty instead of waiting for ever.
    const ExeRun run = run_brinehop("--verify '" + fifo + "'", scratch_path("stderr"));
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.err.find("an empty file, not a replay")) << run.err;
    unlink(fifo.c_str());
}

TEST(ReplayFiles, RecordingNeverOverwritesAFileThatIsNoReplay) {
    const std::string text = scratch_path("notes.txt");
    write_file(text, "my notes\n");
    const std::string folder = scratch_path("record_folder");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const struct {
        std::string path;
        const char *says;
    } cases[] = {
        {text, "exists and is not a replay; not overwriting it"},
        {folder, "cannot create"},
        {scratch_path("no_such_folder") + "/game.rep", "cannot create"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ExeRun run = run_brinehop("--record '" + c.path + "'", scratch_path("stderr"));
        // A recording that cannot be started ends with status 1, where an unplayable replay gives
        // 2.
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(0u, run.err.find("brinehop: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    }
    // The message alone would not show this: opening the file for writing before looking at it
    // would already have emptied it.
    EXPECT_EQ("my notes\n", read_file(text));
    unlink(text.c_str());
    rmdir(folder.c_str());
}

// --- Options that take a file ------------------------------------------------

TEST(OptionsStrictness, FilesAreTakenAndMistakesRefused) {
    // Rows with `says` set must fail, and for them `use` and `file` are not looked at. Among the
    // rest, a word after "--" is no option, so that --verify does not clash with --record. An
    // empty value after "=" counts as missing, and naming the same file twice is still refused.
    const struct {
        std::vector<const char *> words;  // after the program's name
        ReplayUse use;
        const char *file;  // nullptr: none; an error when `says` is set
        const char *says;
    } cases[] = {
        {{"--record", "a.rep"}, ReplayUse::record, "a.rep", nullptr},
        {{"--replay=b.rep"}, ReplayUse::replay, "b.rep", nullptr},
        {{"-f", "--verify", "c.rep"}, ReplayUse::verify, "c.rep", nullptr},
        {{"--verify", "-f"}, ReplayUse::verify, "-f", nullptr},  // the next word, as GNU takes it
        {{"--record", "a.rep", "--", "--verify"}, ReplayUse::record, "a.rep", nullptr},
        {{"--record"}, ReplayUse::none, nullptr, "option '--record' requires an argument"},
        {{"-f", "--verify"}, ReplayUse::none, nullptr, "option '--verify' requires an argument"},
        {{"--replay="}, ReplayUse::none, nullptr, "option '--replay' requires an argument"},
        {{"--recrod", "a.rep"}, ReplayUse::none, nullptr, "unrecognized option '--recrod'"},
        {{"--records", "a.rep"}, ReplayUse::none, nullptr, "unrecognized option '--records'"},
        {{"--verify", "a", "-x"}, ReplayUse::none, nullptr, "invalid option -- 'x'"},
        {{"-fv"}, ReplayUse::none, nullptr, "invalid option -- 'v'"},
        {{"--HELP"}, ReplayUse::none, nullptr, "unrecognized option '--HELP'"},
        {{"--fullscreen=no"},
         ReplayUse::none,
         nullptr,
         "option '--fullscreen' doesn't allow an argument"},
        {{"--record", "a", "--verify", "b"}, ReplayUse::none, nullptr, "--verify: only one of"},
        {{"--verify=a", "--verify=a"}, ReplayUse::none, nullptr, "--verify: only one of"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(command_line(c.words));
        const Options options = read_words(c.words);
        if (c.says != nullptr) {
            EXPECT_EQ(static_cast<int>(OptionAnswer::error), static_cast<int>(options.answer));
            // Compared as a beginning: the message is cut to the length of `says`, so "--verify:
            // only one of" accepts whatever follows. A message shorter than that stays short and
            // fails.
            EXPECT_STREQ(c.says, std::string(options.error).substr(0, strlen(c.says)).c_str());
            continue;
        }
        EXPECT_EQ(static_cast<int>(OptionAnswer::play), static_cast<int>(options.answer))
            << options.error;
        EXPECT_EQ(static_cast<int>(c.use), static_cast<int>(options.replay_use));
        // Compares the text, not the pointers, and would also accept null on both sides.
        EXPECT_STREQ(c.file, options.replay_file);
    }
}

TEST(OptionsStrictness, AMistakeIsToldOnStandardErrorWithStatus2AndNoGame) {
    const ExeRun run = run_brinehop("--recrod game.rep", scratch_path("stderr"));
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    // The whole output is compared, so the hint must follow the error and nothing else may be
    // printed.
    EXPECT_EQ(
        "brinehop: unrecognized option '--recrod'\n"
        "Try 'brinehop --help' for more information.\n",
        run.err);
}
}  // namespace
