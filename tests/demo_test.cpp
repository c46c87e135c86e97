// The demo on the title screen, in-process on the test's clock: it begins
// after 20 s with nothing held, plays the build's data/demo.rep with its
// mark, quiet effects and the music, and a key or the close button ends it;
// the player's game then goes on as if no demo had played. A demo file that
// cannot be played is said once, and the title plays none.
#include "shell/demo.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
constexpr Uint32 start_ms = 100000;

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string built_demo = std::string(BRINEHOP_RUN_DIR) + "/data/demo.rep";

// Milliseconds on the test's clock since the main loop began.
Uint32 since_start() { return fake_now - start_ms; }

bool on_title() { return demo_playing() == 0 && !hud_showing(); }
// The high-score panel reaches above the title panel; the title leaves sky there.
bool score_panel_shows() {
    const Uint16 teal = static_cast<Uint16>(SDL_MapRGB(screen->format, 0, 128, 128));
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) +
                                      100 * screen->pitch)[320] == teal;
}

// "Demo" in the top left corner, as the quiet lines are drawn: every pixel
// where the letters are solid is white on the screen.
bool demo_mark_shows() {
    SDL_Surface *letters = TTF_RenderText_Blended(small_font, "Demo", SDL_Color{255, 255, 255, 0});
    if (letters == nullptr) return false;
    const Uint16 white = static_cast<Uint16>(SDL_MapRGB(screen->format, 255, 255, 255));
    const int left = 36 - letters->w / 2, top = 6;
    int solid = 0, wrong = 0;
    SDL_LockSurface(letters);
    for (int y = 0; y < letters->h; y++)
        for (int x = 0; x < letters->w; x++) {
            const Uint32 value = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(letters->pixels) +
                                                            y * letters->pitch)[x];
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, letters->format, &r, &g, &b, &a);
            if (a != 255) continue;
            solid++;
            const Uint16 shown = reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(screen->pixels) +
                                                            (top + y) * screen->pitch)[left + x];
            wrong += shown != white;
        }
    SDL_UnlockSurface(letters);
    SDL_FreeSurface(letters);
    return solid > 20 && wrong == 0;
}

class Demo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_game_graphics()) << SDL_GetError();
        release_all_keys();
        use_fake_clock(start_ms);
        use_seeded_rand(7);
        level_outcome = lost;
        next_level_fish = 2;
        fish_eaten = 0;
        current_track = -1;
    }
    void TearDown() override {
        if (audio_muted() != 0) toggle_mute();
        release_all_keys();
        restore_platform();
        close_game_graphics();
        if (!scratch.empty()) {
            // Out of it first: Windows removes no process's working folder.
            EXPECT_EQ(0, chdir(BRINEHOP_RUN_DIR));
            remove_tree(scratch);
        }
    }

    // Runs the main loop until it returns; `script` runs at every pass hook.
    int run(const std::function<void()> &script, int pass_limit = 20000) {
        int passes = 0;
        use_pass_hook([&] {
            if (++passes > pass_limit) throw std::runtime_error("the main loop ran away");
            script();
        });
        use_tick_guard(20000);
        const int status = main_loop();
        if (status == 0) forget_game_graphics();  // freed on the way out
        return status;
    }

    // The game's folder becomes a copy of the run-time folder whose
    // data/demo.rep holds `bytes`, or has none.
    void demo_file_is(const std::string *bytes) {
        scratch = make_run_copy();
        const std::string path = scratch + "/data/demo.rep";
        unlink(path.c_str());
        if (bytes != nullptr) std::ofstream(path, std::ios::binary) << *bytes;
        ASSERT_EQ(0, chdir(scratch.c_str()));
    }

    std::string scratch;
};

// --- The wait ---------------------------------------------------------------

struct Hold {
    Uint32 from_ms, to_ms;  // held at the readings in between, on the loop's clock
    SDLKey key;
};
struct Wait {
    const char *name;
    std::vector<Hold> holds;
    Uint32 starts_ms;  // when the demo begins
};

void PrintTo(const Wait &wait, std::ostream *out) { *out << wait.name; }

class DemoWait : public Demo, public ::testing::WithParamInterface<Wait> {};

