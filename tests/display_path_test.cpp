/*
 * Checks how the game picks a software drawing path through SDL's environment variables and how it
 * backs out again. software_path_fits answers from two strings alone, while choose_display_path
 * and leave_software_path act on the process environment, so their tests write variables, make the
 * call and read the variables back. That environment is shared by the whole process: a fixture
 * saves four variables and restores them, and the loops write their inputs anew for each case.
 * Order matters, since leave_software_path undoes what the preceding choose_display_path set.
 */
#include "platform/display_path.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {
// SetUp and TearDown pair saved values with these names by index. SDL12COMPAT_SCALE_METHOD is not
// among them, so a test that changes it has to restore it itself.
const char *const path_names[] = {"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER",
                                  "SDL_FRAMEBUFFER_ACCELERATION"};

// Keeps an unset variable (nullopt) apart from one set to an empty string. The value is copied,
// because the pointer from getenv may not survive a later setenv or unsetenv.
std::optional<std::string> read_env(const char *name) {
    const char *value = getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Gives a table's expected value the same form as read_env's result, so that comparing them
// compares text, not pointers, and a null matches only an unset variable.
std::optional<std::string> text_or_unset(const char *value) {
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// A null value unsets the variable; an empty string sets it to empty. The two must stay distinct,
// as an empty value counts as the user's choice.
void write_env(const char *name, const char *value) {
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
}

// Puts the four variables back as they were before the test.
class DisplayPathEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : path_names) saved.push_back(read_env(name));
    }
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); i++)
            write_env(path_names[i], saved[i] ? saved[i]->c_str() : nullptr);
        // Comes after the variables are restored and also ends any video that leave_software_path
        // started.
        SDL_Quit();
    }
    std::vector<std::optional<std::string>> saved;
};
}  // namespace

