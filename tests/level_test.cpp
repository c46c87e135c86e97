// One level from its set-up to its end: the level counter and the layouts, the
// three ways out and their order, the HUD's seconds, the keys, the bubbles and
// the splash, the lagging time factor and the 40 ms frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
constexpr Uint32 start_ms = 100000;  // ice is stamped with the clock: never start it at 0

class LevelPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_game_graphics()) << SDL_GetError();
        release_all_keys();
        use_fake_clock(start_ms);
        // Scripted dice would answer the same number to every spawn draw and
        // never find a fish a place clear of the ice: levels start on a fixed seed.
        use_seeded_rand(1234);
        level_outcome = lost;
        level_start_ticks = start_ms;
    }
    void TearDown() override {
        release_all_keys();
        restore_platform();
        close_game_graphics();
    }

    // Plays one level. after_frame(n) runs between frame n and frame n + 1,
    // where a test reads the world and sets keys, the clock or the dice.
    // Answers the number of frames played.
    int play(const std::function<void(int)> &after_frame, int frame_limit = 2000) {
        int frames = 0;
        use_pass_hook([&] {
            frames++;
            if (frames > frame_limit) throw std::runtime_error("the level never ended");
            after_frame(frames);
        });
        use_tick_guard(20000);
        EXPECT_EQ(1, run_level());
        return frames + 1;
    }
};

bool layout_is_built(int index) {
    for (int r = 0; r < ice_rows; r++)
        for (int c = 0; c < ice_columns; c++) {
            bool ice = (level_layouts[index].rows[r] >> c & 1) != 0;
            if (ice != (ice_cells[r * ice_columns + c].placed_at != 0)) return false;
        }
    return true;
}
}  // namespace

TEST_F(LevelPlay, KeysWrittenIntoSdlsArraySurviveThePump) {
    // Every other test here drives the game this way.
    held_keys()[SDLK_RETURN] = 1;
    held_keys()[SDLK_LEFT] = 1;
    SDL_PumpEvents();
    EXPECT_EQ(1, SDL_GetKeyState(nullptr)[SDLK_RETURN]);
    EXPECT_EQ(1, SDL_GetKeyState(nullptr)[SDLK_LEFT]);
}

// The level counter, the layout, the fish and the outcome of eating them all.
struct Progression {
    LevelOutcome before;  // how the last level ended
    int counter;          // next_level_fish as the level begins
    int fish;             // the level's fish
    int layout;
    LevelOutcome eaten;  // what eating the last fish gives
};

const char *const outcome_names[] = {"lost", "won", "quit", "next_level"};

class LevelProgression : public LevelPlay, public ::testing::WithParamInterface<Progression> {};

TEST_P(LevelProgression, SetsUpTheLevelAndEndsItWhenTheLastFishIsEaten) {
    const Progression p = GetParam();
    level_outcome = p.before;
    next_level_fish = p.counter;
    fish_eaten = 0;
    int frames = play([&](int frame) {
        if (frame == 1) {
            EXPECT_EQ(p.fish, fish_count);
            EXPECT_EQ(p.fish + 2, next_level_fish);
            EXPECT_TRUE(layout_is_built(p.layout)) << "layout " << p.layout;
            // The ice stood before the fish were placed: they start clear of it.
            // The live ones have moved in the first frame; the others never move.
            for (int i = fish_count; i < fish_capacity; i++)
                EXPECT_FALSE(circle_hits_ice(fish[i].x, fish[i].y, 64.0f)) << "fish " << i;
        }
        feed_one();
    });
    EXPECT_EQ(p.eaten, level_outcome);
    EXPECT_EQ(0, fish_count);
    EXPECT_EQ(p.fish, fish_eaten);
    EXPECT_EQ(p.fish + 2, next_level_fish);
    EXPECT_LE(frames, p.fish + 1);  // one fish a frame at least
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelProgression,
                         ::testing::Values(Progression{lost, 2, 2, 0, next_level},
                                           Progression{next_level, 4, 4, 1, next_level},
                                           Progression{next_level, 6, 6, 2, next_level},
                                           Progression{next_level, 8, 8, 3, next_level},
                                           Progression{next_level, 10, 10, 4, next_level},
                                           Progression{next_level, 12, 12, 5, next_level},
                                           Progression{next_level, 14, 14, 6, next_level},
                                           Progression{next_level, 16, 16, 7, next_level},
                                           Progression{next_level, 18, 18, 8, next_level},
                                           Progression{next_level, 20, 20, 9, won},
                                           // Any other end of the last level starts the game over.
                                           Progression{lost, 12, 2, 0, next_level},
                                           Progression{won, 22, 2, 0, next_level},
                                           Progression{quit, 8, 2, 0, next_level}),
                         [](const ::testing::TestParamInfo<Progression> &info) {
                             return std::string("after_") + outcome_names[info.param.before] +
                                    "_counter_" + std::to_string(info.param.counter);
                         });

