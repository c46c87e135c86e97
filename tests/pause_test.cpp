// Pausing a level: the keys that pause and resume it, what holds still while
// it waits, the ways out of a paused level, a level paused by losing the
// window, and a pass that stalled for seconds.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
constexpr Uint32 start_ms = 100000;
constexpr int hud_left = 3 * 640 / 4;

class Pausing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_game_graphics()) << SDL_GetError();
        start_level(1234);
    }
    void TearDown() override {
        release_all_keys();
        restore_platform();
        close_game_graphics();
    }

    static void start_level(unsigned seed) {
        release_all_keys();
        read_keys();  // nothing left on SDL's queue
        use_fake_clock(start_ms);
        use_seeded_rand(seed);
        level_outcome = lost;
        level_start_ticks = start_ms;
        particle_count = 0;
        seabird_count = 0;
        close_requested = 0;
        Mix_ResumeMusic();
    }

    // Plays one level; at the end of every pass `pass` is told whether the
    // level is held paused (the music waits), and sets the keys of the reading
    // that follows. A paused level shows "Paused".
    void play(const std::function<void(bool paused)> &pass, int pass_limit = 2000) {
        int passes = 0;
        use_pass_hook([&] {
            if (++passes > pass_limit) throw std::runtime_error("the level never ended");
            const bool paused = Mix_PausedMusic() != 0;
            if (paused) {
                EXPECT_TRUE(paused_showing()) << "pass " << passes;
            }
            pass(paused);
        });
        use_tick_guard(20000);
        EXPECT_EQ(1, run_level());
    }

    static bool paused_showing() { return centred_text_mismatches("Paused", 320, 240) == 0; }
};

// A level driven pass by pass. Each letter of `keys` is what happens before
// the reading that follows a pass: '.' nothing held, 'p' p held, 'b' the Pause
// key held, 't' p tapped (down and up between two readings), 'q' q held, 'e'
// ESC held, 'c' the window's close button, 'f' F11 held, 'l' the window loses
// the keyboard, 'm' the pointer leaves it, 'o' the level's 30 s run out, 'O'
// they run out and p is held. Each letter of `seen` is what the pass showed:
// 'F' a frame, 'P' the paused level.
struct PauseCase {
    const char *name;
    std::string keys;
    std::string seen;
    LevelOutcome outcome;
};