TEST_P(DemoWait, BeginsTwentySecondsAfterTheLastKeyAndTheCloseButtonEndsTheGame) {
    const Wait p = GetParam();
    Uint32 began = 0;
    bool mark = false;
    int passes_after_close = 0;
    const int status = run([&] {
        if (began != 0) {
            passes_after_close++;
            return;
        }
        if (demo_playing() != 0) {
            began = since_start();
            mark = demo_mark_shows();
            request_close();
            return;
        }
        EXPECT_TRUE(on_title());
        for (const Hold &h : p.holds)
            held_keys()[h.key] = since_start() >= h.from_ms && since_start() < h.to_ms;
    });
    EXPECT_EQ(0, status);
    EXPECT_GE(began, p.starts_ms);
    EXPECT_LE(began, p.starts_ms + 80);
    EXPECT_TRUE(mark) << "no \"Demo\" in the corner";
    EXPECT_LE(passes_after_close, 1) << "the close button took more than a pass";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DemoWait,
    ::testing::Values(Wait{"nothing_held", {}, 20000},
                      Wait{"an_arrow_held_to_12_s", {{5000, 12000, SDLK_LEFT}}, 32000},
                      Wait{"p_tapped_at_15_s", {{15000, 15040, SDLK_p}}, 35040},
                      Wait{"two_keys_one_after_the_other",
                           {{3000, 4000, SDLK_SPACE}, {19000, 21000, SDLK_DOWN}},
                           41000},
                      // A lock key reads as held while its light is on.
                      Wait{"caps_lock_on", {{0, 60000, SDLK_CAPSLOCK}}, 20000}),
    [](const ::testing::TestParamInfo<Wait> &info) { return std::string(info.param.name); });

// --- A key ends it ------------------------------------------------------------

// What the player's game was as the demo began, to be found again after it.
struct GameSeen {
    uint64_t world;
    LevelOutcome outcome;
    int32_t next_fish, eaten, particles, birds;
    int (*dice)();
    ClockHooks clock;
};

GameSeen game_now() {
    return GameSeen{world_hash(),   level_outcome, next_level_fish, fish_eaten,
                    particle_count, seabird_count, random_hook,     clock_hooks};
}

void expect_same_game(const GameSeen &before) {
    const GameSeen now = game_now();
    EXPECT_EQ(before.world, now.world) << "the penguin, fish, birds or particles changed";
    EXPECT_EQ(before.outcome, now.outcome);
    EXPECT_EQ(before.next_fish, now.next_fish);
    EXPECT_EQ(before.eaten, now.eaten);
    EXPECT_EQ(before.particles, now.particles);
    EXPECT_EQ(before.birds, now.birds);
    EXPECT_EQ(before.dice, now.dice) << "rand() is not the game's as before";
    EXPECT_EQ(before.clock.ticks, now.clock.ticks) << "the clock is not the game's as before";
    EXPECT_EQ(before.clock.delay, now.clock.delay);
    EXPECT_EQ(ReplayMode::off, replay_mode);
    EXPECT_EQ(0, close_requested);
}

class DemoKey : public Demo, public ::testing::WithParamInterface<SDLKey> {};

