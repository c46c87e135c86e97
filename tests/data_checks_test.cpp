// The checks made on a data file before a library loads it: the file is a
// regular file of sane size, and each format's own wholeness test. Also the
// start-up guards that do not need a display.
#include <SDL_ttf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "audio/sound_checks.h"
#include "base/data_file.h"
#include "platform/startup_guards.h"
#include "presentation/asset_checks.h"
#include "support.h"

namespace {
namespace fs = std::filesystem;

// Each test gets a scratch folder of its own, made before it and removed after it, so no test
// meets files written by another.
class DataChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/brinehop-checks-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { remove_tree(dir); }
    std::string write(const std::string &name, const std::string &bytes) {
        // The stream is a temporary that ends with this statement, so the bytes are flushed and
        // the file closed before anyone opens the returned path. Truncating drops what an earlier
        // case left under the same name.
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
        return dir + "/" + name;
    }
    // The format test's answer for these bytes, read through open_data_file.
    bool passes(bool (*is_whole)(const DataFile &), const std::string &bytes) {
        return check_data_file(write("file", bytes).c_str(), is_whole);
    }
    std::string dir;
};

// A file that cannot be opened reads as an empty string, with no error raised.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Most significant byte first, as PNG stores its numbers: be32(13) is 00 00 00 0D.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// Least significant byte first, as RIFF stores its numbers: le32(400) is 90 01 00 00.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A PNG chunk; the checks do not look at CRCs, so they are left 0.
std::string chunk(const std::string &type, const std::string &data) {
    // The length counts the data alone, so a chunk takes 12 bytes more than its data: 4 each for
    // length, type and CRC. An IEND, which has no data, is exactly 12 bytes.
    return be32(data.size()) + type + data + be32(0);
}
const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
std::string ihdr(uint32_t width, uint32_t height) {
    // The explicit length 5 keeps the zero bytes, at which a plain C string would end. With the
    // two 4-byte sizes the data comes to the 13 bytes an IHDR must have.
    return chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5));
}
std::string png(uint32_t width, uint32_t height) {
    // The IDAT data is plain text, not compressed pixels, so the check has to judge the file by
    // its chunks without decoding the picture.
    return png_signature + ihdr(width, height) + chunk("IDAT", "pixels") + chunk("IEND", "");
}
}  // namespace

// ------------------------------------------------------------ open_data_file

TEST_F(DataChecks, OnlyRegularFilesOfSaneSizeOpen) {
    write("plain", "0123456789");
    write("empty", "");
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero can be read without
    // end, so both must be refused by what they are and not by trying to read them.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "/zero");
    fs::create_symlink(dir + "/plain", dir + "/link");
    fs::create_directory(dir + "/folder");
    write("big", "");
    // Resizing sets the length without writing that many bytes from here. The two files stand on
    // either side of the bound: data_file_limit itself opens, one byte more does not.
    fs::resize_file(dir + "/big", data_file_limit + 1);
    write("at_limit", "");
    fs::resize_file(dir + "/at_limit", data_file_limit);
    struct Case {
        const char *name;
        bool opens;
        int64_t size;
    };
    // For a link it is the target that counts: the one to a plain file opens with the target's 10
    // bytes, the one to a device is refused. The size column is compared only for files that open.
    const Case cases[] = {
        {"plain", true, 10},   {"empty", true, 0},
        {"link", true, 10},    {"at_limit", true, data_file_limit},
        {"big", false, 0},     {"fifo", false, 0},
        {"zero", false, 0},    {"folder", false, 0},
        {"missing", false, 0},
    };
    for (const Case &c : cases) {
        const auto start = std::chrono::steady_clock::now();
        DataFile file;
        EXPECT_EQ(open_data_file((dir + "/" + c.name).c_str(), &file), c.opens) << c.name;
        // A FIFO with no writer answers at once instead of blocking the test.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        if (c.opens) {
            EXPECT_GE(file.descriptor, 0) << c.name;
            EXPECT_EQ(file.size, c.size) << c.name;
        } else {
            EXPECT_EQ(file.descriptor, -1) << c.name;
        }
        // This runs for refused files too, so closing must accept a DataFile that holds no
        // descriptor and leave it at -1.
        close_data_file(&file);
        EXPECT_EQ(file.descriptor, -1);
    }
}

