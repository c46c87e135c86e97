// Start-up with a broken data file: the game names what failed on standard
// output and ends with status 1, without crashing and, in the sanitizer
// build, without a sanitizer report.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "audio/audio.h"
#include "shell/shell.h"
#include "support.h"

namespace {
enum class Damage {
    missing,
    empty,
    random_bytes,
    truncated,
    tail_cut,
    fifo,           // nothing ever writes to it: opening it to read would wait for ever
    dev_zero_link,  // a symbolic link to /dev/zero: endless bytes
    directory,
};

void damage(const std::string &path, Damage how) {
    namespace fs = std::filesystem;
    switch (how) {
        case Damage::missing:
            fs::remove(path);
            break;
        case Damage::empty:
            std::ofstream(path, std::ios::trunc);
            break;
        case Damage::random_bytes: {
            std::mt19937 noise(7);
            std::ofstream out(path, std::ios::trunc | std::ios::binary);
            for (int i = 0; i < 4096; i++) out.put(static_cast<char>(noise() & 0xFF));
            break;
        }
        case Damage::truncated:  // the first third is left
            fs::resize_file(path, fs::file_size(path) / 3);
            break;
        case Damage::tail_cut:  // the last hundredth is lost: most of the file still reads
            fs::resize_file(path, fs::file_size(path) - fs::file_size(path) / 100 - 1);
            break;
        case Damage::fifo:
            fs::remove(path);
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Damage::dev_zero_link:
            fs::remove(path);
            fs::create_symlink("/dev/zero", path);
            break;
        case Damage::directory:
            fs::remove(path);
            fs::create_directory(path);
            break;
    }
}

struct BrokenFile {
    const char *file;  // relative to the run-time folder
    const char *message;
};

const BrokenFile broken_files[] = {
    {"data/images/icon.png", "Unable to load icon bitmap.\n"},
    {"data/images/sea3.png", "Unable to load sea bitmap.\n"},
    {"data/images/sky2.png", "Unable to load sky bitmap.\n"},
    {"data/images/penguin-low2.png", "Unable to load penguin bitmap.\n"},
    {"data/images/fish3.png", "Unable to load fish bitmap.\n"},
    {"data/images/seabird.png", "Unable to load seabird bitmap.\n"},
    {"data/images/ice2.png", "Unable to load ice bitmap.\n"},
    {"data/images/title.png", "Unable to load title bitmap.\n"},
    {"font.ttf", "Unable to load font.\n"},
    {"data/sounds/music.it", "Unable to load track.\n"},
    {"data/sounds/burp.wav", "Unable to load sound.\n"},
    {"data/sounds/gulp.wav", "Unable to load sound.\n"},
    {"data/sounds/splash.wav", "Unable to load sound.\n"},
};

// Sanitizer reports of the game go to files in `dir` instead of its stderr.
void send_sanitizer_reports_to(const std::string &dir) {
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char *old = getenv(name);
        std::string options = old != nullptr ? std::string(old) + ":" : "";
        setenv(name, (options + "log_path=" + dir + "/report").c_str(), 1);
    }
}

std::string reports_in(const std::string &dir) {
    std::string text;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        text += content.str();
    }
    return text;
}

void PrintTo(const BrokenFile &broken, std::ostream *out) { *out << broken.file; }
void PrintTo(Damage how, std::ostream *out) {
    static const char *const damages[] = {"missing",  "empty", "random bytes",   "truncated",
                                          "tail cut", "fifo",  "/dev/zero link", "directory"};
    *out << damages[static_cast<int>(how)];
}

class BrokenDataFile : public ::testing::TestWithParam<std::tuple<BrokenFile, Damage>> {};
}  // namespace

TEST_P(BrokenDataFile, PrintsItsMessageAndFails) {
    auto [broken, how] = GetParam();
    std::string dir = make_run_copy();
    std::filesystem::create_directory(dir + "/reports");
    send_sanitizer_reports_to(dir + "/reports");
    damage(dir + "/" + broken.file, how);
    GameRun run = run_game(dir);
    std::string reports = reports_in(dir + "/reports");
    remove_tree(dir);
    EXPECT_EQ(run.output, broken.message);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(reports, "");
}