// Level 1 won and 'n' at "Continue": the title with the game half played.
// The demo begins, and in its second level the key goes down: the title at
// once, the key held does nothing there, and RETURN goes on with the
// player's level 2.
TEST_P(DemoKey, EndsItAtOnceAndDoesNothingMoreAndThePlayersGameGoesOn) {
    const SDLKey key = GetParam();
    enum { level_one, prompt, title, demo, key_held, play_on, level_two, done } stage = level_one;
    PassWatch watch;
    GameSeen before{};
    long draws_before = 0;
    int passes = 0;
    bool pressed = false;
    const int status = run([&] {
        const PassKind kind = watch.classify();
        Uint8 *keys = held_keys();
        switch (stage) {
            case level_one:
                keys[SDLK_RETURN] = !pressed;
                pressed = true;
                if (kind == PassKind::level_frame) {
                    fish[fish_count - 1].x = penguin.x;  // eaten next frame
                    fish[fish_count - 1].y = penguin.y;
                } else if (kind == PassKind::first_after_level || hud_showing()) {
                    stage = prompt;
                }
                break;
            case prompt:
                keys[SDLK_n] = 1;
                if (on_title()) {
                    keys[SDLK_n] = 0;
                    stage = title;
                }
                break;
            case title:
                if (demo_playing() == 0) {
                    before = game_now();
                    ASSERT_EQ(next_level, before.outcome);
                    ASSERT_EQ(2, before.eaten);
                    break;
                }
                stage = demo;
                [[fallthrough]];
            case demo:
                ASSERT_EQ(1, demo_playing()) << "the demo ended by itself";
                if (fish_count == 4) {  // the demo's second level
                    EXPECT_TRUE(demo_mark_shows());
                    keys[key] = 1;
                    stage = key_held;
                    passes = 0;
                }
                break;
            case key_held:
                if (passes++ == 0) {
                    EXPECT_EQ(0, demo_playing()) << "the key did not end the demo";
                    expect_same_game(before);
                    draws_before = rand_draws;
                }
                // Held on, it starts, quits or opens nothing.
                EXPECT_TRUE(on_title());
                EXPECT_FALSE(score_panel_shows());
                if (passes == 12) {
                    keys[key] = 0;
                    stage = play_on;
                }
                break;
            case play_on:
                keys[SDLK_RETURN] = 1;
                stage = level_two;
                break;
            case level_two:
                keys[SDLK_RETURN] = 0;
                if (kind != PassKind::level_frame) break;
                // The player's level 2, on the player's dice, not the demo's level 1.
                EXPECT_EQ(4, fish_count);
                EXPECT_EQ(6, next_level_fish);
                EXPECT_EQ(2, fish_eaten);
                EXPECT_GT(rand_draws, draws_before);
                request_close();
                stage = done;
                break;
            case done:
                break;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(done, stage);
    EXPECT_EQ(0, audio_muted()) << "'m' ending the demo muted the game too";
}

INSTANTIATE_TEST_SUITE_P(Keys, DemoKey,
                         ::testing::Values(SDLK_RETURN, SDLK_q, SDLK_ESCAPE, SDLK_h, SDLK_SPACE),
                         [](const ::testing::TestParamInfo<SDLKey> &info) {
                             return std::string(SDL_GetKeyName(info.param));
                         });

// m, F11 and Alt+Enter act during the demo as on every screen and let it
// play on: m held mutes once, a tap of it unmutes, Alt alone or an Alt+Enter
// (its RETURN too) ends nothing. SPACE then ends it.
TEST_F(Demo, TheKeysOfEveryScreenLetItPlayOn) {
    bool began = false;
    int step = 0;
    const int status = run([&] {
        Uint8 *keys = held_keys();
        if (!began && demo_playing() == 0) return;
        began = true;
        if (step < 9) {
            ASSERT_EQ(1, demo_playing()) << "the demo ended at step " << step;
        }
        switch (step++) {
            case 0:
                keys[SDLK_m] = 1;
                break;
            case 1:
                EXPECT_EQ(1, audio_muted()) << "m held";
                break;
            case 2:
                EXPECT_EQ(1, audio_muted()) << "m held on mutes once";
                keys[SDLK_m] = 0;
                push_key(SDL_KEYDOWN, SDLK_m);
                push_key(SDL_KEYUP, SDLK_m);
                break;
            case 3:
                EXPECT_EQ(0, audio_muted()) << "a tap of m";
                keys[SDLK_F11] = 1;
                break;
            case 4:
                keys[SDLK_F11] = 0;
                push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
                push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
                push_key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
                push_key(SDL_KEYUP, SDLK_LALT);
                break;
            case 5:
                keys[SDLK_RALT] = 1;
                break;
            case 6:
                keys[SDLK_RETURN] = 1;  // Alt held: the RETURN of an Alt+Enter
                break;
            case 7:
                keys[SDLK_RALT] = keys[SDLK_RETURN] = 0;
                EXPECT_TRUE(demo_mark_shows());
                break;
            case 8:
                keys[SDLK_SPACE] = 1;
                break;
            case 9:
                EXPECT_EQ(0, demo_playing()) << "SPACE should end the demo";
                keys[SDLK_SPACE] = 0;
                request_close();
                break;
            default:
                break;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_GE(step, 10) << "the demo never began or the game ended early";
}

// --- Played to its end, with sound ----------------------------------------------

// The whole program with the mixer open: the recorded game's three levels,
// the effects quiet and the music on meanwhile; then the title, the effects
// back, and the next demo 20 s later.
TEST(DemoWithSound, PlaysItsLevelsWithQuietEffectsAndBeginsAgainTwentySecondsAfter) {
    ASSERT_EQ(0, chdir(BRINEHOP_RUN_DIR));
    release_all_keys();
    use_fake_clock(start_ms);
    use_seeded_rand(11);
    int demos = 0, passes = 0, level_fish = 0, levels = 0;
    bool was_playing = false, quiet = true, music = true;
    Uint32 last_demo_pass = 0, ended_at = 0, again_at = 0;
    use_pass_hook([&] {
        if (++passes > 10000) throw std::runtime_error("the main loop ran away");
        const bool playing = demo_playing() != 0;
        if (playing && !was_playing) {
            demos++;
            if (demos == 2) {
                again_at = fake_now;
                request_close();
            }
        }
        if (!playing && was_playing && demos == 1) {
            ended_at = last_demo_pass;  // the pass that read its last key
            EXPECT_TRUE(on_title());
            EXPECT_EQ(MIX_MAX_VOLUME, Mix_Volume(0, -1)) << "the effects stayed quiet";
            EXPECT_EQ(1, Mix_PlayingMusic());
        }
        was_playing = playing;
        if (!playing || demos != 1) return;
        last_demo_pass = fake_now;
        quiet = quiet && Mix_Volume(0, -1) == 0 && Mix_Volume(2, -1) == 0;
        music = music && Mix_PlayingMusic() == 1;
        if (fish_count > level_fish) levels++;  // each level begins with more fish
        level_fish = fish_count;
    });
    use_tick_guard(20000);
    EXPECT_EQ(0, game_main());
    forget_game_graphics();
    EXPECT_EQ(2, demos);
    EXPECT_EQ(3, levels);
    EXPECT_TRUE(quiet) << "an effect could be heard during the demo";
    EXPECT_TRUE(music) << "the music stopped during the demo";
    EXPECT_GE(again_at - ended_at, 20000u);
    EXPECT_LE(again_at - ended_at, 20080u);
    release_all_keys();
    restore_platform();
    TTF_Quit();
    SDL_Quit();
}

// --- Files that cannot be played ------------------------------------------------

struct Refused {
    const char *name;
    std::function<std::string(const std::string &built)> bytes;  // nullptr: no file
    const char *says;
    int demos;  // how many begin before it is found out
};

void PrintTo(const Refused &c, std::ostream *out) { *out << c.name; }

class DemoRefused : public Demo, public ::testing::WithParamInterface<Refused> {};

TEST_P(DemoRefused, IsSaidOnceAndTheTitlePlaysNone) {
    const Refused p = GetParam();
    const std::string built = read_file(built_demo);
    ASSERT_GT(built.size(), 100u);
    if (p.bytes) {
        const std::string bytes = p.bytes(built);
        demo_file_is(&bytes);
    } else {
        demo_file_is(nullptr);
    }
    int demos = 0;
    bool was_playing = false;
    testing::internal::CaptureStderr();
    const int status = run([&] {
        if (demo_playing() != 0 && !was_playing) demos++;
        was_playing = demo_playing() != 0;
        if (!was_playing) {
            EXPECT_TRUE(on_title());
        }
        if (since_start() >= 50000 + (demos > 0 ? 20000u : 0u)) request_close();
    });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, status);
    EXPECT_EQ(p.demos, demos);
    EXPECT_EQ(0u, said.find("brinehop: ")) << said;
    EXPECT_NE(std::string::npos, said.find(p.says)) << said;
    EXPECT_NE(std::string::npos, said.find("; the title plays no demo\n")) << said;
    EXPECT_EQ(said.size() - 1, said.find('\n')) << "one line expected: " << said;
}

// The seed is the header's last four bytes, after the game's version.
std::string other_seed(const std::string &built) {
    std::string bytes = built;
    bytes[8 + 1 + 1 + std::string(BRINEHOP_VERSION).size()] ^= 1;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DemoRefused,
    ::testing::Values(
        Refused{"missing", nullptr, "data/demo.rep: No such file or directory", 0},
        Refused{"not_a_replay", [](const std::string &) { return std::string("hello\n"); },
                "data/demo.rep: byte 0: not a replay", 0},
        Refused{"cut_in_the_header", [](const std::string &built) { return built.substr(0, 12); },
                "data/demo.rep: cut short at byte 12, inside the header", 0},
        Refused{"another_games_version",
                [](const std::string &built) {
                    std::string bytes = built;
                    bytes.replace(10, std::string(BRINEHOP_VERSION).size(), "0.0.9");
                    return bytes;
                },
                "recorded by Brinehop 0.0.9", 0},
        // A title left with 'q': no level to show.
        Refused{"no_level",
                [](const std::string &built) {
                    const size_t header = 8 + 1 + 1 + std::string(BRINEHOP_VERSION).size() + 4;
                    return built.substr(0, header) + "\x01\x02\x03\x01" + char(SDLK_q) + "\x01" +
                           "\x08";
                },
                "data/demo.rep: no level is started in it", 0},
        // Whole, but not what the game makes of it: found out at the first
        // level's end, and then never played again.
        Refused{"another_seed", other_seed, "data/demo.rep: level 1, pass ", 1}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

// A recording holds the title as the player left it: no demo begins in it.
TEST_F(Demo, NoneBeginsWhileAGameIsRecorded) {
    const std::string path = testing::TempDir() + "brinehop_demo_" + std::to_string(getpid());
    int passes = 0;
    bool played = false;
    use_pass_hook([&] {
        played = played || demo_playing() != 0;
        if (++passes == 1000) request_close();  // 40 s on the title
    });
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    record_onto(file, 5);
    EXPECT_EQ(0, main_loop());
    forget_game_graphics();
    stop_recording();
    unlink(path.c_str());
    EXPECT_FALSE(played);
    EXPECT_GE(passes, 1000);
}
}  // namespace