TEST_F(DataChecks, ReadsStopAtTheEndOfTheFile) {
    DataFile file;
    ASSERT_TRUE(open_data_file(write("bytes", "\x01\x02\x03\x04\x05").c_str(), &file));
    struct Case {
        int64_t offset;
        int width;
        bool ok;
        uint32_t le, be;
    };
    // A read fits when its offset is not negative and offset plus width is at most 5, the file's
    // size: 1 + 4 fits, 2 + 4 does not. The bytes 02 03 04 05 at offset 1 give 0x05040302
    // little-endian and 0x02030405 big-endian.
    const Case cases[] = {
        {0, 1, true, 0x01, 0x01},
        {0, 2, true, 0x0201, 0x0102},
        {1, 4, true, 0x05040302, 0x02030405},
        {4, 1, true, 0x05, 0x05},
        {2, 4, false, 0, 0},  // one byte short
        {5, 1, false, 0, 0},  // at the end
        {-1, 1, false, 0, 0},
        {0, 5, false, 0, 0},  // wider than a number
    };
    for (const Case &c : cases) {
        uint32_t le = 0, be = 0;
        EXPECT_EQ(read_le(file, c.offset, c.width, &le), c.ok) << c.offset << "," << c.width;
        EXPECT_EQ(read_be(file, c.offset, c.width, &be), c.ok) << c.offset << "," << c.width;
        if (c.ok) {
            EXPECT_EQ(le, c.le) << c.offset << "," << c.width;
            EXPECT_EQ(be, c.be) << c.offset << "," << c.width;
        }
    }
    close_data_file(&file);
}

// ------------------------------------------------------------------- PNG