std::string case_name(const ::testing::TestParamInfo<BrokenDataFile::ParamType> &info) {
    static const char *const damages[] = {"missing",  "empty", "random_bytes",  "truncated",
                                          "tail_cut", "fifo",  "dev_zero_link", "directory"};
    std::string name = std::filesystem::path(std::get<0>(info.param).file).stem();
    for (char &c : name)
        if (c == '-') c = '_';
    return name + "_" + damages[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, BrokenDataFile,
    ::testing::Combine(::testing::ValuesIn(broken_files),
                       ::testing::Values(Damage::missing, Damage::empty, Damage::random_bytes,
                                         Damage::truncated, Damage::tail_cut, Damage::fifo,
                                         Damage::dev_zero_link, Damage::directory)),
    case_name);

TEST(StartUp, PicturesFoundInTheParentDataFolder) {
    // Started from a folder below the one that holds data/, the game finds its
    // pictures through ../data; without font.ttf beside it, it stops at the font.
    std::string dir = make_run_copy();
    std::filesystem::create_directory(dir + "/below");
    GameRun run = run_game(dir + "/below");
    remove_tree(dir);
    EXPECT_EQ(run.output, "Unable to load font.\n");
    EXPECT_EQ(run.status, 1);
}

// ------------------------------------------------------ files that are too big
namespace {
uint32_t crc32_of(const std::string &bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; bit++) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    return ~crc;
}

void put_be32(std::string &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// One PNG chunk: its length, its type and data, and their CRC.
std::string png_chunk(const std::string &type, const std::string &data) {
    std::string chunk;
    put_be32(chunk, data.size());
    chunk += type + data;
    put_be32(chunk, crc32_of(type + data));
    return chunk;
}

// A 66-byte PNG whose header declares 16383 x 65535 RGBA pixels, with correct
// CRCs and a few bytes of compressed data: the image library believes it.
void write_huge_declared_png(const std::string &path) {
    std::string header;
    put_be32(header, 16383);
    put_be32(header, 65535);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    const std::string pixels("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);  // zlib of one 0 byte
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "\x89PNG\r\n\x1a\n"
        << png_chunk("IHDR", header) << png_chunk("IDAT", pixels) << png_chunk("IEND", "");
}

// A module of 48 MiB, most of it a hole in the file, whose one pattern starts
// 4 bytes before the end and says it is 64 KiB long: cut short, by its header.
void write_big_cut_module(const std::string &path) {
    const uint32_t size = 48 << 20;
    {
        std::string header("IMPM", 4);
        header.resize(0xC4, '\0');
        header[0x26] = 1;  // one pattern, no orders, instruments or samples
        const uint32_t pattern = size - 4;
        for (int i = 0; i < 4; i++) header[0xC0 + i] = static_cast<char>(pattern >> (8 * i));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << header;
    }
    std::filesystem::resize_file(path, size);
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).seekp(size - 4)
        << std::string("\xFF\xFF\x00\x00", 4);
}

// 200 MB, all of it a hole after the module's name "IMPM".
void write_200_mb_module(const std::string &path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "IMPM";
    std::filesystem::resize_file(path, 200'000'000);
}

struct OversizedFile {
    const char *name;
    const char *file;
    void (*write)(const std::string &path);
    const char *message;
};

const OversizedFile oversized_files[] = {
    {"sea_huge_header", "data/images/sea3.png", write_huge_declared_png,
     "Unable to load sea bitmap.\n"},
    {"title_huge_header", "data/images/title.png", write_huge_declared_png,
     "Unable to load title bitmap.\n"},
    {"music_48_MiB_cut_short", "data/sounds/music.it", write_big_cut_module,
     "Unable to load track.\n"},
    {"music_200_MB", "data/sounds/music.it", write_200_mb_module, "Unable to load track.\n"},
};

void PrintTo(const OversizedFile &file, std::ostream *out) { *out << file.name; }

class OversizedDataFile : public ::testing::TestWithParam<OversizedFile> {};
}  // namespace

// Refused with the file's message, and the checks hold no more of the file in
// memory than a few bytes: the game's peak stays within 16 MiB of a run in
// which the same file is missing (a whole decoded picture of that header would
// be 4 GiB; a copy of the module 48 MiB).
TEST_P(OversizedDataFile, IsRefusedWithoutFillingMemory) {
    const OversizedFile &oversized = GetParam();
    std::string dir = make_run_copy();
    std::filesystem::remove(dir + "/" + oversized.file);
    GameRun missing = run_game_measuring_memory(dir);
    oversized.write(dir + "/" + oversized.file);
    GameRun run = run_game_measuring_memory(dir);
    remove_tree(dir);
    EXPECT_EQ(missing.output, oversized.message);
    EXPECT_EQ(run.output, oversized.message);
    EXPECT_EQ(run.status, 1);
    ASSERT_GT(missing.peak_kb, 0);
    EXPECT_LE(run.peak_kb, missing.peak_kb + 16 * 1024)
        << "the missing file's run: " << missing.peak_kb << " kB";
}

INSTANTIATE_TEST_SUITE_P(DataFiles, OversizedDataFile, ::testing::ValuesIn(oversized_files),
                         [](const ::testing::TestParamInfo<OversizedFile> &info) {
                             return std::string(info.param.name);
                         });

// ------------------------------------------ files the libraries load as they are
namespace {
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Starts the game in-process from a scratch copy of the run-time folder that
// the test has changed, and quits it from the title with 'q'.
class StartsFromCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_run_copy();
        original = std::filesystem::current_path();
    }
    void TearDown() override {
        release_all_keys();
        std::filesystem::current_path(original);
        remove_tree(dir);
    }
    int start() {
        std::filesystem::current_path(dir);
        return start_up();
    }
    // 'q' goes down once the title shows: a key held before it would not count.
    static int quit_from_title() {
        use_pass_hook([] { held_keys()[SDLK_q] = 1; });
        const int status = main_loop();
        restore_platform();
        return status;
    }
    std::string dir;
    std::filesystem::path original;
};

