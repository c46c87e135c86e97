// Full screen and the command line: F11 and Alt+Enter read once per press,
// the RETURN of an Alt+Enter kept from the screens, the toggle on a video
// driver, and the options.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"

namespace {
// One pass of the keyboard: the keys held, by name.
struct Pass {
    std::vector<SDLKey> held;
};

struct KeyCase {
    const char *name;
    std::vector<Pass> passes;
    int toggles;                   // how many passes toggle, in all
    std::vector<int> return_seen;  // RETURN as the screens see it, pass by pass
};

void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class FullScreenKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FullScreenKeys, ToggleOncePerPressAndHideTheReturnOfAltEnter) {
    const KeyCase &c = GetParam();
    ASSERT_EQ(c.passes.size(), c.return_seen.size());
    std::vector<Uint8> keys(SDLK_LAST, 0);
    watch_full_screen_keys(keys.data());  // a pass with nothing held
    int toggles = 0;
    for (size_t i = 0; i < c.passes.size(); i++) {
        std::fill(keys.begin(), keys.end(), 0);
        for (SDLKey key : c.passes[i].held) keys[key] = 1;
        toggles += watch_full_screen_keys(keys.data());
        EXPECT_EQ(c.return_seen[i], keys[SDLK_RETURN]) << "RETURN at pass " << i;
        for (SDLKey key : c.passes[i].held)
            if (key != SDLK_RETURN) {
                EXPECT_EQ(1, keys[key]) << "key " << key << " hidden at pass " << i;
            }
    }
    EXPECT_EQ(c.toggles, toggles);
}

const SDLKey f11 = SDLK_F11, ret = SDLK_RETURN, alt = SDLK_LALT, altgr = SDLK_RALT;

