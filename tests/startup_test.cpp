// Start-up with a broken data file: the game names what failed on standard
// output and ends with status 1, without crashing and, in the sanitizer
// build, without a sanitizer report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "support.h"

namespace {
enum class Damage { missing, empty, random_bytes, truncated, tail_cut };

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
    static const char *const damages[] = {"missing", "empty", "random bytes", "truncated",
                                          "tail cut"};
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
    static const char *const damages[] = {"missing", "empty", "random_bytes", "truncated",
                                          "tail_cut"};
    std::string name = std::filesystem::path(std::get<0>(info.param).file).stem();
    for (char &c : name)
        if (c == '-') c = '_';
    return name + "_" + damages[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(DataFiles, BrokenDataFile,
                         ::testing::Combine(::testing::ValuesIn(broken_files),
                                            ::testing::Values(Damage::missing, Damage::empty,
                                                              Damage::random_bytes,
                                                              Damage::truncated, Damage::tail_cut)),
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