const char *const pictures[] = {"icon.png",  "sea3.png",    "sky2.png", "penguin-low2.png",
                                "fish3.png", "seabird.png", "ice2.png", "title.png"};

class PictureWithTrailingBytes : public StartsFromCopy,
                                 public ::testing::WithParamInterface<const char *> {};

// The streaming writers' RIFF sizes, each with every effect.
struct StreamingWav {
    SoundEffect effect;
    const char *file;
    uint32_t riff_size;
};
const StreamingWav streaming_wavs[] = {
    {burp, "burp.wav", 0},     {burp, "burp.wav", 0xFFFFFFFF},
    {gulp, "gulp.wav", 0},     {gulp, "gulp.wav", 0xFFFFFFFF},
    {splash, "splash.wav", 0}, {splash, "splash.wav", 0xFFFFFFFF},
};

void PrintTo(const StreamingWav &wav, std::ostream *out) {
    *out << wav.file << " with RIFF size " << wav.riff_size;
}

void set_riff_size(std::string &wav, uint32_t size) {
    for (int i = 0; i < 4; i++) wav[4 + i] = static_cast<char>(size >> (8 * i));
}

class WavWithStreamingSize : public StartsFromCopy,
                             public ::testing::WithParamInterface<StreamingWav> {};
}  // namespace

// Bytes after IEND (a comment some tools append, say) damage nothing.
TEST_P(PictureWithTrailingBytes, Plays) {
    const std::string path = dir + "/data/images/" + GetParam();
    write_file(path, read_file(path) + "written after the picture's end\n");
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(quit_from_title(), 0);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, PictureWithTrailingBytes, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = std::filesystem::path(info.param).stem();
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The whole sound loads: as many samples as from the file with its true size.
TEST_P(WavWithStreamingSize, PlaysWhole) {
    const StreamingWav &streaming = GetParam();
    const std::string path = dir + "/data/sounds/" + streaming.file;
    std::string wav = read_file(path);
    set_riff_size(wav, streaming.riff_size);
    write_file(path, wav);
    ASSERT_EQ(start(), 0);
    Mix_Chunk *true_size =
        Mix_LoadWAV((std::string(BRINEHOP_RUN_DIR) + "/data/sounds/" + streaming.file).c_str());
    ASSERT_NE(true_size, nullptr);
    play_sound(streaming.effect);
    ASSERT_EQ(effect_channels[streaming.effect], streaming.effect);
    Mix_Chunk *loaded = Mix_GetChunk(streaming.effect);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->alen, true_size->alen);
    Mix_FreeChunk(true_size);
    EXPECT_EQ(quit_from_title(), 0);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, WavWithStreamingSize, ::testing::ValuesIn(streaming_wavs),
                         [](const ::testing::TestParamInfo<StreamingWav> &info) {
                             std::string name = std::filesystem::path(info.param.file).stem();
                             return name + (info.param.riff_size == 0 ? "_riff_size_0"
                                                                      : "_riff_size_FFFFFFFF");
                         });