INSTANTIATE_TEST_SUITE_P(
    Presses, FullScreenKeys,
    ::testing::Values(
        KeyCase{"f11_tap", {{{f11}}, {{}}}, 1, {0, 0}},
        KeyCase{"f11_held", {{{f11}}, {{f11}}, {{f11}}, {{f11}}, {{}}}, 1, {0, 0, 0, 0, 0}},
        KeyCase{"f11_twice", {{{f11}}, {{}}, {{f11}}, {{f11}}, {{}}}, 2, {0, 0, 0, 0, 0}},
        KeyCase{"return_alone", {{{ret}}, {{ret}}, {{}}}, 0, {1, 1, 0}},
        KeyCase{"alt_then_return", {{{alt}}, {{alt, ret}}, {{alt, ret}}, {{}}}, 1, {0, 0, 0, 0}},
        KeyCase{"alt_and_return_together", {{{alt, ret}}, {{}}}, 1, {0, 0}},
        KeyCase{"right_alt", {{{altgr, ret}}, {{altgr}}, {{}}}, 1, {0, 0, 0}},
        // Alt let go first: the RETURN stays hidden until it is let go too.
        KeyCase{"alt_let_go_first",
                {{{alt, ret}}, {{ret}}, {{ret}}, {{}}, {{ret}}},
                1,
                {0, 0, 0, 0, 1}},
        // RETURN already down when Alt comes: it was a RETURN, and stays one.
        KeyCase{"return_then_alt", {{{ret}}, {{ret, alt}}, {{}}}, 0, {1, 1, 0}},
        KeyCase{
            "alt_held_return_twice", {{{alt, ret}}, {{alt}}, {{alt, ret}}, {{}}}, 2, {0, 0, 0, 0}},
        // Both ways in the same pass: one toggle.
        KeyCase{"f11_with_alt_return", {{{f11, alt, ret}}, {{}}}, 1, {0, 0}},
        KeyCase{"f11_held_through_alt_return", {{{f11}}, {{f11, alt, ret}}, {{}}}, 2, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// On a real video driver: whatever the toggle does, the screen is a usable
// 640 x 480 surface, the pointer shows exactly when windowed, and a second
// toggle goes back to the window.
TEST(FullScreenToggle, KeepsAUsableScreenAndThePointerFollows) {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    screen = SDL_SetVideoMode(640, 480, 16, SDL_DOUBLEBUF);
    ASSERT_NE(nullptr, screen) << SDL_GetError();
    ASSERT_EQ(0, showing_full_screen());
    for (int toggle = 1; toggle <= 2; toggle++) {
        SCOPED_TRACE("toggle " + std::to_string(toggle));
        toggle_full_screen();
        ASSERT_NE(nullptr, screen);
        EXPECT_EQ(SDL_GetVideoSurface(), screen);
        EXPECT_EQ(640, screen->w);
        EXPECT_EQ(480, screen->h);
        EXPECT_EQ(16, screen->format->BitsPerPixel);
        EXPECT_EQ(showing_full_screen() ? SDL_DISABLE : SDL_ENABLE, SDL_ShowCursor(SDL_QUERY));
        SDL_Rect all = {0, 0, 640, 480};
        EXPECT_EQ(0, SDL_FillRect(screen, &all, 0));
        EXPECT_EQ(0, SDL_Flip(screen));
    }
    EXPECT_EQ(0, showing_full_screen()) << "two toggles should end in the window";
    screen = nullptr;
    SDL_Quit();
}

TEST(FullScreenToggle, DoesNothingBeforeThereIsAScreen) {
    screen = nullptr;
    toggle_full_screen();
    EXPECT_EQ(nullptr, screen);
    EXPECT_EQ(0, showing_full_screen());
}

TEST(Options, ReadAsDebianAndGnuExpect) {
    const struct {
        std::vector<const char *> words;  // after the program's name
        bool full_screen;
        OptionAnswer answer;
    } cases[] = {
        {{}, false, OptionAnswer::play},
        {{"-f"}, true, OptionAnswer::play},
        {{"--fullscreen"}, true, OptionAnswer::play},
        {{"--help"}, false, OptionAnswer::help},
        {{"--version"}, false, OptionAnswer::version},
        {{"--version", "--help"}, false, OptionAnswer::version},
        {{"--help", "--version"}, false, OptionAnswer::help},
        {{"-f", "--help"}, true, OptionAnswer::help},
        // Words that are no options mean nothing (unknown options: OptionsStrictness).
        {{"level9", "", "-", "fullscreen"}, false, OptionAnswer::play},
        {{"-ff", "level9"}, true, OptionAnswer::play},
        // The first answer ends the reading, as in GNU programs.
        {{"--help", "--bogus"}, false, OptionAnswer::help},
        // After "--" nothing is an option.
        {{"--", "--help", "-f"}, false, OptionAnswer::play},
        {{"-f", "--", "--version"}, true, OptionAnswer::play},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(command_line(c.words));
        const Options options = read_words(c.words);
        EXPECT_EQ(c.full_screen, options.full_screen);
        EXPECT_EQ(static_cast<int>(c.answer), static_cast<int>(options.answer));
    }
}

std::string printed(OptionAnswer answer, int *status) {
    FILE *out = tmpfile();
    if (out == nullptr) return "(no temporary file)";
    *status = print_answer(answer, out);
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    fclose(out);
    return text;
}

TEST(Options, HelpNamesTheOptionsAndKeysAndVersionIsOneLine) {
    int status = -1;
    const std::string help = printed(OptionAnswer::help, &status);
    EXPECT_EQ(0, status);
    for (const char *word : {"Usage: brinehop", "-f, --fullscreen", "--help", "--version", "F11",
                             "Alt+Enter", "RETURN", "SPACE", "ESC", "m mutes"})
        EXPECT_NE(std::string::npos, help.find(word)) << word << " missing from:\n" << help;
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 79u)
            << "a line over 79 columns: " << help.substr(start, end - start);

    const std::string version = printed(OptionAnswer::version, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, version.find("Brinehop ")) << version;
    EXPECT_EQ(version.size() - 1, version.find('\n')) << "one line expected: " << version;
    EXPECT_EQ("", printed(OptionAnswer::play, &status));
}

TEST(Options, AnAnswerThatCannotBeWrittenFails) {
    FILE *full = fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(1, print_answer(OptionAnswer::help, full));
    fclose(full);
}

// The built game's answer into a pipe whose reader has gone: the write fails
// and the game ends with 1, never by SIGPIPE (whatever the shell left it).
TEST(Options, AnAnswerIntoAPipeWithNoReaderFailsWithoutDying) {
    for (const char *option : {"--help", "--version"}) {
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        close(ends[0]);
        fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(ends[1], 1);
            close(ends[1]);
            signal(SIGPIPE, SIG_DFL);
            execl(BRINEHOP_EXE, BRINEHOP_EXE, option, static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status)) << option << ": ended by signal " << WTERMSIG(status);
        if (WIFEXITED(status)) {
            EXPECT_EQ(1, WEXITSTATUS(status)) << option;
        }
    }
}
}  // namespace
