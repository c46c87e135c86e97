// The reading of the keys: a key tapped between two readings is seen once,
// SDL's event queue is emptied at every reading, and losing the keyboard or
// the window is noticed. The taps are made as a window makes them: events on
// SDL's queue, the array of held keys untouched.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/shell.h"
#include "support.h"

namespace {
class KeyReading : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_NE(nullptr, SDL_SetVideoMode(640, 480, 16, 0)) << SDL_GetError();
        SDL_EnableKeyRepeat(0, 30);
        close_requested = 0;
        release_all_keys();
        read_keys();  // whatever start-up left on the queue
    }
    void TearDown() override {
        release_all_keys();
        SDL_Quit();
    }
};

int events_waiting() {
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

// What happens to a key between two readings, and what the readings see.
struct Between {
    const char *name;
    std::string events;         // d: goes down, u: comes up (as events only)
    bool held;                  // SDL's array holds it at the reading
    std::vector<int> readings;  // the key as the readings see it
};

class Taps : public KeyReading, public ::testing::WithParamInterface<Between> {};

TEST_P(Taps, AKeyThatWentDownIsSeenOnce) {
    const Between p = GetParam();
    for (SDLKey key : {SDLK_SPACE, SDLK_RETURN, SDLK_p}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        for (char c : p.events) push_key(c == 'd' ? SDL_KEYDOWN : SDL_KEYUP, key);
        held_keys()[key] = p.held ? 1 : 0;
        for (size_t i = 0; i < p.readings.size(); i++)
            EXPECT_EQ(p.readings[i], read_keys()[key]) << "reading " << i;
        release_all_keys();
        read_keys();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, Taps,
    ::testing::Values(Between{"nothing", "", false, {0, 0}}, Between{"tap", "du", false, {1, 0}},
                      Between{"two_taps", "dudu", false, {1, 0}},
                      Between{"held", "d", true, {1, 1, 1}}, Between{"let_go", "u", false, {0, 0}},
                      // Held in the array without an event, as the level tests hold keys.
                      Between{"held_without_events", "", true, {1, 1}}),
    [](const ::testing::TestParamInfo<Between> &info) { return std::string(info.param.name); });

TEST_F(KeyReading, ATapIsAPressForTheScreenKeysRule) {
    // RETURN held as the screen begins reads released until let go; let go
    // and tapped again between two readings, it is a new press.
    held_keys()[SDLK_RETURN] = 1;
    read_keys();
    begin_screen(title_screen);
    EXPECT_EQ(0, read_keys()[SDLK_RETURN]) << "carried over";
    EXPECT_EQ(0, key_went_down(SDLK_RETURN));
    held_keys()[SDLK_RETURN] = 0;
    push_key(SDL_KEYUP, SDLK_RETURN);
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    push_key(SDL_KEYUP, SDLK_RETURN);
    EXPECT_EQ(1, read_keys()[SDLK_RETURN]) << "the tap";
    EXPECT_EQ(1, key_went_down(SDLK_RETURN));
    EXPECT_EQ(0, read_keys()[SDLK_RETURN]);
    EXPECT_EQ(0, key_went_down(SDLK_RETURN));
}

TEST_F(KeyReading, EmptiesTheQueueAndTakesTheCloseRequest) {
    // More than SDL 1.2's queue holds (128), over two passes: none is left
    // behind, and a tap and the close request that come last still arrive.
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < 100; i++) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = static_cast<Uint16>(i);
            ASSERT_EQ(0, SDL_PushEvent(&motion)) << "pass " << pass << ", event " << i;
        }
        EXPECT_EQ(0, close_requested);
        read_keys();
        EXPECT_EQ(0, events_waiting()) << "pass " << pass;
    }
    for (int i = 0; i < 120; i++) push_key(i % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP, SDLK_LEFT);
    push_key(SDL_KEYDOWN, SDLK_n);
    push_key(SDL_KEYUP, SDLK_n);
    request_close();
    EXPECT_EQ(1, read_keys()[SDLK_n]);
    EXPECT_EQ(1, close_requested);
    EXPECT_EQ(0, events_waiting());
}

// Alt+Enter however quick: whether Alt was held is the RETURN's own, as its
// key-down event tells, not the reading's. Each reading has the events queued
// before it (a: Alt goes down, A: Alt comes up, r: RETURN goes down without
// Alt, R: RETURN goes down with Alt held, u: RETURN comes up) and the keys
// SDL's array holds at it (a: Alt, r: RETURN). An Alt+Enter toggles full
// screen (tests/full_screen_test.cpp) and hides its RETURN from the screens.
struct AltEnterReading {
    std::string events;
    std::string held;
    int return_seen;  // RETURN as the screens see it
};
struct AltEnter {
    const char *name;
    std::vector<AltEnterReading> readings;
};