TEST_F(LevelPlay, ALevelStartsWithTheBirdsAndBubblesOfTheLastOneStillAbout) {
    seabird_count = 1;
    seabirds[0] = Seabird{300, 60, 10.0, 10.0, 0.0, start_ms};
    particle_count = 0;
    add_particle(Particle{200.0, 400.0, 0.0, 0.0, start_ms, 900, particle_bubble, 255, 255, 255});
    play([&](int) { held_keys()[SDLK_q] = 1; });
    EXPECT_EQ(1, seabird_count);
    EXPECT_GT(seabirds[0].x, 300);
    EXPECT_EQ(1, particle_count);
}

// The time limit against the last fish: the limit is tested first, and only
// more than 30000 ms ends the level.
struct LastFrame {
    Uint32 elapsed;  // ms since level_start_ticks in the frame
    bool eats_last_fish;
    bool ends;
    LevelOutcome outcome;
};

class TimeLimit : public LevelPlay, public ::testing::WithParamInterface<LastFrame> {};

TEST_P(TimeLimit, IsTestedBeforeTheFishCount) {
    const LastFrame p = GetParam();
    int frames_after = 0;
    play([&](int frame) {
        if (frame == 1) {
            fish_count = 1;  // one fish left, far away
            park_fish();
            // The level's start is moved back (a clock that jumps by seconds
            // is a stall, which pauses); the frame's time limit is tested after
            // its pass's 40 ms wait.
            level_start_ticks = fake_now + 40 - p.elapsed;
            if (p.eats_last_fish) feed_one();
        } else if (frame >= 2) {
            frames_after++;
            held_keys()[SDLK_q] = 1;  // the level went on: leave it
        }
    });
    if (p.ends) {
        EXPECT_EQ(p.outcome, level_outcome);
        EXPECT_EQ(0, frames_after);
    } else {
        EXPECT_EQ(quit, level_outcome);
        EXPECT_EQ(1, frames_after);
    }
    EXPECT_EQ(p.eats_last_fish ? 0 : 1, fish_count);
}

INSTANTIATE_TEST_SUITE_P(Frames, TimeLimit,
                         ::testing::Values(LastFrame{30000, false, false, lost},
                                           LastFrame{30001, false, true, lost},
                                           LastFrame{30000, true, true, next_level},
                                           LastFrame{30001, true, true, lost},
                                           LastFrame{45000, true, true, lost}),
                         [](const ::testing::TestParamInfo<LastFrame> &info) {
                             return std::to_string(info.param.elapsed) + "_ms" +
                                    (info.param.eats_last_fish ? "_eating_the_last_fish" : "");
                         });

