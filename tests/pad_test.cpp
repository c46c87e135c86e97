// The gamepad: what its state means on each screen, the held-on-entry rule
// for its buttons, and the game played with a virtual controller that the SDL2
// library under sdl12-compat offers as if it were plugged in.
#include "shell/pad.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "base/platform.h"
#include "platform/pad_device.h"
#include "presentation/video.h"
#include "shell/demo.h"
#include "shell/shell.h"
#include "support.h"
#include "virtual_joystick.h"
#include "world/fish.h"
#include "world/penguin.h"

namespace {
const std::vector<SDLKey> every_key_read = {SDLK_LEFT,  SDLK_RIGHT, SDLK_UP,     SDLK_DOWN,
                                            SDLK_SPACE, SDLK_q,     SDLK_RETURN, SDLK_h,
                                            SDLK_y,     SDLK_n,     SDLK_ESCAPE, SDLK_p};

// The keys held in an array of SDLK_LAST, in the order above; any other key
// held is reported by its number.
std::vector<int> keys_held(const Uint8 *keys) {
    std::vector<int> held;
    for (SDLKey key : every_key_read)
        if (keys[key]) held.push_back(key);
    for (int k = 0; k < SDLK_LAST; k++) {
        bool listed = false;
        for (SDLKey key : every_key_read) listed = listed || key == k;
        if (!listed && keys[k]) held.push_back(k);
    }
    return held;
}

std::vector<int> as_numbers(const std::vector<SDLKey> &keys) {
    std::vector<int> numbers;
    for (SDLKey key : every_key_read)
        for (SDLKey wanted : keys)
            if (wanted == key) numbers.push_back(key);
    return numbers;
}

const char *const screen_names[] = {"title", "level", "scores", "prompt"};
}  // namespace

// One state of the pad on one screen, and the keys it holds down there.
struct PadCase {
    const char *name;
    GameScreen shown;
    PadState pad;
    std::vector<SDLKey> keys;
};

class PadKeys : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadKeys, AreTheKeysOfTheScreenShown) {
    const PadCase p = GetParam();
    Uint8 keys[SDLK_LAST] = {};
    press_pad_keys(p.pad, p.shown, keys);
    EXPECT_EQ(as_numbers(p.keys), keys_held(keys));
}

TEST(PadKeys, AddToTheKeyboardsKeysAndReleaseNone) {
    Uint8 keys[SDLK_LAST] = {};
    keys[SDLK_UP] = keys[SDLK_q] = 1;
    press_pad_keys(PadState{-20000, 0, pad_a}, level_screen, keys);
    EXPECT_EQ(as_numbers({SDLK_LEFT, SDLK_UP, SDLK_SPACE, SDLK_q}), keys_held(keys));
}

constexpr Sint16 full_left = -32768, full_right = 32767;