class PauseSequences : public Pausing, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseSequences, HoldTheLevelStillUntilResumed) {
    const PauseCase p = GetParam();
    std::string seen;
    long draws_then = 0;
    Penguin penguin_then{};
    int frames = 0;
    bool time_moved = false;
    play([&](bool paused) {
        const size_t i = seen.size();
        if (paused && i > 0 && seen.back() == 'P') {
            EXPECT_EQ(draws_then, rand_draws) << "a number drawn while paused, pass " << i;
            EXPECT_EQ(penguin_then.x, penguin.x) << "pass " << i;
            EXPECT_EQ(penguin_then.y, penguin.y) << "pass " << i;
            EXPECT_EQ(penguin_then.heading, penguin.heading) << "pass " << i;
        }
        seen += paused ? 'P' : 'F';
        if (!paused) {
            // The level's clock counts the frames played, not the passes: the
            // first frame reads its keys at once, the others 40 ms apart.
            if (!time_moved) {
                EXPECT_EQ(40u * frames, fake_now - level_start_ticks) << "pass " << i;
            }
            frames++;
            park_fish();
        }
        draws_then = rand_draws;
        penguin_then = penguin;
        release_all_keys();
        if (i >= p.keys.size()) throw std::runtime_error("the level went on: " + seen);
        switch (p.keys[i]) {
            case 'p':
                held_keys()[SDLK_p] = 1;
                break;
            case 'b':
                held_keys()[SDLK_PAUSE] = 1;
                break;
            case 't':
                push_key(SDL_KEYDOWN, SDLK_p);
                push_key(SDL_KEYUP, SDLK_p);
                break;
            case 'q':
                held_keys()[SDLK_q] = 1;
                break;
            case 'e':
                held_keys()[SDLK_ESCAPE] = 1;
                break;
            case 'c':
                request_close();
                break;
            case 'f':
                held_keys()[SDLK_F11] = 1;
                break;
            case 'l':
                push_active(0, SDL_APPINPUTFOCUS);
                break;
            case 'm':
                push_active(0, SDL_APPMOUSEFOCUS);
                break;
            case 'O':
                held_keys()[SDLK_p] = 1;
                [[fallthrough]];
            case 'o':
                level_start_ticks = fake_now - 30001;
                time_moved = true;
                break;
            default:
                break;
        }
    });
    EXPECT_EQ(p.seen, seen);
    EXPECT_EQ(p.outcome, level_outcome);
    EXPECT_EQ(p.keys.find('c') != std::string::npos ? 1 : 0, close_requested);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, PauseSequences,
    ::testing::Values(PauseCase{"p_pauses_and_resumes", ".p.p.q", "FFPPFF", quit},
                      PauseCase{"pause_key", ".b.b.q", "FFPPFF", quit},
                      PauseCase{"pause_key_then_p", ".b.p.q", "FFPPFF", quit},
                      PauseCase{"taps", ".t.t.q", "FFPPFF", quit},
                      // Held: one pause, however long; let go and pressed again: resumed.
                      PauseCase{"held_across_passes", "pppp.p.q", "FPPPPPFF", quit},
                      PauseCase{"held_through_the_resume", "p.ppp.q", "FPPFFFF", quit},
                      PauseCase{"quit_while_paused", "p.q", "FPP", quit},
                      PauseCase{"escape_while_paused", "p.e", "FPP", quit},
                      PauseCase{"closed_while_paused", "p.c", "FPP", quit},
                      PauseCase{"f11_while_paused", "p.f.p.q", "FPPPPFF", quit},
                      // Losing the window pauses; it takes the player to resume.
                      PauseCase{"keyboard_lost", ".l...p.q", "FFPPPPFF", quit},
                      PauseCase{"pointer_left", ".m.q", "FFFF", quit},
                      // Paused on the pass the time runs out: the level ends on resuming.
                      PauseCase{"time_runs_out_as_it_pauses", ".O.p", "FFPP", lost},
                      PauseCase{"time_runs_out", ".o", "FF", lost}),
    [](const ::testing::TestParamInfo<PauseCase> &info) { return std::string(info.param.name); });

// A level paused now and then, by the keys and by losing the window, plays
// the same frames as the level never paused: the penguin, the fish, the
// numbers drawn and the level's clock, frame by frame, and the same end.
TEST_F(Pausing, AResumedLevelPlaysAsIfNeverPaused) {
    struct Frame {
        int x, y;
        double heading, speed, vy;
        int fish_left;
        long draws;
        Uint32 played;  // ms of the level's clock
        bool operator==(const Frame &) const = default;
    };
    // Pauses begin after these frames and last so many passes; a pause key
    // stays held until the pass before the one that resumes.
    const struct {
        int after;
        int passes;
        char how;  // 'p' or the Pause key 'b', 'l' the window lost
    } pauses[] = {{3, 2, 'p'}, {10, 5, 'b'}, {11, 2, 'l'}, {29, 30, 'p'}, {45, 3, 'l'}};
    auto play_with = [&](bool pausing) {
        start_level(1234);
        std::vector<Frame> frames;
        int n = 0, paused_passes = 0;
        const auto *pause = std::begin(pauses);
        play([&](bool paused) {
            release_all_keys();
            if (!paused) {
                n++;
                frames.push_back({penguin.x, penguin.y, penguin.heading, penguin.speed, penguin.vy,
                                  fish_count, rand_draws, fake_now - level_start_ticks});
            }
            // The same keys for the frame, paused or not.
            held_keys()[SDLK_UP] = 1;
            held_keys()[SDLK_LEFT] = n % 20 < 6;
            held_keys()[SDLK_SPACE] = n == 30;
            if (n == 60) level_start_ticks = fake_now - 30001;  // the level's time is up
            if (!pausing || pause == std::end(pauses)) return;
            if (!paused && n == pause->after) {
                if (pause->how == 'l')
                    push_active(0, SDL_APPACTIVE);
                else
                    held_keys()[pause->how == 'b' ? SDLK_PAUSE : SDLK_p] = 1;
                paused_passes = 0;
            } else if (paused && ++paused_passes == pause->passes) {
                held_keys()[SDLK_p] = 1;
                pause++;
            } else if (paused && pause->how != 'l' && paused_passes < pause->passes - 1) {
                held_keys()[pause->how == 'b' ? SDLK_PAUSE : SDLK_p] = 1;  // still held
            }
        });
        EXPECT_TRUE(!pausing || pause == std::end(pauses)) << "not every pause was made";
        return std::make_pair(frames, level_outcome);
    };
    const auto plain = play_with(false);
    const auto paused = play_with(true);
    ASSERT_EQ(plain.first.size(), paused.first.size());
    for (size_t i = 0; i < plain.first.size(); i++)
        EXPECT_TRUE(plain.first[i] == paused.first[i]) << "frame " << i + 1 << " differs";
    EXPECT_EQ(plain.second, paused.second);
    EXPECT_EQ(lost, paused.second);
}