TEST_F(DataChecks, PngIsWholeUpToItsIendAndOfSaneSize) {
    const std::string whole = png(1536, 64);
    struct Case {
        const char *name;
        std::string bytes;
        bool whole;
    };
    // The whole file is 63 bytes: signature 8, IHDR 25, IDAT 18, IEND 12. Taking off 12 loses
    // exactly the IEND, and 40 bytes end inside the header of the IDAT, which starts at byte 33.
    // The length 0x80000000 would be negative in a signed 32-bit number, so a walk over the chunks
    // must not step by it unchecked.
    const Case cases[] = {
        {"whole", whole, true},
        {"bytes after IEND", whole + "trailing bytes", true},
        {"a chunk after IEND", whole + chunk("tEXt", "late"), true},
        {"4096 a side", png(4096, 4096), true},
        {"IEND lost", whole.substr(0, whole.size() - 12), false},
        {"IEND's CRC cut", whole.substr(0, whole.size() - 1), false},
        {"cut in IDAT", whole.substr(0, 40), false},
        {"IEND replaced by other bytes", whole.substr(0, whole.size() - 12) + "xxxxxxxxxxxx",
         false},
        {"4097 wide", png(4097, 1), false},
        {"4097 high", png(1, 4097), false},
        {"16383 x 65535", png(16383, 65535), false},
        {"no width", png(0, 10), false},
        {"IDAT first", png_signature + chunk("IDAT", "pixels") + chunk("IEND", ""), false},
        {"IHDR too short", png_signature + chunk("IHDR", "short") + chunk("IEND", ""), false},
        {"a chunk 2 GiB long",
         png_signature + ihdr(8, 8) + be32(0x80000000) + "IDAT" + chunk("IEND", ""), false},
        {"not a PNG", "GIF89a" + whole, false},
        {"empty", "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(passes(png_is_whole, c.bytes), c.whole) << c.name;
}

// ------------------------------------------------------------------- WAV

TEST_F(DataChecks, WavIsWholeByItsRiffSizeOrItsDataChunk) {
    // This chunk is 24 bytes, 8 of header and 16 of body, which is why chunks.substr(24) below
    // leaves just the data chunk.
    const std::string format = "fmt " + le32(16) + std::string(16, '\x01');
    const std::string samples(400, '\x02');
    auto wav = [&](uint32_t riff_size, const std::string &chunks) {
        return "RIFF" + le32(riff_size) + "WAVE" + chunks;
    };
    const std::string chunks = format + "data" + le32(samples.size()) + samples;
    // The RIFF size counts what follows its own field: 4 for "WAVE" and 432 for the chunks (24 + 8
    // + 400), so 436. The file is 8 bytes longer, 444.
    const uint32_t true_size = 4 + chunks.size();
    // The size says 3 but the body takes 4 bytes. A walk that stepped over only 3 would read the
    // pad byte as the start of the next chunk's name and miss the samples.
    const std::string odd_list = "LIST" + le32(3) + "abc" + '\0';  // padded to even
    struct Case {
        const char *name;
        std::string bytes;
        bool whole;
    };
    // RIFF sizes 0 and FFFFFFFF tell nothing of the real length, so the data chunk's own size
    // decides: 443 of the 444 bytes fail. With any other size the RIFF chunk must fit in the file,
    // and one byte too many is refused.
    const Case cases[] = {
        {"whole", wav(true_size, chunks), true},
        {"bytes after the RIFF chunk", wav(true_size, chunks) + "extra", true},
        {"cut short", wav(true_size, chunks).substr(0, 300), false},
        {"RIFF size 0", wav(0, chunks), true},
        {"RIFF size FFFFFFFF", wav(0xFFFFFFFF, chunks), true},
        {"RIFF size 0 after a padded chunk", wav(0, format + odd_list + chunks.substr(24)), true},
        {"RIFF size 0, samples cut", wav(0, chunks).substr(0, 300), false},
        {"RIFF size FFFFFFFF, last sample byte cut", wav(0xFFFFFFFF, chunks).substr(0, 443), false},
        {"RIFF size 0, no data chunk", wav(0, format), false},
        {"RIFF size larger than the file", wav(true_size + 1, chunks), false},
        {"not RIFF", "RIFX" + wav(true_size, chunks).substr(4), false},
        {"empty", "", false},
    };
    for (const Case &c : cases) EXPECT_EQ(passes(wav_is_whole, c.bytes), c.whole) << c.name;
}

// ---------------------------------------------------------------- module

TEST_F(DataChecks, ModuleIsWholeWhenEveryPartItPointsToIsThere) {
    const std::string module = read_file(std::string(BRINEHOP_RUN_DIR) + "/data/sounds/music.it");
    // An unreadable file would come back empty and make the cuts below meaningless, so the test
    // ends here in that case.
    ASSERT_GT(module.size(), 1000u);
    struct Case {
        const char *name;
        std::string bytes;
        bool whole;
    };
    // "IMPM" names a kind the check knows, so the missing header behind it is a failure. A name it
    // does not know passes, while three bytes are too few to tell and fail.
    const Case cases[] = {
        {"the game's music", module, true},
        {"bytes after it", module + std::string(100, 'x'), true},
        {"last byte cut", module.substr(0, module.size() - 1), false},
        {"cut to a third", module.substr(0, module.size() / 3), false},
        {"cut in its header", module.substr(0, 0x30), false},
        {"only its name", "IMPM", false},
        {"too short to name a kind", "IMP", false},
        {"another kind, left to the mixer", "Extended Module: " + std::string(100, 'x'), true},
    };
    for (const Case &c : cases) EXPECT_EQ(passes(module_is_whole, c.bytes), c.whole) << c.name;
}

// ------------------------------------------------------------------ font

TEST_F(DataChecks, FontHoldsEveryTableItsDirectoryLists) {
    const std::string dejavu = read_file(std::string(BRINEHOP_RUN_DIR) + "/font.ttf");
    const std::string bitmap = bitmap_only_font();
    struct Case {
        const char *name;
        std::string bytes;
        bool whole;
    };
    // 40 bytes hold the 12-byte font header, one 16-byte table record and 12 bytes of the next.
    // The hundredth is cut by multiplying before dividing, since 99 / 100 alone is 0 in whole
    // numbers.
    const Case cases[] = {
        {"DejaVu Sans Bold", dejavu, true},
        {"bitmap-only, whole", bitmap, true},
        {"bitmap-only, last table cut", bitmap.substr(0, bitmap.size() - 8), false},
        {"last hundredth cut", dejavu.substr(0, dejavu.size() * 99 / 100), false},
        {"cut in its directory", dejavu.substr(0, 40), false},
        {"a font of another kind, left to the engine", "STARTFONT 2.1\n", true},
        {"too short to name a kind", "\x00\x01", false},
    };
    for (const Case &c : cases) EXPECT_EQ(passes(font_is_whole, c.bytes), c.whole) << c.name;
}

TEST_F(DataChecks, OnlyAFontThatDrawsEveryDigitAndLetterServes) {
    ASSERT_EQ(TTF_Init(), 0);
    struct Case {
        const char *name;
        std::string path;
        bool draws;
    };
    const Case cases[] = {
        {"DejaVu Sans Bold", std::string(BRINEHOP_RUN_DIR) + "/font.ttf", true},
        {"bitmap-only", write("bitmap.otb", bitmap_only_font()), false},
    };
    for (const Case &c : cases) {
        TTF_Font *font = TTF_OpenFont(c.path.c_str(), 22);
        ASSERT_NE(font, nullptr) << c.name;  // both open: only drawing tells them apart
        EXPECT_EQ(font_draws_text(font), c.draws) << c.name;
        // Fonts are closed before TTF_Quit shuts down the library that owns their data.
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

// -------------------------------------------------------- start-up guards

namespace {
// What descriptor `fd` is: "null" for /dev/null, "pipe", "closed" or "other".
std::string what_is(int fd) {
    // fstat fails on a descriptor that is not open. The device number means something only for
    // device files, so the character-device test goes with the comparison against /dev/null.
    struct stat info, null_info;
    if (fstat(fd, &info) != 0) return "closed";
    if (stat("/dev/null", &null_info) == 0 && S_ISCHR(info.st_mode) &&
        info.st_rdev == null_info.st_rdev)
        return "null";
    return S_ISFIFO(info.st_mode) ? "pipe" : "other";
}
}  // namespace

// In a child process: the given standard streams closed and the others on a
// pipe, then the guard; each stream's kind afterwards comes back on the pipe.
TEST(StartupGuards, ClosedStandardStreamsOpenOnDevNull) {
    struct Case {
        bool closed[3];
    };
    const Case cases[] = {
        {{false, false, false}}, {{true, false, false}}, {{false, true, false}},
        {{false, false, true}},  {{true, false, true}},  {{true, true, true}},
    };
    for (const Case &c : cases) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        // Output still buffered at the fork would be copied into the child and could be written
        // twice.
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            // The report end moves to descriptor 10 or above, out of the way of 0 to 2, which the
            // loop below closes or replaces and the guard may then open.
            const int out = fcntl(report[1], F_DUPFD, 10);
            int spare[2];
            if (pipe(spare) != 0) _exit(2);
            for (int fd = 0; fd < 3; fd++) {
                if (c.closed[fd])
                    close(fd);
                else
                    dup2(fd == 0 ? spare[0] : spare[1], fd);
            }
            // Only the copies on 0 to 2 and the report at out stay open, so the guard meets just
            // the streams this case describes.
            close(spare[0]), close(spare[1]), close(report[1]);
            open_closed_standard_streams();
            std::string kinds;
            for (int fd = 0; fd < 3; fd++) kinds += what_is(fd) + " ";
            const bool sent =
                write(out, kinds.data(), kinds.size()) == static_cast<ssize_t>(kinds.size());
            // _exit skips the exit handlers and stream buffers inherited from the test program.
            // Status 2 means no spare pipe, 3 a report not fully written.
            _exit(sent ? 0 : 3);
        }
        // The parent's own write end must go, or the read loop below would never see the end of
        // the pipe and would hang.
        close(report[1]);
        std::string kinds;
        char chunk[64];
        for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;)
            kinds.append(chunk, got);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0);
        // Every kind is followed by a space, as in the child: closed streams {true, false, true}
        // give "null pipe null ".
        std::string expected;
        for (int fd = 0; fd < 3; fd++) expected += c.closed[fd] ? "null " : "pipe ";
        EXPECT_EQ(kinds, expected);
    }
}