TEST_F(LevelPlay, QuitKeysEndTheFrameBeforeAnythingMoves) {
    for (SDLKey key : {SDLK_q, SDLK_ESCAPE}) {
        SCOPED_TRACE(key);
        level_outcome = lost;
        use_seeded_rand(99);
        Penguin penguin_then{};
        std::vector<Fish> fish_then;
        std::vector<Seabird> birds_then;
        int frames = play([&](int frame) {
            if (frame == 1) {
                // A bird in flight and a penguin under water going somewhere.
                seabird_count = 1;
                seabirds[0] = Seabird{300, 60, 10.0, 10.0, 0.0, start_ms};
                park_fish();
                swim_at(160, 300, 30.0, 6.0);
                held_keys()[SDLK_UP] = 1;
            }
            if (frame == 5) {
                held_keys()[key] = 1;
                penguin_then = penguin;
                fish_then.assign(fish, fish + fish_count);
                birds_then.assign(seabirds, seabirds + seabird_count);
                use_scripted_rand({});
            }
        });
        EXPECT_EQ(6, frames);
        EXPECT_EQ(quit, level_outcome);
        EXPECT_EQ(penguin_then.x, penguin.x);
        EXPECT_EQ(penguin_then.y, penguin.y);
        EXPECT_EQ(penguin_then.speed, penguin.speed);
        EXPECT_EQ(penguin_then.heading, penguin.heading);
        ASSERT_EQ(fish_then.size(), static_cast<size_t>(fish_count));
        for (int i = 0; i < fish_count; i++) {
            EXPECT_EQ(fish_then[i].x, fish[i].x);
            EXPECT_EQ(fish_then[i].y, fish[i].y);
            EXPECT_EQ(fish_then[i].vx, fish[i].vx);
        }
        ASSERT_EQ(1, seabird_count);
        EXPECT_EQ(birds_then[0].x, seabirds[0].x);
        // Only the seabird roll was drawn in the last frame.
        EXPECT_EQ(1, rand_draws);
        release_all_keys();
    }
}

// The frame eats the fish within 20 pixels of the penguin's centre, strictly:
// one exactly 20 pixels away stays, one a pixel closer is eaten.
struct FishOffset {
    const char *name;
    int dx, dy;  // from the penguin
    bool eaten;
};

class EatingRadius : public LevelPlay, public ::testing::WithParamInterface<FishOffset> {};