// A sleep may end a millisecond before the pass was due, and a quick pass
// then reads the clock before its last wake-up: that is no stall.
TEST_F(Pausing, SleepsThatEndEarlyAreNoStall) {
    clock_hooks.delay = [](Uint32 ms) { advance_clock(ms > 0 ? ms - 1 : 0); };
    int frames = 0, paused_passes = 0;
    play([&](bool paused) {
        if (paused) paused_passes++;
        if (++frames == 100) held_keys()[SDLK_q] = 1;
        park_fish();
    });
    EXPECT_EQ(quit, level_outcome);
    EXPECT_EQ(0, paused_passes);
}

// A stall: the clock jumps by over a second, wherever in its pass it falls
// (the machine slept, the process was stopped). The level pauses with the
// HUD's seconds as they were, whatever the length; `p` plays it on, and the
// frames after the resume move as far as ordinary ones: the penguin, put in
// the air at rest before each reading, falls 4 pixels in a frame. A jump of a
// second or less is played time.
enum class StallAt {
    pass_end,    // after the time test, before the next frame is drawn
    drawing,     // while the frame is drawn, before the HUD reads the clock
    sleep,       // in the pass's sleep, before the keys are read
    moving,      // after the keys, while the world moves, before the time test
    first_sleep  // in the sleep of the level's first pass
};
struct Stall {
    StallAt at;
    Uint32 jump;  // ms
};

// The jump is made by the clock's sleep or by the next number drawn: the
// frame draws one (a new seabird?) before it draws anything, and the world's
// move draws them after the keys are read.
Uint32 stall_jump = 0;
bool jump_in_sleep = false, jump_at_draw = false, draw_after_sleep = false;
int (*dice_under_stall)() = nullptr;
int stalling_dice() {
    if (jump_at_draw) {
        jump_at_draw = false;
        advance_clock(stall_jump);
    }
    return dice_under_stall();
}
void stalling_delay(Uint32 ms) {
    advance_clock(ms);
    if (jump_in_sleep) {
        jump_in_sleep = false;
        advance_clock(stall_jump);
    }
    if (draw_after_sleep) {
        draw_after_sleep = false;
        jump_at_draw = true;
    }
}

class Stalls : public Pausing, public ::testing::WithParamInterface<Stall> {};