class AltEnterEvents : public KeyReading, public ::testing::WithParamInterface<AltEnter> {};

TEST_P(AltEnterEvents, TakeAltFromTheReturnsOwnEvent) {
    const AltEnter p = GetParam();
    for (size_t i = 0; i < p.readings.size(); i++) {
        const AltEnterReading &r = p.readings[i];
        for (char c : r.events) {
            const bool alt_key = c == 'a' || c == 'A';
            const Uint8 type = c == 'a' || c == 'r' || c == 'R' ? SDL_KEYDOWN : SDL_KEYUP;
            push_key(type, alt_key ? SDLK_LALT : SDLK_RETURN, c == 'R' ? KMOD_LALT : KMOD_NONE);
        }
        held_keys()[SDLK_LALT] = r.held.find('a') != std::string::npos ? 1 : 0;
        held_keys()[SDLK_RETURN] = r.held.find('r') != std::string::npos ? 1 : 0;
        EXPECT_EQ(r.return_seen, read_keys()[SDLK_RETURN]) << "reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, AltEnterEvents,
    ::testing::Values(
        // xdotool key alt+Return: all four events between two readings.
        AltEnter{"quick_alt_enter", {{"aRuA", "", 0}, {"", "", 0}}},
        // Alt held a while, then a quick RETURN as Alt is let go.
        AltEnter{"alt_held_then_quick_return", {{"a", "a", 0}, {"RuA", "", 0}, {"", "", 0}}},
        // Alt let go before the reading, RETURN still held: hidden until let go.
        AltEnter{"alt_let_go_return_held",
                 {{"aR", "ar", 0}, {"A", "r", 0}, {"u", "", 0}, {"r", "r", 1}}},
        // RETURN first, Alt after it and held at the reading: a RETURN.
        AltEnter{"return_then_alt", {{"rua", "a", 1}, {"A", "", 0}}},
        AltEnter{"return_tap", {{"ru", "", 1}, {"", "", 0}}},
        AltEnter{"two_quick_alt_enters", {{"aRuA", "", 0}, {"aRuA", "", 0}}}),
    [](const ::testing::TestParamInfo<AltEnter> &info) { return std::string(info.param.name); });

// Which of SDL's active events, queued before one reading, mean the window
// lost the keyboard or was minimised: the last word on each counts.
struct Active {
    const char *name;
    std::vector<std::pair<Uint8, Uint8>> events;  // gain, state
    int lost;
};

class FocusEvents : public KeyReading, public ::testing::WithParamInterface<Active> {};

TEST_P(FocusEvents, AreSeenAtTheNextReadingOnly) {
    const Active p = GetParam();
    for (const auto &[gain, state] : p.events) push_active(gain, state);
    read_keys();
    EXPECT_EQ(p.lost, focus_lost);
    read_keys();
    EXPECT_EQ(0, focus_lost) << "one reading only";
}

constexpr Uint8 keyboard = SDL_APPINPUTFOCUS, shown = SDL_APPACTIVE, pointer = SDL_APPMOUSEFOCUS;

INSTANTIATE_TEST_SUITE_P(
    Events, FocusEvents,
    ::testing::Values(
        Active{"keyboard_lost", {{0, keyboard}}, 1}, Active{"minimised", {{0, shown}}, 1},
        Active{"minimised_and_keyboard_lost", {{0, shown | keyboard}}, 1},
        Active{"pointer_left", {{0, pointer}}, 0}, Active{"keyboard_back", {{1, keyboard}}, 0},
        Active{"restored", {{1, shown | keyboard}}, 0},
        Active{"keyboard_lost_and_back", {{0, keyboard}, {1, keyboard}}, 0},
        Active{"keyboard_back_and_lost", {{1, keyboard}, {0, keyboard}}, 1},
        Active{"minimised_then_keyboard_back", {{0, shown | keyboard}, {1, keyboard}}, 1},
        // What a new window is told on sdl12-compat 1.2.68, dummy driver included.
        Active{"new_window", {{0, pointer}, {0, keyboard}, {1, pointer}, {1, keyboard}}, 0}),
    [](const ::testing::TestParamInfo<Active> &info) { return std::string(info.param.name); });
}  // namespace
