// Start-up with a broken picture or font: the game names what failed on
// standard output and ends with status 1, without crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support.h"

namespace {
enum class Damage { missing, empty, random_bytes, truncated };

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
        case Damage::truncated:
            fs::resize_file(path, fs::file_size(path) / 3);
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
};

class BrokenPicture : public ::testing::TestWithParam<std::tuple<BrokenFile, Damage>> {};
}  // namespace

TEST_P(BrokenPicture, PrintsItsMessageAndFails) {
    auto [broken, how] = GetParam();
    std::string dir = make_run_copy();
    damage(dir + "/" + broken.file, how);
    GameRun run = run_game(dir);
    remove_tree(dir);
    EXPECT_EQ(run.output, broken.message);
    EXPECT_EQ(run.status, 1);
}

std::string case_name(const ::testing::TestParamInfo<BrokenPicture::ParamType> &info) {
    static const char *const damages[] = {"missing", "empty", "random_bytes", "truncated"};
    std::string name = std::filesystem::path(std::get<0>(info.param).file).stem();
    for (char &c : name)
        if (c == '-') c = '_';
    return name + "_" + damages[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Pictures, BrokenPicture,
                         ::testing::Combine(::testing::ValuesIn(broken_files),
                                            ::testing::Values(Damage::missing, Damage::empty,
                                                              Damage::random_bytes,
                                                              Damage::truncated)),
                         case_name);

TEST(BrokenFont, MissingEmptyOrGarbageFontFailsStartUp) {
    for (Damage how : {Damage::missing, Damage::empty, Damage::random_bytes}) {
        std::string dir = make_run_copy();
        damage(dir + "/font.ttf", how);
        GameRun run = run_game(dir);
        remove_tree(dir);
        EXPECT_EQ(run.output, "Unable to load font.\n") << "damage " << static_cast<int>(how);
        EXPECT_EQ(run.status, 1) << "damage " << static_cast<int>(how);
    }
}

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