INSTANTIATE_TEST_SUITE_P(
    Screens, PadKeys,
    ::testing::Values(
        PadCase{"level_at_rest", level_screen, {0, 0, 0}, {}},
        // The dead zone: a quarter of the travel either way reads as the middle.
        PadCase{"level_stick_left_at_the_dead_zone", level_screen, {-8192, 0, 0}, {}},
        PadCase{"level_stick_left_past_the_dead_zone", level_screen, {-8193, 0, 0}, {SDLK_LEFT}},
        PadCase{"level_stick_right_at_the_dead_zone", level_screen, {8192, 0, 0}, {}},
        PadCase{"level_stick_right_past_the_dead_zone", level_screen, {8193, 0, 0}, {SDLK_RIGHT}},
        PadCase{"level_stick_up_at_the_dead_zone", level_screen, {0, -8192, 0}, {}},
        PadCase{"level_stick_up_past_the_dead_zone", level_screen, {0, -8193, 0}, {SDLK_UP}},
        PadCase{"level_stick_down_at_the_dead_zone", level_screen, {0, 8192, 0}, {}},
        PadCase{"level_stick_down_past_the_dead_zone", level_screen, {0, 8193, 0}, {SDLK_DOWN}},
        PadCase{"level_stick_full_left", level_screen, {full_left, 0, 0}, {SDLK_LEFT}},
        PadCase{"level_stick_full_right_and_down",
                level_screen,
                {full_right, full_right, 0},
                {SDLK_RIGHT, SDLK_DOWN}},
        PadCase{"level_stick_up_left", level_screen, {-20000, -20000, 0}, {SDLK_LEFT, SDLK_UP}},
        PadCase{"level_dpad_left", level_screen, {0, 0, pad_left}, {SDLK_LEFT}},
        PadCase{"level_dpad_right", level_screen, {0, 0, pad_right}, {SDLK_RIGHT}},
        PadCase{"level_dpad_up", level_screen, {0, 0, pad_up}, {SDLK_UP}},
        PadCase{"level_dpad_down", level_screen, {0, 0, pad_down}, {SDLK_DOWN}},
        // Stick and d-pad together: each holds its own key, as two arrow keys would.
        PadCase{"level_stick_left_dpad_right",
                level_screen,
                {full_left, 0, pad_right},
                {SDLK_LEFT, SDLK_RIGHT}},
        PadCase{"level_stick_up_dpad_up", level_screen, {0, -20000, pad_up}, {SDLK_UP}},
        PadCase{"level_stick_in_the_dead_zone_dpad_down",
                level_screen,
                {-8000, 8000, pad_down},
                {SDLK_DOWN}},
        PadCase{"level_a", level_screen, {0, 0, pad_a}, {SDLK_SPACE}},
        PadCase{"level_a_while_steering",
                level_screen,
                {full_left, 0, pad_a | pad_up},
                {SDLK_LEFT, SDLK_UP, SDLK_SPACE}},
        PadCase{"level_back", level_screen, {0, 0, pad_back}, {SDLK_q}},
        PadCase{"level_a_with_back", level_screen, {0, 0, pad_a | pad_back}, {SDLK_SPACE, SDLK_q}},
        PadCase{"level_b_y", level_screen, {0, 0, pad_b | pad_y}, {}},
        // Start pauses a level and plays it on, as p does.
        PadCase{"level_start", level_screen, {0, 0, pad_start}, {SDLK_p}},
        PadCase{"level_b_y_start", level_screen, {0, 0, pad_b | pad_y | pad_start}, {SDLK_p}},
        PadCase{"title_a", title_screen, {0, 0, pad_a}, {SDLK_RETURN}},
        PadCase{"title_start", title_screen, {0, 0, pad_start}, {SDLK_RETURN}},
        PadCase{"title_y", title_screen, {0, 0, pad_y}, {SDLK_h}},
        PadCase{"title_back", title_screen, {0, 0, pad_back}, {SDLK_q}},
        PadCase{"title_a_with_back", title_screen, {0, 0, pad_a | pad_back}, {SDLK_q, SDLK_RETURN}},
        PadCase{"title_b", title_screen, {0, 0, pad_b}, {}},
        PadCase{"title_steering", title_screen, {full_left, full_right, pad_up | pad_right}, {}},
        PadCase{"scores_a", scores_screen, {0, 0, pad_a}, {SDLK_RETURN}},
        PadCase{"scores_b", scores_screen, {0, 0, pad_b}, {SDLK_RETURN}},
        PadCase{"scores_start", scores_screen, {0, 0, pad_start}, {SDLK_RETURN}},
        PadCase{"scores_back", scores_screen, {0, 0, pad_back}, {SDLK_RETURN}},
        PadCase{"scores_y_and_steering", scores_screen, {full_left, 0, pad_y | pad_down}, {}},
        PadCase{"prompt_a", prompt_screen, {0, 0, pad_a}, {SDLK_y}},
        PadCase{"prompt_start", prompt_screen, {0, 0, pad_start}, {SDLK_y}},
        PadCase{"prompt_b", prompt_screen, {0, 0, pad_b}, {SDLK_n}},
        PadCase{"prompt_back", prompt_screen, {0, 0, pad_back}, {SDLK_n}},
        PadCase{"prompt_a_with_back", prompt_screen, {0, 0, pad_a | pad_back}, {SDLK_y, SDLK_n}},
        PadCase{"prompt_y_and_steering", prompt_screen, {0, full_right, pad_y | pad_left}, {}}),
    [](const ::testing::TestParamInfo<PadCase> &info) { return std::string(info.param.name); });

