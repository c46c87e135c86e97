/*
 * Pins how data_path chooses between two folders: a name that exists under data/ in the working
 * folder gets that path, and any other gets ../data/ even when nothing is there either.
 */
#include "base/data_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support.h"

namespace {
// Runs the checks from inside a scratch folder so "data/" means our fixture.
class DataPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brinehop-path-XXXXXX";
        dir = mkdtemp(pattern);
        original = std::filesystem::current_path();
        std::filesystem::create_directories(dir + "/data/images");
        std::ofstream(dir + "/data/images/sea3.png") << "x";
        std::filesystem::current_path(dir);
    }
    // The working folder is put back first, so the process does not stand in the folder being
    // removed.
    void TearDown() override {
        std::filesystem::current_path(original);
        remove_tree(dir);
    }
    std::string dir;
    std::filesystem::path original;
};
}  // namespace

TEST_F(DataPathTest, FileUnderDataGivesThatPath) {
    EXPECT_STREQ(data_path("images/sea3.png"), "data/images/sea3.png");
}

TEST_F(DataPathTest, AnyOtherNameFallsBackToTheParentFolder) {
    EXPECT_STREQ(data_path("images/sky2.png"), "../data/images/sky2.png");
    EXPECT_STREQ(data_path("images"), "data/images");  // a folder exists too
    EXPECT_STREQ(data_path("nothing/here"), "../data/nothing/here");
}

TEST_F(DataPathTest, OverlongNameIsCutTo1023Characters) {
    std::string name(2000, 'a');
    // The limit covers the prefix too: "../data/" takes 8 characters and leaves room for 1015 of
    // the 2000.
    EXPECT_EQ(std::string(data_path(name.c_str())).size(), 1023u);
}