// An X11 display needs a non-empty DISPLAY and a driver that is unset, empty or x11 in either
// case. A driver list such as "x11,wayland" does not fit, since SDL could then end up on something
// other than X11.
TEST(SoftwarePathFits, OnlyWhenTheWindowWillBeOnX11) {
    const struct {
        const char *display, *video_driver;
        int fits;
    } cases[] = {
        {":0", nullptr, 1},
        {":0", "", 1},
        {":0", "x11", 1},
        {":0", "X11", 1},
        {"localhost:10.0", nullptr, 1},
        {nullptr, nullptr, 0},
        {"", nullptr, 0},
        {nullptr, "x11", 0},
        {"", "x11", 0},
        {":0", "wayland", 0},
        {":0", "dummy", 0},
        {":0", "offscreen", 0},
        {":0", "kmsdrm", 0},
        {":0", "x11,wayland", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.fits, software_path_fits(c.display, c.video_driver))
            << "DISPLAY=" << (c.display ? c.display : "(unset)")
            << " SDL_VIDEODRIVER=" << (c.video_driver ? c.video_driver : "(unset)");
}

// Over environments: what choose_display_path leaves in the two variables, and
// that leave_software_path takes back its own and nothing of the user's.
TEST_F(DisplayPathEnvironment, SetsOnlyWhatTheUserLeftUnsetAndTakesOnlyThatBack) {
    // The first four fields are the environment before the call, the chosen ones what must be
    // there after it. Null stands for unset throughout, so a chosen null demands that the variable
    // was not created.
    const struct {
        const char *display, *video_driver, *render_driver, *acceleration;
        const char *chosen_render_driver, *chosen_acceleration;
    } cases[] = {
        // X11 and nothing set: both, so that no OpenGL is involved.
        {":0", nullptr, nullptr, nullptr, "software", "0"},
        {":1", "x11", nullptr, nullptr, "software", "0"},
        // The user's values stand, even an empty one; the other is still set.
        {":0", nullptr, "opengl", nullptr, "opengl", "0"},
        {":0", nullptr, nullptr, "1", "software", "1"},
        {":0", nullptr, "", nullptr, "", "0"},
        {":0", "x11", "opengles2", "1", "opengles2", "1"},
        // Not X11: nothing is set.
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {":0", "wayland", nullptr, nullptr, nullptr, nullptr},
        {nullptr, "wayland", "opengl", nullptr, "opengl", nullptr},
        {":0", "dummy", nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
            " SDL_VIDEODRIVER=" + (c.video_driver ? c.video_driver : "(unset)") +
            " SDL_RENDER_DRIVER=" + (c.render_driver ? c.render_driver : "(unset)") +
            " SDL_FRAMEBUFFER_ACCELERATION=" + (c.acceleration ? c.acceleration : "(unset)"));
        // All four are written, nulls included, so nothing the previous case or the dummy driver
        // setting left behind leaks into this one.
        write_env("DISPLAY", c.display);
        write_env("SDL_VIDEODRIVER", c.video_driver);
        write_env("SDL_RENDER_DRIVER", c.render_driver);
        write_env("SDL_FRAMEBUFFER_ACCELERATION", c.acceleration);

        choose_display_path();
        EXPECT_EQ(text_or_unset(c.chosen_render_driver), read_env("SDL_RENDER_DRIVER"));
        EXPECT_EQ(text_or_unset(c.chosen_acceleration), read_env("SDL_FRAMEBUFFER_ACCELERATION"));

        // The second try, here on the dummy driver so that the video can start;
        // it is worth making when the game set either variable.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // A variable is the game's when the user left it unset and a value is expected now. With
        // only SDL_RENDER_DRIVER given as "opengl", acceleration goes from unset to "0", so a
        // retry is due; with "opengles2" and "1" both given, nothing is the game's and no retry
        // is.
        const bool game_set_any = (c.render_driver == nullptr && c.chosen_render_driver) ||
                                  (c.acceleration == nullptr && c.chosen_acceleration);
        const int expected_retry = game_set_any ? 1 : 0;
        EXPECT_EQ(expected_retry, leave_software_path());
        // The user's original values are expected here, not the chosen ones: what the game added
        // is unset again, and what the user set is still there.
        EXPECT_EQ(text_or_unset(c.render_driver), read_env("SDL_RENDER_DRIVER"));
        EXPECT_EQ(text_or_unset(c.acceleration), read_env("SDL_FRAMEBUFFER_ACCELERATION"));
        // When it has something to take back, leave_software_path also starts the video itself;
        // when it returns 0, the video must still be down.
        EXPECT_EQ(expected_retry == 1, SDL_WasInit(SDL_INIT_VIDEO) != 0);
        // One second try only.
        EXPECT_EQ(0, leave_software_path());
        // Ends the video so that the SDL_WasInit check of the next case starts from nothing.
        SDL_Quit();
    }
}

// The scaling filter for full screen: the game's choice on every path, the
// user's wherever set (even empty), and leaving the software path keeps it.
TEST_F(DisplayPathEnvironment, ScaleMethodIsTheGamesOnlyWhereTheUserSetNone) {
    // Saved by hand and written back at the end of the test, as the fixture does not cover this
    // variable.
    const std::optional<std::string> before = read_env("SDL12COMPAT_SCALE_METHOD");
    const struct {
        const char *display, *video_driver, *user_method;
    } cases[] = {
        {":0", nullptr, nullptr}, {nullptr, "wayland", nullptr}, {":0", nullptr, "nearest"},
        {":0", "x11", ""},        {nullptr, nullptr, "best"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                     " SDL_VIDEODRIVER=" + (c.video_driver ? c.video_driver : "(unset)") +
                     " SDL12COMPAT_SCALE_METHOD=" + (c.user_method ? c.user_method : "(unset)"));
        write_env("DISPLAY", c.display);
        write_env("SDL_VIDEODRIVER", c.video_driver);
        write_env("SDL12COMPAT_SCALE_METHOD", c.user_method);
        choose_display_path();
        // Only a null method falls back to the game's own; the empty string in the fourth case is
        // not null and therefore stands.
        const std::string expected = c.user_method ? c.user_method : full_screen_scale_method;
        EXPECT_EQ(std::optional<std::string>(expected), read_env("SDL12COMPAT_SCALE_METHOD"));
        // Lets a retry start the video without a real display, in the cases where the software
        // path had been chosen.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        leave_software_path();
        EXPECT_EQ(std::optional<std::string>(expected), read_env("SDL12COMPAT_SCALE_METHOD"));
        leave_software_path();
        SDL_Quit();
    }
    write_env("SDL12COMPAT_SCALE_METHOD", before ? before->c_str() : nullptr);
}