// The held-on-entry rule: readings of the pad, some at the start of a screen.
struct PadReading {
    bool begins;  // the screen below begins before this reading
    GameScreen shown;
    PadState pad;
    std::vector<SDLKey> keys;  // what the screen reads
};

struct Sequence {
    const char *name;
    std::vector<PadReading> readings;
};

class PadCarry : public ::testing::TestWithParam<Sequence> {};

TEST_P(PadCarry, ButtonsHeldIntoAScreenReadReleasedUntilLetGo) {
    const Sequence p = GetParam();
    // Nothing held from whatever ran before in this process.
    Uint8 scratch[SDLK_LAST] = {};
    merge_pad_keys(PadState{0, 0, 0}, scratch);
    for (size_t i = 0; i < p.readings.size(); i++) {
        const PadReading &r = p.readings[i];
        if (r.begins) begin_pad_screen(r.shown);
        Uint8 keys[SDLK_LAST] = {};
        merge_pad_keys(r.pad, keys);
        EXPECT_EQ(as_numbers(r.keys), keys_held(keys))
            << "reading " << i << " on the " << screen_names[r.shown] << " screen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PadCarry,
    ::testing::Values(
        // A starts the level from the title; still held, it does not dash at once.
        Sequence{"a_from_the_title_into_a_level",
                 {{true, title_screen, {0, 0, pad_a}, {SDLK_RETURN}},
                  {true, level_screen, {0, 0, pad_a}, {}},
                  {false, level_screen, {0, 0, pad_a}, {}},
                  {false, level_screen, {0, 0, 0}, {}},
                  {false, level_screen, {0, 0, pad_a}, {SDLK_SPACE}}}},
        // Back quits the level; held on, it does not answer the prompt.
        Sequence{"back_from_a_level_into_the_prompt",
                 {{true, level_screen, {0, 0, pad_back}, {SDLK_q}},
                  {true, prompt_screen, {0, 0, pad_back}, {}},
                  {false, prompt_screen, {0, 0, pad_back | pad_b}, {SDLK_n}},
                  {false, prompt_screen, {0, 0, 0}, {}},
                  {false, prompt_screen, {0, 0, pad_back}, {SDLK_n}}}},
        // A leaves the high scores; held on, it does not start a game.
        Sequence{"a_from_the_scores_into_the_title",
                 {{true, scores_screen, {0, 0, pad_a}, {SDLK_RETURN}},
                  {true, title_screen, {0, 0, pad_a}, {}},
                  {false, title_screen, {0, 0, pad_a | pad_start}, {SDLK_RETURN}},
                  {false, title_screen, {0, 0, pad_a}, {}},
                  {false, title_screen, {0, 0, 0}, {}},
                  {false, title_screen, {0, 0, pad_a}, {SDLK_RETURN}}}},
        // Every button is carried, whatever it meant on the screen before.
        Sequence{"b_and_y_from_the_prompt_into_the_title",
                 {{true, prompt_screen, {0, 0, pad_b | pad_y}, {SDLK_n}},
                  {true, title_screen, {0, 0, pad_b | pad_y}, {}},
                  {false, title_screen, {0, 0, pad_b}, {}},
                  {false, title_screen, {0, 0, pad_b | pad_y}, {SDLK_h}}}},
        // The stick and the d-pad steer at once, as held arrow keys do.
        Sequence{"steering_from_the_title_into_a_level",
                 {{true, title_screen, {full_left, 0, pad_a | pad_up}, {SDLK_RETURN}},
                  {true, level_screen, {full_left, 0, pad_a | pad_up}, {SDLK_LEFT, SDLK_UP}}}},
        // A button pressed after the screen began acts, beside one carried.
        Sequence{"back_pressed_beside_a_carried_a",
                 {{true, title_screen, {0, 0, pad_a}, {SDLK_RETURN}},
                  {true, level_screen, {0, 0, pad_a | pad_back}, {SDLK_q}}}},
        // Only what was held at the last reading is carried.
        Sequence{"let_go_before_the_screen_began",
                 {{true, title_screen, {0, 0, pad_a}, {SDLK_RETURN}},
                  {false, title_screen, {0, 0, 0}, {}},
                  {true, level_screen, {0, 0, pad_a}, {SDLK_SPACE}}}}),
    [](const ::testing::TestParamInfo<Sequence> &info) { return std::string(info.param.name); });

namespace {

// The controller's buttons in sdl12-compat's fixed layout.
enum ControllerButton {
    button_a = 0,
    button_b = 1,
    button_x = 2,
    button_y = 3,
    button_back = 4,
    button_guide = 5,
    button_start = 6,
    button_left_stick = 7,
    button_right_stick = 8,
    button_left_shoulder = 9,
    button_right_shoulder = 10,
    button_dpad_up = 11,
    button_dpad_down = 12,
    button_dpad_left = 13,
    button_dpad_right = 14,
};
// What sdl12-compat 1.2.60 reports: one more of each, never pressed nor moved.
constexpr int reported_buttons = controller_buttons + 1;
constexpr int reported_axes = controller_axes + 1;

class VirtualPad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_new_game(7)) << SDL_GetError();
        const std::string missing = load_sdl2(sdl2);
        if (!missing.empty()) GTEST_SKIP() << missing;
        // SDL2 drops a joystick's presses while none of the program's windows
        // has the keyboard focus, and the dummy driver's window never gets it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        // The test's own hold on SDL2's joysticks keeps the virtual controller
        // attached while the game stops and starts its joystick subsystem.
        ASSERT_EQ(0, sdl2.init_subsystem(sdl2_init_joystick));
        holding_sdl2 = true;
        if (sdl2.num_joysticks() > 0)
            GTEST_SKIP() << "a joystick is plugged into this machine: the game would take it";
    }
    void TearDown() override {
        if (handle != nullptr) sdl2.joystick_close(handle);
        handle = nullptr;
        stop_pad();
        if (holding_sdl2) sdl2.quit_subsystem(sdl2_init_joystick);
        close_new_game();
        unsetenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    }

    // The game's start: the layout it asks sdl12-compat for, then the joysticks.
    static void start_game_pad(const char *layout) {
        setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", layout, 1);
        choose_pad_layout();
        start_pad();
    }

    // Plugs in a game controller with every button and axis of the fixed layout.
    void plug_in_controller() { plug_in(game_controller_desc("Test Controller")); }
    // A plain joystick: two axes, four buttons and a hat.
    void plug_in_joystick() {
        VirtualJoystickDesc desc{};
        desc.version = 1;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.nhats = 1;
        desc.name = "Test Joystick";
        plug_in(desc);
    }
    void plug_in(const VirtualJoystickDesc &desc) {
        device = sdl2.attach_virtual_ex(&desc);
        ASSERT_GE(device, 0);
        handle = sdl2.joystick_open(device);
        ASSERT_NE(nullptr, handle);
    }
    void pull_out() {
        sdl2.joystick_close(handle);
        handle = nullptr;
        ASSERT_EQ(0, sdl2.detach_virtual(device));
    }
    void button(int number, bool down) {
        ASSERT_EQ(0, sdl2.set_virtual_button(handle, number, down ? 1 : 0));
    }
    void axis(int number, Sint16 value) {
        ASSERT_EQ(0, sdl2.set_virtual_axis(handle, number, value));
    }
    void hat(Uint8 value) { ASSERT_EQ(0, sdl2.set_virtual_hat(handle, 0, value)); }
    void release_pad() {
        for (int b = 0; b < controller_buttons; b++) button(b, false);
        axis(0, 0);
        axis(1, 0);
    }

    // Runs the main loop until it returns; script runs at every pass hook.
    int run(const std::function<void(const Moment &)> &script, int pass_limit = 5000) {
        return run_main_loop(script, pass_limit);
    }

    // The penguin as a 40 ms frame with these input bits leaves it from `from`.
    static Penguin moved(const Penguin &from, int bits) {
        const Penguin now = penguin;
        penguin = from;
        update_penguin(1.0, bits);
        const Penguin expected = penguin;
        penguin = now;
        return expected;
    }
    static void expect_same(const Penguin &expected, const Penguin &actual) {
        EXPECT_EQ(expected.x, actual.x);
        EXPECT_EQ(expected.y, actual.y);
        EXPECT_EQ(expected.heading, actual.heading);
        EXPECT_EQ(expected.speed, actual.speed);
        EXPECT_EQ(expected.dash_timer, actual.dash_timer);
    }

    static bool at_title(const Moment &m) {
        return m.kind != PassKind::level_frame && !hud_showing();
    }

    Sdl2 sdl2{};
    bool holding_sdl2 = false;
    int device = -1;
    void *handle = nullptr;
};
}  // namespace