TEST_P(Stalls, PauseTheLevelWithItsSecondsAsTheyWere) {
    const Stall p = GetParam();
    const int stall_after = p.at == StallAt::first_sleep ? 0 : 5;
    // The level's first frame starts from the penguin's place in the water.
    const int first_fall = std::max(stall_after, 1);
    constexpr int resume_after = 3, frames_after = 6;
    stall_jump = p.jump;
    jump_in_sleep = p.at == StallAt::first_sleep;
    jump_at_draw = draw_after_sleep = false;
    dice_under_stall = random_hook;
    random_hook = stalling_dice;
    clock_hooks.delay = stalling_delay;
    int frames = 0, paused_passes = 0;
    std::vector<double> falls;
    play([&](bool paused) {
        release_all_keys();
        // The pass that finds the stall may have drawn its frame first.
        EXPECT_EQ(0, text_mismatches("30", hud_left + 80, 0))
            << "the HUD's seconds, " << (paused ? "paused pass " : "frame ")
            << (paused ? paused_passes + 1 : frames + 1);
        if (paused) {
            EXPECT_LE(frames, stall_after + 1) << "paused too late";
            if (++paused_passes == resume_after) held_keys()[SDLK_p] = 1;
        } else {
            frames++;
            if (frames > first_fall) falls.push_back(penguin.vy);
            if (frames == stall_after) {
                switch (p.at) {
                    case StallAt::pass_end:
                        advance_clock(p.jump);
                        break;
                    case StallAt::drawing:
                        jump_at_draw = true;
                        break;
                    case StallAt::sleep:
                        jump_in_sleep = true;
                        break;
                    case StallAt::moving:
                        draw_after_sleep = true;
                        break;
                    case StallAt::first_sleep:
                        break;
                }
            }
            if (frames == first_fall + frames_after) held_keys()[SDLK_q] = 1;
        }
        park_fish();
        penguin.x = 320;
        penguin.y = 100;
        penguin.vx = penguin.vy = 0.0;
        penguin.blocked = 0;
    });
    EXPECT_FALSE(jump_in_sleep || jump_at_draw || draw_after_sleep) << "the clock never jumped";
    EXPECT_EQ(quit, level_outcome) << "the level did not play on to its q";
    EXPECT_EQ(resume_after, paused_passes);
    ASSERT_EQ(static_cast<size_t>(frames_after), falls.size());
    for (size_t i = 0; i < falls.size(); i++)
        EXPECT_DOUBLE_EQ(4.0, falls[i]) << "frame " << first_fall + 1 + i;
}

// A jump of a second is played time: the seconds go down by one.
TEST_F(Pausing, AJumpOfASecondIsPlayedTime) {
    int frames = 0, paused_passes = 0;
    play([&](bool paused) {
        release_all_keys();
        if (paused) paused_passes++;
        if (!paused) frames++;
        const char *shown = frames > 5 ? "29" : "30";
        EXPECT_EQ(0, text_mismatches(shown, hud_left + 80, 0)) << "frame " << frames;
        if (frames == 5) advance_clock(1000);
        if (frames == 8) held_keys()[SDLK_q] = 1;
        park_fish();
    });
    EXPECT_EQ(0, paused_passes);
    EXPECT_EQ(quit, level_outcome);
}

std::string stall_name(const ::testing::TestParamInfo<Stall> &info) {
    static const char *const places[] = {"at_the_pass_end", "while_drawing", "in_the_sleep",
                                         "while_moving", "in_the_first_sleep"};
    return std::string(places[static_cast<int>(info.param.at)]) + "_" +
           std::to_string(info.param.jump) + "_ms";
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, Stalls,
    ::testing::Values(Stall{StallAt::pass_end, 1001}, Stall{StallAt::pass_end, 3000},
                      Stall{StallAt::pass_end, 3600000}, Stall{StallAt::drawing, 1100},
                      Stall{StallAt::drawing, 31000}, Stall{StallAt::drawing, 600000},
                      Stall{StallAt::sleep, 1100}, Stall{StallAt::sleep, 31000},
                      Stall{StallAt::sleep, 600000}, Stall{StallAt::moving, 1100},
                      Stall{StallAt::moving, 31000}, Stall{StallAt::moving, 600000},
                      Stall{StallAt::first_sleep, 1100}, Stall{StallAt::first_sleep, 31000},
                      Stall{StallAt::first_sleep, 600000}),
    stall_name);
}  // namespace