// Which video drivers serve the game: those that show a window always; one
// that shows none (classic SDL 1.2 falls back to drawing in letters on the
// terminal) only when the player named a driver.
TEST(StartupGuards, OnlyDriversThatShowAWindowServeUnchosen) {
    struct Case {
        const char *driver;
        const char *chosen;
        bool serves;
    };
    // An empty choice counts as none. The chosen name need not be the driver in use: "caca" serves
    // when "x11" was named.
    const Case cases[] = {
        {"x11", nullptr, true},    {"wayland", nullptr, true},    {"x11", "x11", true},
        {"fbcon", nullptr, true},  {"dummy", nullptr, false},     {"dummy", "", false},
        {"dummy", "dummy", true},  {"offscreen", nullptr, false}, {"evdev", nullptr, false},
        {"caca", nullptr, false},  {"caca", "", false},           {"caca", "caca", true},
        {"aalib", nullptr, false}, {"aalib", "aalib", true},      {"caca", "x11", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(video_driver_serves(c.driver, c.chosen), c.serves)
            << c.driver << " with SDL_VIDEODRIVER " << (c.chosen != nullptr ? c.chosen : "unset");
}

// SDL started on a driver that shows no window: accepted only while the
// player's SDL_VIDEODRIVER names a driver.
TEST(StartupGuards, AWindowlessDriverServesOnlyWhenChosen) {
    struct Case {
        const char *driver;
        const char *setting_at_check;  // nullptr: unset
        bool accepted;
    };
    const Case cases[] = {
        {"dummy", "dummy", true},         {"dummy", "", false},          {"dummy", nullptr, false},
        {"offscreen", "offscreen", true}, {"offscreen", nullptr, false},
    };
    // Copied into a string because the setenv calls below may invalidate the pointer getenv gives.
    const std::string kept = getenv("SDL_VIDEODRIVER") != nullptr ? getenv("SDL_VIDEODRIVER") : "";
    for (const Case &c : cases) {
        // The variable first steers SDL_Init to the wanted driver, then changes to the setting
        // under test, so one running driver can be checked against different choices.
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << c.driver << ": " << SDL_GetError();
        if (c.setting_at_check != nullptr)
            setenv("SDL_VIDEODRIVER", c.setting_at_check, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        // Clearing leaves only what window_can_show reports, so the driver's name found below
        // cannot come from an earlier SDL message.
        SDL_ClearError();
        EXPECT_EQ(window_can_show(), c.accepted) << c.driver;
        const std::string error = SDL_GetError();
        if (!c.accepted) {
            EXPECT_NE(error.find(c.driver), std::string::npos) << error;
        }
        // Shutting SDL down each round makes the next SDL_Init choose its driver anew.
        SDL_Quit();
    }
    setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
}