// sdl12-compat's fixed layout, read through SDL 1.2's joystick calls: each
// control of the controller reaches the game as its PadControl.
struct LayoutCase {
    const char *name;
    int button;  // -1: none
    int axis;
    Sint16 value;
    unsigned held;
    Sint16 stick_x, stick_y;
};

class FixedLayout : public VirtualPad, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FixedLayout, ReachesTheGame) {
    const LayoutCase p = GetParam();
    plug_in_controller();
    start_game_pad("1");
    ASSERT_EQ(1, pad_open());
    ASSERT_EQ(1, SDL_NumJoysticks());
    SDL_Joystick *stick = SDL_JoystickOpen(0);
    EXPECT_EQ(reported_buttons, SDL_JoystickNumButtons(stick));
    EXPECT_EQ(reported_axes, SDL_JoystickNumAxes(stick));
    EXPECT_EQ(0, SDL_JoystickNumHats(stick));
    SDL_JoystickClose(stick);
    if (p.button >= 0) button(p.button, true);
    if (p.axis >= 0) axis(p.axis, p.value);
    const PadState state = read_pad();
    EXPECT_EQ(p.held, state.held);
    EXPECT_EQ(p.stick_x, state.stick_x);
    EXPECT_EQ(p.stick_y, state.stick_y);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FixedLayout,
    ::testing::Values(LayoutCase{"nothing", -1, -1, 0, 0, 0, 0},
                      LayoutCase{"a", button_a, -1, 0, pad_a, 0, 0},
                      LayoutCase{"b", button_b, -1, 0, pad_b, 0, 0},
                      LayoutCase{"x", button_x, -1, 0, 0, 0, 0},
                      LayoutCase{"y", button_y, -1, 0, pad_y, 0, 0},
                      LayoutCase{"back", button_back, -1, 0, pad_back, 0, 0},
                      LayoutCase{"guide", button_guide, -1, 0, 0, 0, 0},
                      LayoutCase{"start", button_start, -1, 0, pad_start, 0, 0},
                      LayoutCase{"left_stick", button_left_stick, -1, 0, 0, 0, 0},
                      LayoutCase{"right_stick", button_right_stick, -1, 0, 0, 0, 0},
                      LayoutCase{"left_shoulder", button_left_shoulder, -1, 0, 0, 0, 0},
                      LayoutCase{"right_shoulder", button_right_shoulder, -1, 0, 0, 0, 0},
                      LayoutCase{"dpad_up", button_dpad_up, -1, 0, pad_up, 0, 0},
                      LayoutCase{"dpad_down", button_dpad_down, -1, 0, pad_down, 0, 0},
                      LayoutCase{"dpad_left", button_dpad_left, -1, 0, pad_left, 0, 0},
                      LayoutCase{"dpad_right", button_dpad_right, -1, 0, pad_right, 0, 0},
                      LayoutCase{"stick_left", -1, 0, -30000, 0, -30000, 0},
                      LayoutCase{"stick_down", -1, 1, 12345, 0, 0, 12345},
                      LayoutCase{"right_stick_x", -1, 2, -30000, 0, 0, 0},
                      LayoutCase{"right_stick_y", -1, 3, -30000, 0, 0, 0},
                      LayoutCase{"left_trigger", -1, 4, 32767, 0, 0, 0}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// Without the fixed layout only what every joystick has is read.
struct PlainCase {
    const char *name;
    int button;  // -1: none
    Uint8 hat;
    unsigned held;
};

class PlainJoystick : public VirtualPad, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainJoystick, GivesAxesHatAndTwoButtons) {
    const PlainCase p = GetParam();
    plug_in_joystick();
    start_game_pad("0");
    ASSERT_EQ(1, pad_open());
    if (p.button >= 0) button(p.button, true);
    hat(p.hat);
    axis(0, -20000);
    axis(1, 20000);
    const PadState state = read_pad();
    EXPECT_EQ(p.held, state.held);
    EXPECT_EQ(-20000, state.stick_x);
    EXPECT_EQ(20000, state.stick_y);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PlainJoystick,
    ::testing::Values(PlainCase{"nothing", -1, SDL_HAT_CENTERED, 0},
                      PlainCase{"button_0", 0, SDL_HAT_CENTERED, pad_a},
                      PlainCase{"button_1", 1, SDL_HAT_CENTERED, pad_b},
                      PlainCase{"button_2", 2, SDL_HAT_CENTERED, 0},
                      PlainCase{"button_3", 3, SDL_HAT_CENTERED, 0},
                      PlainCase{"hat_up", -1, SDL_HAT_UP, pad_up},
                      PlainCase{"hat_down", -1, SDL_HAT_DOWN, pad_down},
                      PlainCase{"hat_left", -1, SDL_HAT_LEFT, pad_left},
                      PlainCase{"hat_right_up", 0, SDL_HAT_RIGHTUP, pad_a | pad_right | pad_up}),
    [](const ::testing::TestParamInfo<PlainCase> &info) { return std::string(info.param.name); });

TEST_F(VirtualPad, NoControllerLeavesThePadReleased) {
    start_game_pad("1");
    EXPECT_EQ(0, pad_open());
    const PadState state = read_pad();
    EXPECT_EQ(0u, state.held);
    EXPECT_EQ(0, state.stick_x);
}

// Title, a level steered and dashed with the pad, Back, the quit prompt, B,
// the title again and Back: the whole game without a key.
TEST_F(VirtualPad, PlaysTheGameWithoutAKeyboard) {
    plug_in_controller();
    start_game_pad("1");
    ASSERT_EQ(1, pad_open());
    Penguin before{};
    int prompt_passes = 0, title_passes_after = 0;
    bool steered = false, dashed = false;
    int status = run([&](const Moment &m) {
        if (m.level == 0) {
            button(button_a, true);  // held into the level
            return;
        }
        if (m.kind == PassKind::level_frame) {
            switch (m.frame) {
                case 1:
                    // A, held since the title, is not a dash yet.
                    park_fish();
                    swim_at(160, 300, 30.0, 5.0);
                    before = penguin;
                    axis(0, -32768);
                    button(button_dpad_up, true);
                    break;
                case 2:
                    // Left and up, from the stick and the d-pad.
                    expect_same(moved(before, input_left | input_up), penguin);
                    EXPECT_EQ(45.0, penguin.heading);
                    steered = penguin.heading == 45.0 && penguin.x != before.x;
                    release_pad();
                    break;
                case 3:
                    before = penguin;
                    button(button_a, true);
                    break;
                case 4:
                    expect_same(moved(before, input_space), penguin);
                    EXPECT_EQ(90, penguin.dash_timer);
                    dashed = penguin.dash_timer == 90 && penguin.x != before.x;
                    button(button_a, false);
                    button(button_back, true);
                    break;
                default:
                    ADD_FAILURE() << "Back did not quit the level";
                    throw std::runtime_error("the level went on");
            }
            return;
        }
        if (hud_showing()) {
            // The quit prompt. Back, held on from the level, does not answer it.
            prompt_passes++;
            EXPECT_EQ(quit, level_outcome);
            EXPECT_TRUE(prompt_shows("You quit! Play again? (y/n)"));
            if (prompt_passes == 3) button(button_back, false);
            if (prompt_passes == 4) button(button_b, true);
            return;
        }
        title_passes_after++;
        if (title_passes_after == 1) button(button_b, false);
        if (title_passes_after == 2) button(button_back, true);
    });
    EXPECT_EQ(0, status);
    EXPECT_TRUE(steered);
    EXPECT_TRUE(dashed);
    EXPECT_EQ(5, prompt_passes);  // the pass that read B sleeps too
    EXPECT_EQ(3, title_passes_after);
}

// On the title a button held puts the demo off, even one the title does not
// read (B); during the demo A ends it, and held on it starts no game.
TEST_F(VirtualPad, ButtonsPutTheDemoOffAndEndIt) {
    plug_in_controller();
    start_game_pad("1");
    ASSERT_EQ(1, pad_open());
    enum { waiting, a_held, quitting, done } stage = waiting;
    Uint32 demo_at = 0;
    int held_passes = 0;
    int status = run([&](const Moment &m) {
        const Uint32 since = fake_now - 100000;
        switch (stage) {
            case waiting:
                button(button_b, since >= 5000 && since < 10000);
                if (demo_playing() == 0) break;
                demo_at = since;
                button(button_a, true);
                stage = a_held;
                break;
            case a_held:
                EXPECT_EQ(0, demo_playing()) << "A did not end the demo";
                EXPECT_TRUE(at_title(m)) << "A held on from the demo started a game";
                if (++held_passes == 10) {
                    button(button_a, false);
                    stage = quitting;
                }
                break;
            case quitting:
                button(button_back, true);
                stage = done;
                break;
            case done:
                break;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(done, stage);
    EXPECT_GE(demo_at, 30000u);  // 20 s after B was let go
    EXPECT_LE(demo_at, 30080u);
}

// A controller plugged in while the title shows is found at the next look,
// 2 s after the last; its A then starts a game.
TEST_F(VirtualPad, ControllerPluggedInAtTheTitleIsFoundWithinTwoSeconds) {
    start_game_pad("1");
    ASSERT_EQ(0, pad_open());
    const Uint32 started = fake_now;
    int status = run([&](const Moment &m) {
        if (m.level == 0) {
            if (handle == nullptr) {
                plug_in_controller();
                button(button_a, true);
            }
            return;
        }
        request_close();
    });
    EXPECT_EQ(0, status);
    // The pass that found it read A and ended the title loop.
    EXPECT_GE(level_start_ticks - started, 2000u);
    EXPECT_LE(level_start_ticks - started, 2000u + 2 * 40);
}

// During a level nobody looks: a controller plugged in there is found on the
// title after it.
TEST_F(VirtualPad, ControllerPluggedInDuringALevelWaitsForTheTitle) {
    start_game_pad("1");
    int frames = 0;
    Uint32 title_again = 0;
    int status = run([&](const Moment &m) {
        if (m.level == 0) {
            held_keys()[SDLK_RETURN] = 1;
            return;
        }
        if (m.kind == PassKind::level_frame && m.level == 1) {
            held_keys()[SDLK_RETURN] = 0;
            frames = m.frame;
            if (m.frame == 1) {
                park_fish();
                swim_at(160, 300, 30.0, 3.0);
                plug_in_controller();
                button(button_a, true);
            }
            EXPECT_EQ(0, penguin.dash_timer) << "frame " << m.frame;
            if (m.frame == 60) held_keys()[SDLK_q] = 1;  // 2.4 s without a look
            return;
        }
        if (m.kind == PassKind::level_frame) {
            request_close();  // A started the second level
            return;
        }
        if (hud_showing()) {
            held_keys()[SDLK_q] = 0;
            held_keys()[SDLK_n] = 1;
            return;
        }
        held_keys()[SDLK_n] = 0;
        if (title_again == 0) title_again = fake_now;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(60, frames);
    EXPECT_EQ(1, pad_open());
    ASSERT_NE(0u, title_again);
    EXPECT_LE(level_start_ticks - title_again, 2000u + 2 * 40);
}

// Pulled out mid-level, the pad reads as released at once; plugged in again
// on the title, it is found again.
TEST_F(VirtualPad, ControllerPulledOutMidLevelLetsGoAndIsFoundAgain) {
    plug_in_controller();
    start_game_pad("1");
    Penguin before{};
    bool let_go = false;
    Uint32 title_again = 0;
    int status = run([&](const Moment &m) {
        if (m.level == 0) {
            held_keys()[SDLK_RETURN] = 1;
            return;
        }
        if (m.kind == PassKind::level_frame && m.level == 1) {
            held_keys()[SDLK_RETURN] = 0;
            if (m.frame == 1) {
                park_fish();
                swim_at(160, 300, 30.0, 5.0);
                axis(0, -32768);
                button(button_dpad_up, true);
            } else if (m.frame == 2) {
                EXPECT_EQ(45.0, penguin.heading);  // the pad steers
                before = penguin;
                pull_out();
            } else if (m.frame == 3) {
                expect_same(moved(before, 0), penguin);
                let_go = penguin.heading == 45.0;
                EXPECT_EQ(0, pad_open());
                held_keys()[SDLK_q] = 1;
            }
            return;
        }
        if (m.kind == PassKind::level_frame) {
            request_close();  // the pad found again started the second level
            return;
        }
        if (hud_showing()) {
            held_keys()[SDLK_q] = 0;
            held_keys()[SDLK_n] = 1;
            return;
        }
        held_keys()[SDLK_n] = 0;
        if (title_again == 0) {
            title_again = fake_now;
            plug_in_controller();
            button(button_start, true);
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_TRUE(let_go);
    ASSERT_NE(0u, title_again);
    EXPECT_GT(level_start_ticks, title_again);
    EXPECT_LE(level_start_ticks - title_again, 2000u + 2 * 40);
}

// The line under the title names the pad's buttons that the title reads, and
// only those, while a pad is open; the keyboard's keys and the mute always.
enum class Plugged { nothing, controller, joystick, controller_pulled_out };
struct TitleLineCase {
    const char *name;
    Plugged plugged;
    const char *layout;
    std::vector<const char *> named;
    std::vector<const char *> not_named;
};

void PrintTo(const TitleLineCase &c, std::ostream *out) { *out << c.name; }

class TitleLine : public VirtualPad, public ::testing::WithParamInterface<TitleLineCase> {};

TEST_P(TitleLine, NamesTheButtonsTheTitleReads) {
    const TitleLineCase &c = GetParam();
    if (c.plugged == Plugged::controller || c.plugged == Plugged::controller_pulled_out)
        plug_in_controller();
    if (c.plugged == Plugged::joystick) plug_in_joystick();
    start_game_pad(c.layout);
    if (c.plugged == Plugged::controller_pulled_out) pull_out();
    read_pad();
    const std::string line = title_keys_line();
    for (const char *word : {"RETURN", "h ", "   q", "ESC", "m mute"})
        EXPECT_NE(std::string::npos, line.find(word)) << word << " missing from: " << line;
    for (const char *word : c.named)
        EXPECT_NE(std::string::npos, line.find(word)) << word << " missing from: " << line;
    for (const char *word : c.not_named)
        EXPECT_EQ(std::string::npos, line.find(word)) << word << " named in: " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Pads, TitleLine,
    ::testing::Values(
        TitleLineCase{"NoPad", Plugged::nothing, "1", {}, {"A ", "Y ", "Back", "Start"}},
        TitleLineCase{
            "Controller", Plugged::controller, "1", {"A play", "Y high", "Back quit"}, {}},
        TitleLineCase{"PlainJoystick", Plugged::joystick, "0", {"A play"}, {"Y ", "Back"}},
        TitleLineCase{
            "ControllerWithoutItsLayout", Plugged::controller, "0", {"A play"}, {"Y ", "Back"}},
        TitleLineCase{
            "ControllerPulledOut", Plugged::controller_pulled_out, "1", {}, {"A ", "Y ", "Back"}}),
    [](const ::testing::TestParamInfo<TitleLineCase> &info) {
        return std::string(info.param.name);
    });