TEST_P(EatingRadius, IsTwentyPixelsInTheFrame) {
    const FishOffset p = GetParam();
    play([&](int frame) {
        if (frame == 1) {
            ASSERT_EQ(2, fish_count);
            park_fish();
            swim_at(160, 300, 30.0, 0.0);
            // The next frame eats before anything moves.
            fish[1].x = penguin.x + p.dx;
            fish[1].y = penguin.y + p.dy;
            fish_eaten = 0;
            return;
        }
        EXPECT_EQ(p.eaten ? 1 : 2, fish_count);
        EXPECT_EQ(p.eaten ? 1 : 0, fish_eaten);
        EXPECT_GT(fish[0].x, 400) << "the parked fish stays";
        held_keys()[SDLK_q] = 1;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, EatingRadius,
    ::testing::Values(FishOffset{"right_20", 20, 0, false}, FishOffset{"right_19", 19, 0, true},
                      FishOffset{"left_20", -20, 0, false}, FishOffset{"left_19", -19, 0, true},
                      FishOffset{"above_20", 0, -20, false}, FishOffset{"below_19", 0, 19, true},
                      // 12, 16, 20: a whole-pixel diagonal exactly on the circle.
                      FishOffset{"diagonal_12_16", 12, 16, false},
                      FishOffset{"diagonal_12_15", 12, 15, true},
                      FishOffset{"diagonal_minus_16_minus_12", -16, -12, false},
                      FishOffset{"diagonal_minus_15_minus_12", -15, -12, true},
                      FishOffset{"diagonal_14_14", 14, 14, true}),
    [](const ::testing::TestParamInfo<FishOffset> &info) { return std::string(info.param.name); });

// Each frame rolls once for a seabird, first of all its draws: a multiple of
// 250 brings one, from the edge and at the height of the next two draws.
struct SeabirdRoll {
    int roll;
    bool bird;
};

class SeabirdInTheFrame : public LevelPlay, public ::testing::WithParamInterface<SeabirdRoll> {};

TEST_P(SeabirdInTheFrame, ComesOnAMultipleOf250) {
    const SeabirdRoll p = GetParam();
    play([&](int frame) {
        if (frame == 1) {
            park_fish();
            seabird_count = 0;
            // The roll, then the edge (the right one) and the height.
            use_scripted_rand({p.roll, 1, 50});
            held_keys()[SDLK_q] = 1;  // the next frame is the last
        }
    });
    EXPECT_EQ(quit, level_outcome);
    if (p.bird) {
        ASSERT_EQ(1, seabird_count);
        EXPECT_EQ(640, seabirds[0].x);
        EXPECT_EQ(480 / 4 + 50 - 100, seabirds[0].y);
        EXPECT_EQ(3, rand_draws);
    } else {
        EXPECT_EQ(0, seabird_count);
        EXPECT_EQ(1, rand_draws);
    }
}

INSTANTIATE_TEST_SUITE_P(Rolls, SeabirdInTheFrame,
                         ::testing::Values(SeabirdRoll{250, true}, SeabirdRoll{249, false},
                                           SeabirdRoll{251, false}, SeabirdRoll{0, true},
                                           SeabirdRoll{500, true}, SeabirdRoll{502, false}),
                         [](const ::testing::TestParamInfo<SeabirdRoll> &info) {
                             return std::to_string(info.param.roll);
                         });

// The HUD's seconds count down from 30 in whole seconds cut down.
struct Seconds {
    Uint32 elapsed;
    const char *shown;
};

class HudSeconds : public LevelPlay, public ::testing::WithParamInterface<Seconds> {};

TEST_P(HudSeconds, CountDownInWholeSeconds) {
    const Seconds p = GetParam();
    const int hud_left = 3 * 640 / 4;
    fish_eaten = 7;
    play([&](int frame) {
        if (frame == 1) {
            EXPECT_EQ(0, text_mismatches("30", hud_left + 80, 0)) << "first frame";
            EXPECT_EQ(0, text_mismatches("7", hud_left + 40, 0)) << "score";
            level_start_ticks = fake_now - p.elapsed;  // a jump of the clock would be a stall
        } else {
            EXPECT_EQ(0, text_mismatches(p.shown, hud_left + 80, 0)) << "at " << p.elapsed << " ms";
            held_keys()[SDLK_q] = 1;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Elapsed, HudSeconds,
                         ::testing::Values(Seconds{40, "30"}, Seconds{999, "30"},
                                           Seconds{1000, "29"}, Seconds{15500, "15"},
                                           Seconds{29999, "1"}, Seconds{30000, "0"}),
                         [](const ::testing::TestParamInfo<Seconds> &info) {
                             return std::to_string(info.param.elapsed) + "_ms";
                         });

// The keys become the penguin's input bits; SPACE drops the arrows.
struct KeysToBits {
    std::vector<SDLKey> keys;
    int bits;
};

class InputBits : public LevelPlay, public ::testing::WithParamInterface<KeysToBits> {};

TEST_P(InputBits, ReachThePenguin) {
    const KeysToBits p = GetParam();
    Penguin before{};
    play([&](int frame) {
        if (frame == 1) {
            park_fish();
            swim_at(160, 300, 30.0, 5.0);
            before = penguin;
            for (SDLKey key : p.keys) held_keys()[key] = 1;
            return;
        }
        // What the penguin would have done with the expected bits in a 40 ms frame.
        const Penguin after = penguin;
        penguin = before;
        update_penguin(1.0, p.bits);
        const Penguin expected = penguin;
        penguin = after;
        EXPECT_EQ(expected.x, after.x);
        EXPECT_EQ(expected.y, after.y);
        EXPECT_EQ(expected.heading, after.heading);
        EXPECT_EQ(expected.speed, after.speed);
        EXPECT_EQ(expected.thrust, after.thrust);
        EXPECT_EQ(expected.dash_timer, after.dash_timer);
        release_all_keys();
        held_keys()[SDLK_q] = 1;
    });
    // The distinct outcomes, spelled out.
    if (p.bits == input_space) {
        EXPECT_EQ(30.0, penguin.heading);
        EXPECT_EQ(90, penguin.dash_timer);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputBits,
    ::testing::Values(KeysToBits{{}, 0}, KeysToBits{{SDLK_UP}, 1}, KeysToBits{{SDLK_DOWN}, 2},
                      KeysToBits{{SDLK_LEFT}, 4}, KeysToBits{{SDLK_RIGHT}, 8},
                      KeysToBits{{SDLK_UP, SDLK_LEFT}, 5},
                      KeysToBits{{SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}, 15},
                      KeysToBits{{SDLK_SPACE}, 16}, KeysToBits{{SDLK_SPACE, SDLK_LEFT}, 16},
                      KeysToBits{{SDLK_SPACE, SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}, 16}),
    [](const ::testing::TestParamInfo<KeysToBits> &info) {
        std::string name;
        for (SDLKey key : info.param.keys) name += std::string(SDL_GetKeyName(key)) + "_";
        for (char &c : name)
            if (c == ' ') c = '_';
        return name + "bits_" + std::to_string(info.param.bits);
    });

// Bubbles and the splash of one frame, with the dice scripted. The penguin is
// put into a state before the frame; the bubbles are placed from where the
// update left it.
struct Emission {
    const char *name;
    // The penguin before the frame.
    int x, y;
    double heading, speed, vx, vy;
    int dash_timer;
    int beak_roll;         // rand() for the beak bubble's one-in-ten
    bool splash;           // a water-line crossing is expected
    int trail_bubbles;     // 0, 1 (fast), 4 (dashing and fast)
    int beak_dx, beak_dy;  // the beak bubble's offset from the penguin, when it fires
    // The trail point for offsets (0, 0): x - cos(a) * 32, y + sin(a) * 32
    double trail_dx, trail_dy;
};

class Bubbles : public LevelPlay, public ::testing::WithParamInterface<Emission> {};

TEST_P(Bubbles, ComeFromTheBeakTheTailAndTheWaterLine) {
    const Emission p = GetParam();
    // A single-pixel bubble: life 500 ms, the size roll odd, a resting rise.
    const std::vector<int> one_bubble = {500, 1, 0};
    const int trail_offsets[4][2] = {{3, 7}, {30, 1}, {12, 31}, {0, 18}};
    const int splash_offsets[5][2] = {{0, 0}, {31, 31}, {16, 5}, {7, 20}, {25, 9}};
    std::deque<int> dice;
    long expected_draws = 0;

    play([&](int frame) {
        if (frame == 1) {
            park_fish();
            penguin.x = p.x;
            penguin.y = p.y;
            penguin.heading = p.heading;
            penguin.speed = p.speed;
            penguin.vx = p.vx;
            penguin.vy = p.vy;
            penguin.dash_timer = p.dash_timer;
            penguin.thrust = 0.0;
            penguin.blocked = 0;
            particle_count = 0;
            // Seabird roll, four dice per fish (no event fires), the beak roll.
            dice.push_back(1);
            for (int i = 0; i < 4 * fish_count; i++) dice.push_back(1);
            dice.push_back(p.beak_roll);
            if (p.beak_roll % 10 == 0)
                dice.insert(dice.end(), one_bubble.begin(), one_bubble.end());
            if (p.splash) {
                for (int i = 0; i < 1 + 40 * 6; i++) dice.push_back(1);  // the droplets
                for (const auto &offset : splash_offsets) {
                    dice.push_back(offset[0]);
                    dice.push_back(offset[1]);
                    dice.insert(dice.end(), one_bubble.begin(), one_bubble.end());
                }
            }
            for (int i = 0; i < p.trail_bubbles; i++) {
                dice.push_back(trail_offsets[i][0]);
                dice.push_back(trail_offsets[i][1]);
                dice.insert(dice.end(), one_bubble.begin(), one_bubble.end());
            }
            expected_draws = static_cast<long>(dice.size());
            use_scripted_rand(dice);
            return;
        }
        EXPECT_EQ(expected_draws, rand_draws);
        EXPECT_TRUE(scripted_values.empty());
        std::vector<std::pair<int, int>> bubbles;
        int droplets = 0;
        for (int i = 0; i < particle_count; i++) {
            const Particle &q = particles[i];
            if (q.kind == particle_bubble)
                bubbles.emplace_back(static_cast<int>(q.x), static_cast<int>(q.y));
            else {
                droplets++;
                EXPECT_GE(q.x, penguin.x - 4);
                EXPECT_LE(q.x, penguin.x + 4);
                EXPECT_LT(q.y, 240.0);
            }
        }
        std::vector<std::pair<int, int>> expected;
        if (p.beak_roll % 10 == 0)
            expected.emplace_back(penguin.x + p.beak_dx, penguin.y + p.beak_dy);
        if (p.splash)
            for (const auto &offset : splash_offsets)
                expected.emplace_back(penguin.x + offset[0] - 16, 240 + offset[1]);
        for (int i = 0; i < p.trail_bubbles; i++)
            expected.emplace_back(static_cast<int>(penguin.x + p.trail_dx + trail_offsets[i][0]),
                                  static_cast<int>(penguin.y + p.trail_dy + trail_offsets[i][1]));
        EXPECT_EQ(expected, bubbles);
        EXPECT_EQ(p.splash ? 160 : 0, droplets);
        held_keys()[SDLK_q] = 1;
    });
}

// Heading 7 works as 0 and 359 as 345: the beak is 32 pixels ahead, lifted by 16.
// cos 345 = 0.9659258, sin 345 = -0.2588190.
INSTANTIATE_TEST_SUITE_P(
    Frames, Bubbles,
    ::testing::Values(
        Emission{"beak_at_7_degrees", 160, 300, 7.0, 3.0, 0, 0, 0, 0, false, 0, 32, -16, -32.0,
                 0.0},
        Emission{"beak_roll_10", 160, 300, 7.0, 3.0, 0, 0, 0, 10, false, 0, 32, -16, -32.0, 0.0},
        Emission{"no_beak_on_11", 160, 300, 7.0, 3.0, 0, 0, 0, 11, false, 0, 0, 0, -32.0, 0.0},
        Emission{"beak_at_359_degrees", 160, 300, 359.0, 3.0, 0, 0, 0, 0, false, 0, 30, -8,
                 -30.9096, -8.2822},
        Emission{"fast_trail", 160, 300, 7.0, 6.0, 0, 0, 0, 1, false, 1, 0, 0, -32.0, 0.0},
        Emission{"dash_trail", 160, 300, 359.0, 6.0, 0, 0, 50, 0, false, 4, 30, -8, -30.9096,
                 -8.2822},
        // Into the water from the air: 236 - 10 falls to 250 with vy 14, 250 - 14 + 4 <= 240.
        Emission{"entry", 200, 236, 0.0, 3.0, 4.0, 10.0, 0, 1, true, 0, 0, 0, -32.0, 0.0},
        // One pixel lower the test misses the crossing: 251 - 14 + 4 > 240.
        Emission{"entry_missed", 200, 237, 0.0, 3.0, 4.0, 10.0, 0, 1, false, 0, 0, 0, -32.0, 0.0},
        // Out of the water: up from 245 by 6 pixels to 239, fast enough for a trail
        // bubble. At 90 degrees cos(a) * 32 is 1.05e-5 and sin(a) * 32 just under 32:
        // truncation takes the trail point a pixel left and up of the whole numbers.
        Emission{"exit", 200, 245, 90.0, 7.0, 0.0, 0.0, 0, 1, true, 1, 0, 0, -1.05e-5,
                 31.99999999}),
    [](const ::testing::TestParamInfo<Emission> &info) { return std::string(info.param.name); });

// The factor lags: frames 1 to 3 use 1.0, frame n from the fourth on the time
// from the end of frame n - 3 to the end of frame n - 2. A penguin put in the
// air at rest before each frame reads the factor back as its fall: vy = 4 dt.
// Each pass's sleep overruns by a few milliseconds, a different number each
// time; the next pass sleeps that much less (the passes are 40 ms apart from
// wake-up to wake-up), so a frame lasts 40 ms plus its own overrun less the
// one before.
namespace {
Uint32 oversleep = 0;
}  // namespace

TEST_F(LevelPlay, TimeFactorLagsTwoFramesAndStartsAtOne) {
    const std::vector<Uint32> extra = {0, 20, 35, 0, 10, 30, 0, 0, 33, 7};  // pass n + 1's overrun
    std::vector<double> factors;  // factors[n - 2]: frame n's factor
    oversleep = 0;
    clock_hooks.delay = [](Uint32 ms) { fake_now += ms + oversleep; };
    play([&](int frame) {
        if (frame >= 2) factors.push_back(penguin.vy / 4.0);
        if (frame > static_cast<int>(extra.size())) {
            held_keys()[SDLK_q] = 1;
            oversleep = 0;
            return;
        }
        park_fish();
        penguin.x = 320;
        penguin.y = 100;
        penguin.vx = penguin.vy = 0.0;
        penguin.blocked = 0;
        oversleep = extra[frame - 1];
    });
    ASSERT_EQ(extra.size(), factors.size());
    EXPECT_DOUBLE_EQ(1.0, factors[0]);  // frame 2
    EXPECT_DOUBLE_EQ(1.0, factors[1]);  // frame 3: the made-up stamp lies ahead of the real one
    // The overrun of pass k: extra[k - 2], none in the first.
    auto overrun = [&](size_t k) { return k < 2 ? 0.0 : static_cast<double>(extra[k - 2]); };
    for (size_t n = 4; n < extra.size() + 2; n++)
        EXPECT_DOUBLE_EQ((40.0 + overrun(n - 2) - overrun(n - 3)) / 40.0, factors[n - 2])
            << "frame " << n;
}

// Every frame asks to sleep, before it reads the keys, what is left of its
// 40 ms, counted from the last wake-up, whatever its work took; the first
// frame is due at once and sleeps nothing. The work is made on the fake clock:
// the frame's second reading of it finds a few milliseconds gone, a different
// number in each frame. (A frame on the real clock is the benchmark's business.)
namespace {
Uint32 frame_work = 0, frame_first_read = 0, frame_last_read = 0;
int frame_reads = 0;
std::vector<std::pair<Uint32, Uint32>> sleeps_asked;  // (sleep asked, the frame's work by then)
}  // namespace

TEST_F(LevelPlay, EachFrameSleepsTheRestOfItsFortyMilliseconds) {
    frame_reads = 0;
    sleeps_asked.clear();
    clock_hooks.ticks = [] {
        if (frame_reads++ == 1) fake_now += frame_work;
        if (frame_reads == 1) frame_first_read = fake_now;
        frame_last_read = fake_now;
        return fake_now;
    };
    clock_hooks.delay = [](Uint32 ms) {
        sleeps_asked.push_back({ms, frame_last_read - frame_first_read});
        fake_now += ms;
    };
    const int frames = play([&](int frame) {
        park_fish();
        frame_work = static_cast<Uint32>(frame % 4) * 11;  // 0 to 33 ms
        frame_reads = 0;
        if (frame == 12) held_keys()[SDLK_q] = 1;
    });
    EXPECT_EQ(13, frames);
    ASSERT_EQ(13u, sleeps_asked.size());  // the last frame sleeps before it reads 'q'
    EXPECT_EQ(0u, sleeps_asked[0].first) << "the first frame";
    for (size_t i = 1; i < sleeps_asked.size(); i++) {
        const Uint32 work = static_cast<Uint32>(i % 4) * 11;
        EXPECT_EQ(work, sleeps_asked[i].second) << "frame " << i + 1;
        EXPECT_EQ(40u - work, sleeps_asked[i].first) << "frame " << i + 1;
    }
}

// The wait before a pass reads its keys: until 40 ms after the last wake-up,
// answering that moment; none once the pass took longer, answering now. A
// sleep that ended a moment early leaves now before the last wake-up.
struct PassLength {
    Uint32 last_wake;
    int32_t spent;  // from the last wake-up to the wait
    Uint32 sleep;   // 0: no sleep at all
    Uint32 woke;
};

class Pacing : public ::testing::TestWithParam<PassLength> {};

TEST_P(Pacing, WaitsUntilFortyMillisecondsAfterTheLastWakeUp) {
    const PassLength p = GetParam();
    static std::vector<Uint32> asked;
    asked.clear();
    use_fake_clock(p.last_wake + static_cast<Uint32>(p.spent));
    clock_hooks.delay = [](Uint32 ms) { asked.push_back(ms); };
    const Uint32 woke = wait_for_pass(p.last_wake);
    restore_platform();
    EXPECT_EQ(p.woke, woke);
    if (p.sleep == 0) {
        EXPECT_TRUE(asked.empty() || (asked.size() == 1 && asked[0] == 0));
    } else {
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(p.sleep, asked[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Pacing,
    ::testing::Values(PassLength{1000, 0, 40, 1040}, PassLength{1000, 1, 39, 1040},
                      PassLength{1000, 39, 1, 1040}, PassLength{1000, 40, 0, 1040},
                      PassLength{1000, 41, 0, 1041}, PassLength{1000, 5000, 0, 6000},
                      PassLength{1000, -1, 41, 1040}, PassLength{1000, -3, 43, 1040},
                      // SDL's tick counter wraps after 49 days.
                      PassLength{0xFFFFFFF0u, 20, 20, 0x18u}),
    [](const ::testing::TestParamInfo<PassLength> &info) {
        const int32_t spent = info.param.spent;
        return (spent < 0 ? "early_by_" + std::to_string(-spent) : std::to_string(spent)) + "_ms" +
               (info.param.last_wake > 0xFFFF0000u ? "_across_the_wrap" : "");
    });

// F11 and Alt+Enter in a level switch full screen and nothing else: the same
// keys with them pressed now and then give the same frames, frame by frame
// (the penguin, the fish left, the numbers drawn) and the same outcome.
TEST_F(LevelPlay, FullScreenKeysLeaveTheLevelAsItWas) {
    struct Frame {
        int x, y;
        double heading, speed;
        int fish_left;
        long draws;
        bool operator==(const Frame &) const = default;
    };
    auto play_with = [&](bool switching) {
        use_seeded_rand(1234);
        use_fake_clock(start_ms);
        level_start_ticks = start_ms;
        level_outcome = lost;
        particle_count = 0;
        seabird_count = 0;
        release_all_keys();
        std::vector<Frame> frames;
        play([&](int n) {
            frames.push_back(
                {penguin.x, penguin.y, penguin.heading, penguin.speed, fish_count, rand_draws});
            held_keys()[SDLK_UP] = 1;
            held_keys()[SDLK_LEFT] = n % 20 < 6;
            held_keys()[SDLK_SPACE] = n == 30;
            if (switching) {
                held_keys()[SDLK_F11] = (n >= 5 && n < 8) || (n >= 40 && n < 43);
                held_keys()[SDLK_LALT] = n >= 15 && n < 25;
                held_keys()[SDLK_RETURN] = n >= 18 && n < 21;
            }
            if (n == 60) level_start_ticks = fake_now - 30001;  // the level's time is up
        });
        release_all_keys();
        return std::make_pair(frames, level_outcome);
    };
    const auto plain = play_with(false);
    const auto switched = play_with(true);
    ASSERT_EQ(plain.first.size(), switched.first.size());
    for (size_t i = 0; i < plain.first.size(); i++)
        EXPECT_TRUE(plain.first[i] == switched.first[i]) << "frame " << i << " differs";
    EXPECT_EQ(plain.second, switched.second);
    EXPECT_EQ(lost, switched.second);
}