// A streaming size does not excuse samples cut short, nor a picture's bytes
// after IEND one that lost its own end.
TEST(StartUp, CutShortFilesAreStillRefused) {
    struct Case {
        const char *file;
        void (*cut)(std::string &bytes);
        const char *message;
    };
    const Case cases[] = {
        {"data/sounds/gulp.wav",
         [](std::string &wav) {
             set_riff_size(wav, 0);
             wav.resize(wav.size() - 100);
         },
         "Unable to load sound.\n"},
        {"data/sounds/splash.wav",
         [](std::string &wav) {
             set_riff_size(wav, 0xFFFFFFFF);
             wav.resize(wav.size() - 1);
         },
         "Unable to load sound.\n"},
        {"data/images/ice2.png",
         [](std::string &png) {
             png.resize(png.size() - 12);  // IEND gone
             png += "some bytes where IEND should be";
         },
         "Unable to load ice bitmap.\n"},
    };
    for (const Case &broken : cases) {
        std::string dir = make_run_copy();
        std::string bytes = read_file(dir + "/" + broken.file);
        broken.cut(bytes);
        write_file(dir + "/" + broken.file, bytes);
        GameRun run = run_game(dir);
        remove_tree(dir);
        EXPECT_EQ(run.output, broken.message) << broken.file;
        EXPECT_EQ(run.status, 1) << broken.file;
    }
}

// A bitmap-only font opens, but at the game's size it draws every letter and
// digit blank: start-up fails on the font.
TEST(StartUp, BitmapOnlyFontIsRefused) {
    std::string dir = make_run_copy();
    write_file(dir + "/font.ttf", bitmap_only_font());
    GameRun run = run_game(dir);
    remove_tree(dir);
    EXPECT_EQ(run.output, "Unable to load font.\n");
    EXPECT_EQ(run.status, 1);
}

// ------------------------------------------------------------------ no display
// Without a display SDL falls back to a video driver that shows no window. The
// game treats that as SDL failing to start, before anything else can fail,
// unless the player chose the driver. A missing sea picture shows how far
// start-up went.
TEST(StartUp, NoDisplayFailsFirstUnlessTheDriverWasChosen) {
    const std::string no_display =
        "SDL_VIDEODRIVER= DISPLAY= WAYLAND_DISPLAY= XDG_RUNTIME_DIR=/nonexistent-brinehop ";
    const std::string broken_mixer =
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent-brinehop/out.raw ";
    struct Case {
        const char *name;
        std::string env;
        bool sea_missing;
        const char *output;  // the whole line, or only its start when it ends in ": "
    };
    const Case cases[] = {
        {"no display", no_display, false, "Unable to initiailize SDL: "},
        {"no display, no sound", no_display + broken_mixer, false, "Unable to initiailize SDL: "},
        {"no display, no sea", no_display, true, "Unable to initiailize SDL: "},
        {"offscreen chosen", no_display + "SDL_VIDEODRIVER=offscreen", true,
         "Unable to load sea bitmap.\n"},
        {"dummy chosen, no sound", no_display + "SDL_VIDEODRIVER=dummy " + broken_mixer, false,
         "Can't open audio.\n"},
    };
    for (const Case &c : cases) {
        std::string dir = make_run_copy();
        if (c.sea_missing) std::filesystem::remove(dir + "/data/images/sea3.png");
        GameRun run = run_game(dir, 20, c.env);
        remove_tree(dir);
        const std::string expected = c.output;
        if (expected.ends_with(": ")) {
            EXPECT_TRUE(run.output.starts_with(expected)) << c.name << ": " << run.output;
            EXPECT_TRUE(run.output.ends_with("\n")) << c.name;
            EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.name;
            EXPECT_NE(run.output.find("no display"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(run.output, expected) << c.name;
        }
        EXPECT_EQ(run.status, 1) << c.name;
    }
}
