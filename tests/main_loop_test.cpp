// The main loop in-process: title screen, levels, prompts and the high-score
// screen, driven through SDL's key array between passes on a clock that the
// test moves. No mixer is open: the music calls do nothing audible, and the
// current track tells whether the music was stopped.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "base/platform.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/penguin.h"

namespace {
class MainLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, open_new_game(7)) << SDL_GetError();
        teal = static_cast<Uint16>(SDL_MapRGB(screen->format, 0, 128, 128));
    }
    void TearDown() override {
        if (audio_muted() != 0) toggle_mute();  // the next case starts unmuted
        close_new_game();
    }

    // Runs the main loop until it returns; script runs at every pass hook.
    int run(const std::function<void(const Moment &)> &script, int pass_limit = 20000) {
        return run_main_loop(
            [&](const Moment &now) {
                moments.push_back(now);
                script(now);
            },
            pass_limit);
    }

    static void press(SDLKey key) { held_keys()[key] = 1; }
    static void release(SDLKey key) { held_keys()[key] = 0; }
    // The next frame finds the level's 30 seconds over. The level's start is
    // moved back: a clock that jumps by seconds is a stall, which pauses.
    static void run_out_of_time() { level_start_ticks = fake_now - 30001; }
    // The high-score panel reaches above the title panel; the title leaves sky there.
    bool score_panel_shows() { return pixel(320, 100) == teal; }

    std::vector<Moment> moments;
    Uint16 teal = 0;
};

bool is_title(const Moment &m) { return m.kind != PassKind::level_frame && !hud_showing(); }
}  // namespace

class TitleQuit : public MainLoop, public ::testing::WithParamInterface<SDLKey> {};

TEST_P(TitleQuit, EndsTheLoopWithStatusZero) {
    int status = run([&](const Moment &m) {
        EXPECT_TRUE(is_title(m));
        EXPECT_EQ(0, current_track);  // the title plays the music
        if (moments.size() == 3) press(GetParam());
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(4u, moments.size());  // the pass that read the key sleeps too
    EXPECT_EQ(0, rand_draws);       // no level was played
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleQuit, ::testing::Values(SDLK_q, SDLK_ESCAPE),
                         [](const ::testing::TestParamInfo<SDLKey> &info) {
                             return std::string(SDL_GetKeyName(info.param));
                         });

TEST_F(MainLoop, ScoreCarriesIntoTheNextLevelAndANewGameAfterALoss) {
    int after_levels = 0;
    int status = run([&](const Moment &m) {
        if (m.kind == PassKind::first_after_level) {
            after_levels++;
            if (after_levels == 1) {
                EXPECT_EQ(next_level, level_outcome);
                EXPECT_EQ(2, fish_eaten);
                EXPECT_EQ(0, current_track);  // the music goes on through the prompt
                EXPECT_TRUE(prompt_shows("Continue to next level? (y/n)"));
                press(SDLK_y);
            } else if (after_levels == 2) {
                EXPECT_EQ(lost, level_outcome);
                EXPECT_EQ(0, fish_eaten);  // reset by the first prompt pass
                EXPECT_EQ(-1, current_track);
                EXPECT_TRUE(prompt_shows("You lost!  Play again? (y/n)"));
                press(SDLK_y);
            } else {
                // 'q' pressed in the level: its own prompt, over the level's last frame.
                EXPECT_EQ(quit, level_outcome);
                EXPECT_TRUE(prompt_shows("You quit! Play again? (y/n)"));
                EXPECT_EQ(0, fish_eaten);
                EXPECT_EQ(-1, current_track);
                request_close();
            }
            return;
        }
        if (m.kind == PassKind::other) {
            if (m.level == 0) press(SDLK_RETURN);
            return;
        }
        release(SDLK_RETURN);
        release(SDLK_y);
        if (m.level == 1) {
            if (m.frame == 1) {
                EXPECT_EQ(2, fish_count);
                EXPECT_EQ(0, fish_eaten);
            }
            feed_one();
        } else if (m.level == 2 && m.frame == 1) {
            EXPECT_EQ(4, fish_count);
            EXPECT_EQ(6, next_level_fish);
            EXPECT_EQ(2, fish_eaten);
            feed_one();
        } else if (m.level == 2 && m.frame == 2) {
            EXPECT_EQ(3, fish_eaten);
            run_out_of_time();
        } else if (m.level == 3 && m.frame == 1) {
            EXPECT_EQ(2, fish_count);  // level 1 again
            EXPECT_EQ(4, next_level_fish);
            EXPECT_EQ(0, fish_eaten);
            press(SDLK_q);
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(3, after_levels);
    EXPECT_EQ(PassKind::first_after_level, moments.back().kind);
}

TEST_F(MainLoop, NoAtTheContinuePromptThenReturnGoesOnWithTheSameGame) {
    bool title_seen_after_level = false;
    int status = run([&](const Moment &m) {
        if (m.level >= 1 && level_outcome == next_level) {
            EXPECT_EQ(0, current_track) << "the music was stopped";
        }
        if (m.kind == PassKind::first_after_level) {
            if (m.level == 1) press(SDLK_n);
            if (m.level == 2) request_close();
            return;
        }
        if (m.kind == PassKind::other) {
            if (m.level == 0) press(SDLK_RETURN);
            if (m.level == 1 && is_title(m)) {
                title_seen_after_level = true;
                EXPECT_EQ(next_level, level_outcome);
                EXPECT_EQ(2, fish_eaten);
                release(SDLK_n);
                press(SDLK_RETURN);
            }
            return;
        }
        release(SDLK_RETURN);
        if (m.level == 1) feed_one();
        if (m.level == 2) {
            EXPECT_EQ(4, fish_count);
            EXPECT_EQ(6, next_level_fish);
            EXPECT_EQ(2, fish_eaten);
            press(SDLK_q);
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_TRUE(title_seen_after_level);
    EXPECT_EQ(2, moments.back().level);
}

// The prompt that follows each way a level can end, over the level's last frame.
struct Ending {
    const char *name;
    int counter;  // next_level_fish as the game begins
    LevelOutcome outcome;
    const char *prompt;
    bool score_kept;
};

class Prompt : public MainLoop, public ::testing::WithParamInterface<Ending> {};

TEST_P(Prompt, MatchesTheOutcomeAndStaysUntilAnswered) {
    const Ending p = GetParam();
    next_level_fish = p.counter;
    level_outcome = p.counter == 2 ? lost : next_level;
    int prompt_passes = 0;
    bool back_at_title = false;
    int status = run([&](const Moment &m) {
        if (m.kind == PassKind::level_frame) {
            release(SDLK_RETURN);
            if (p.outcome == lost && m.frame == 3) run_out_of_time();
            if (p.outcome != lost || m.frame == 1) feed_one();
            return;
        }
        if (m.level == 0) {
            press(SDLK_RETURN);
            return;
        }
        if (back_at_title) {
            press(SDLK_q);
            return;
        }
        if (m.kind == PassKind::other && !hud_showing()) {
            back_at_title = true;
            return;
        }
        // A prompt pass: drawn over the level's last frame, the HUD still showing.
        prompt_passes++;
        EXPECT_EQ(p.outcome, level_outcome);
        EXPECT_TRUE(hud_showing());
        EXPECT_TRUE(prompt_shows(p.prompt));
        EXPECT_EQ(p.score_kept ? 2 : 0, fish_eaten);
        EXPECT_EQ(p.score_kept ? 0 : -1, current_track);
        if (prompt_passes == 4) press(SDLK_n);
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(5, prompt_passes);  // the pass that read 'n' sleeps too
    EXPECT_TRUE(back_at_title);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, Prompt,
    ::testing::Values(Ending{"next_level", 2, next_level, "Continue to next level? (y/n)", true},
                      Ending{"lost", 2, lost, "You lost!  Play again? (y/n)", false},
                      Ending{"won", 20, won, "You won!  Play again? (y/n)", false}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

// Keys held together or held on from one screen into the next.
struct Answer {
    const char *name;
    std::vector<SDLKey> keys;
    bool plays;  // another level follows; else the title screen
};

class PromptAnswer : public MainLoop, public ::testing::WithParamInterface<Answer> {};

TEST_P(PromptAnswer, LeadsToALevelOrTheTitle) {
    const Answer p = GetParam();
    int answered_at = -1;
    std::vector<PassKind> after;
    bool title_after = false;
    int status = run([&](const Moment &m) {
        if (answered_at >= 0 && after.size() < 2) {
            // The pass that read the answer, then what it led to.
            if (after.empty()) {
                for (SDLKey key : p.keys) release(key);
            } else if (m.kind != PassKind::level_frame) {
                title_after = !hud_showing();
            }
            after.push_back(m.kind);
            if (after.size() == 2) request_close();  // leave whatever screen it is
            return;
        }
        if (m.kind == PassKind::first_after_level && answered_at < 0) {
            EXPECT_TRUE(prompt_shows("You lost!  Play again? (y/n)"));
            for (SDLKey key : p.keys) press(key);
            answered_at = static_cast<int>(moments.size());
            return;
        }
        if (m.level == 0) press(SDLK_RETURN);
        if (m.kind == PassKind::level_frame) {
            release(SDLK_RETURN);
            if (m.frame == 1) run_out_of_time();
        }
    });
    EXPECT_EQ(0, status);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(PassKind::other, after[0]);
    if (p.plays) {
        EXPECT_EQ(PassKind::level_frame, after[1]);
    } else {
        EXPECT_TRUE(title_after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptAnswer,
    ::testing::Values(Answer{"y", {SDLK_y}, true}, Answer{"n", {SDLK_n}, false},
                      Answer{"q", {SDLK_q}, false}, Answer{"escape", {SDLK_ESCAPE}, false},
                      Answer{"y_and_n", {SDLK_y, SDLK_n}, false},
                      Answer{"y_and_q", {SDLK_y, SDLK_q}, false},
                      Answer{"y_and_space", {SDLK_y, SDLK_SPACE}, true}),
    [](const ::testing::TestParamInfo<Answer> &info) { return std::string(info.param.name); });

TEST_F(MainLoop, ReturnAndHTogetherStartALevel) {
    int status = run([&](const Moment &m) {
        if (moments.size() == 1) {
            press(SDLK_RETURN);
            press(SDLK_h);
        } else if (moments.size() == 2) {
            // The title pass that read both keys: no high-score panel drawn.
            EXPECT_EQ(PassKind::other, m.kind);
            EXPECT_FALSE(score_panel_shows());
            release_all_keys();
        } else if (moments.size() == 3) {
            EXPECT_EQ(PassKind::level_frame, m.kind);
            request_close();
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(3u, moments.size());
}

TEST_F(MainLoop, EveryPassIsFilledOutToFortyMilliseconds) {
    // Title passes, high-score passes and prompt passes, counted on the fake clock:
    // each quick pass takes exactly 40 ms.
    std::vector<Uint32> stamps, screen_stamps;
    int status = run([&](const Moment &m) {
        stamps.push_back(fake_now);
        const size_t n = moments.size();
        if (n <= 6) screen_stamps.push_back(fake_now);  // title, then high-score passes
        if (n == 3) press(SDLK_h);
        if (n == 6) {
            release(SDLK_h);
            press(SDLK_RETURN);  // leaves the table
        }
        if (n == 8) release(SDLK_RETURN);
        if (n == 9) press(SDLK_RETURN);  // and now plays
        if (m.kind == PassKind::level_frame) {
            release(SDLK_RETURN);
            if (m.frame == 2) run_out_of_time();
        }
        if (m.kind == PassKind::first_after_level) stamps.clear();
        if (stamps.size() == 4 && m.level == 1) press(SDLK_n);
        if (m.level == 1 && is_title(m)) press(SDLK_q);
    });
    EXPECT_EQ(0, status);
    ASSERT_GE(stamps.size(), 5u);
    for (size_t i = 1; i < 4; i++) EXPECT_EQ(40u, stamps[i] - stamps[i - 1]) << "prompt pass " << i;
    ASSERT_EQ(6u, screen_stamps.size());
    // The title pass that reads 'h' sleeps before its reading, and so does the
    // high-score screen's first pass before the next hook: two passes, 80 ms.
    for (size_t i = 1; i < 6; i++)
        EXPECT_EQ(i == 3 ? 80u : 40u, screen_stamps[i] - screen_stamps[i - 1])
            << "title or score pass " << i;
}

// A screen acts only on keys pressed while it shows: a key still held from the
// screen before reads as released until it has been let go.
namespace {
enum class Screen { title, scores, level, prompt };

const char *screen_name(Screen screen) {
    static const char *const names[] = {"title", "scores", "level", "prompt"};
    return names[static_cast<int>(screen)];
}

class ScreenFlowBase : public MainLoop {
  protected:
    Screen screen_now(const Moment &m) {
        if (m.kind == PassKind::level_frame) return Screen::level;
        if (hud_showing()) return Screen::prompt;  // drawn over the level's last frame
        if (score_panel_shows()) return Screen::scores;
        return Screen::title;
    }
    // Presses the keys that lead from the title to `goal`; answers true once
    // it shows, with the keys that led there let go. A prompt is reached by a
    // level that runs out of time.
    bool reach(Screen goal, const Moment &m) {
        const Screen now = screen_now(m);
        if (now == goal) {
            release(SDLK_h);
            release(SDLK_RETURN);
            return true;
        }
        if (now == Screen::title) press(goal == Screen::scores ? SDLK_h : SDLK_RETURN);
        if (now == Screen::level) {
            release(SDLK_RETURN);
            run_out_of_time();
        }
        return false;
    }
};

struct Flow {
    const char *name;
    Screen from;               // where the keys go down
    std::vector<SDLKey> keys;  // held together
    int passes;                // for how many 40 ms passes: 3 is a quick tap
    Screen next;               // where the player is four passes after letting go
    const char *prompt;        // the prompt showing then, if any
    bool ends;                 // the program ends instead, with status 0
    bool mutes = false;        // muted at the end: 'm' was pressed once
};

void PrintTo(const Flow &flow, std::ostream *out) { *out << flow.name; }

class ScreenFlow : public ScreenFlowBase, public ::testing::WithParamInterface<Flow> {};

TEST_P(ScreenFlow, KeysActOnlyOnTheScreenTheyWerePressedOn) {
    const Flow p = GetParam();
    enum { on_the_way, holding, let_go, closing } stage = on_the_way;
    int count = 0, passes_after_close = 0;
    Screen seen = Screen::title;
    const int status = run([&](const Moment &m) {
        switch (stage) {
            case on_the_way:
                if (reach(p.from, m)) {
                    for (SDLKey key : p.keys) press(key);
                    stage = holding;
                }
                break;
            case holding:
                if (++count == p.passes) {
                    for (SDLKey key : p.keys) release(key);
                    stage = let_go;
                    count = 0;
                }
                break;
            case let_go:
                if (++count == 4) {
                    seen = screen_now(m);
                    if (p.prompt != nullptr) {
                        EXPECT_TRUE(prompt_shows(p.prompt));
                    }
                    request_close();
                    stage = closing;
                }
                break;
            case closing:
                passes_after_close++;
                break;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(p.mutes ? 1 : 0, audio_muted());
    if (p.ends) {
        EXPECT_NE(closing, stage) << "the program should have ended on the keys";
        return;
    }
    ASSERT_EQ(closing, stage) << "the program ended on the keys";
    EXPECT_EQ(screen_name(p.next), std::string(screen_name(seen)));
    EXPECT_LE(passes_after_close, 1) << "the close request took more than a pass";
}

const char *const quit_prompt = "You quit! Play again? (y/n)";
const char *const lost_prompt = "You lost!  Play again? (y/n)";

INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenFlow,
    ::testing::Values(
        // A tap or a long hold of 'q' or ESC in a level: the quit prompt waits.
        Flow{"level_q_tap", Screen::level, {SDLK_q}, 3, Screen::prompt, quit_prompt, false},
        Flow{"level_escape_tap",
             Screen::level,
             {SDLK_ESCAPE},
             3,
             Screen::prompt,
             quit_prompt,
             false},
        Flow{"level_q_held_a_second",
             Screen::level,
             {SDLK_q},
             25,
             Screen::prompt,
             quit_prompt,
             false},
        // The keys that leave the high-score screen do nothing more.
        Flow{"scores_q_tap", Screen::scores, {SDLK_q}, 3, Screen::title, nullptr, false},
        Flow{"scores_escape_tap", Screen::scores, {SDLK_ESCAPE}, 3, Screen::title, nullptr, false},
        Flow{"scores_return_tap", Screen::scores, {SDLK_RETURN}, 3, Screen::title, nullptr, false},
        Flow{"scores_return_held_a_second",
             Screen::scores,
             {SDLK_RETURN},
             25,
             Screen::title,
             nullptr,
             false},
        // The prompt's keys go back to the title and no further.
        Flow{"prompt_q_tap", Screen::prompt, {SDLK_q}, 3, Screen::title, nullptr, false},
        Flow{"prompt_escape_tap", Screen::prompt, {SDLK_ESCAPE}, 3, Screen::title, nullptr, false},
        Flow{"prompt_n", Screen::prompt, {SDLK_n}, 3, Screen::title, nullptr, false},
        Flow{"prompt_y", Screen::prompt, {SDLK_y}, 3, Screen::level, nullptr, false},
        Flow{"prompt_y_and_n", Screen::prompt, {SDLK_y, SDLK_n}, 3, Screen::title, nullptr, false},
        Flow{"prompt_q_and_y", Screen::prompt, {SDLK_q, SDLK_y}, 3, Screen::title, nullptr, false},
        // The title: RETURN wins over 'h'; 'y' held with 'q' keeps the game going.
        Flow{"title_h", Screen::title, {SDLK_h}, 3, Screen::scores, nullptr, false},
        Flow{"title_return_and_h",
             Screen::title,
             {SDLK_RETURN, SDLK_h},
             3,
             Screen::level,
             nullptr,
             false},
        Flow{"title_q_and_y", Screen::title, {SDLK_q, SDLK_y}, 3, Screen::title, nullptr, false},
        // Alt+Enter switches full screen and is no RETURN; F11 changes no screen.
        Flow{"title_alt_return",
             Screen::title,
             {SDLK_LALT, SDLK_RETURN},
             3,
             Screen::title,
             nullptr,
             false},
        Flow{"title_right_alt_return_held_a_second",
             Screen::title,
             {SDLK_RALT, SDLK_RETURN},
             25,
             Screen::title,
             nullptr,
             false},
        Flow{"scores_alt_return",
             Screen::scores,
             {SDLK_LALT, SDLK_RETURN},
             3,
             Screen::scores,
             nullptr,
             false},
        Flow{"title_f11", Screen::title, {SDLK_F11}, 3, Screen::title, nullptr, false},
        Flow{"level_f11", Screen::level, {SDLK_F11}, 3, Screen::level, nullptr, false},
        Flow{"prompt_f11", Screen::prompt, {SDLK_F11}, 3, Screen::prompt, lost_prompt, false},
        // 'm' mutes once a press on every screen and changes no screen.
        Flow{"title_m", Screen::title, {SDLK_m}, 3, Screen::title, nullptr, false, true},
        Flow{"title_m_held_a_second",
             Screen::title,
             {SDLK_m},
             24,
             Screen::title,
             nullptr,
             false,
             true},
        Flow{"scores_m", Screen::scores, {SDLK_m}, 3, Screen::scores, nullptr, false, true},
        Flow{"level_m_held_a_second",
             Screen::level,
             {SDLK_m},
             24,
             Screen::level,
             nullptr,
             false,
             true},
        Flow{"prompt_m", Screen::prompt, {SDLK_m}, 3, Screen::prompt, lost_prompt, false, true},
        Flow{"title_q", Screen::title, {SDLK_q}, 3, Screen::title, nullptr, true},
        Flow{"title_escape", Screen::title, {SDLK_ESCAPE}, 3, Screen::title, nullptr, true}),
    [](const ::testing::TestParamInfo<Flow> &info) { return std::string(info.param.name); });

// The window's close button ends the program from any screen within a pass.
class CloseRequest : public ScreenFlowBase, public ::testing::WithParamInterface<Screen> {};

TEST_P(CloseRequest, EndsTheProgramWithinAPass) {
    bool requested = false;
    int passes_after = 0;
    const int status = run([&](const Moment &m) {
        if (requested) {
            passes_after++;
        } else if (reach(GetParam(), m)) {
            request_close();
            requested = true;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_TRUE(requested);
    EXPECT_LE(passes_after, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, CloseRequest,
                         ::testing::Values(Screen::title, Screen::scores, Screen::level,
                                           Screen::prompt),
                         [](const ::testing::TestParamInfo<Screen> &info) {
                             return std::string(screen_name(info.param));
                         });

TEST_F(ScreenFlowBase, TheTitleIsDrawnWholeWhenTheScoresReturn) {
    // Points where the score panel reaches outside the title panel.
    const int points[][2] = {{170, 100}, {470, 100}, {170, 380}, {470, 380}, {320, 150}};
    std::vector<Uint16> title_pixels;
    int stage = 0;
    const int status = run([&](const Moment &) {
        if (stage == 0) {
            for (const auto &p : points) title_pixels.push_back(pixel(p[0], p[1]));
            press(SDLK_h);
            stage = 1;
        } else if (stage == 1 && score_panel_shows()) {
            for (const auto &p : points) EXPECT_EQ(teal, pixel(p[0], p[1]));
            release(SDLK_h);
            press(SDLK_ESCAPE);
            stage = 2;
        } else if (stage == 2) {
            for (size_t i = 0; i < title_pixels.size(); i++)
                EXPECT_EQ(title_pixels[i], pixel(points[i][0], points[i][1])) << "point " << i;
            request_close();
            stage = 3;
        }
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ(3, stage);
}

}  // namespace

// The whole program on the dummy drivers with the mixer open: start-up loads
// the sounds, the music plays on the title, carries on through "Continue" and
// back to the title, stops for a lost game's prompt and starts again after it.
TEST(MainLoopWithSound, MusicAcrossTheScreensAndTheEffectsOfAFrame) {
    ASSERT_EQ(0, chdir(BRINEHOP_RUN_DIR));
    release_all_keys();
    use_fake_clock(100000);
    use_seeded_rand(11);
    PassWatch watch;
    int level = 0, frame = 0, after_levels = 0, titles = 0;
    bool gulp_heard = false, burp_heard = false, splash_heard = false, splash_in_time = false;
    int last_y = 0;
    // Let the mixer's thread finish a fade-in: the game's clock stands still meanwhile.
    const auto wait_for_fade = [] {
        for (int waited = 0; waited < 5000 && Mix_FadingMusic() != MIX_NO_FADING; waited += 20)
            SDL_Delay(20);
    };
    Uint8 *keys = held_keys();
    int passes = 0;
    use_pass_hook([&] {
        if (++passes > 5000) throw std::runtime_error("the main loop ran away");
        const PassKind kind = watch.classify();
        if (kind == PassKind::level_frame) {
            if (frame++ == 0) level++;
            keys[SDLK_RETURN] = 0;
            if (level == 1) {
                if (frame == 1) {
                    wait_for_fade();
                    EXPECT_EQ(1, Mix_PlayingMusic());
                }
                if (fish_count == 1) gulp_heard = Mix_Playing(gulp) == 1;
                if (fish_count > 0) {
                    fish[fish_count - 1].x = penguin.x;
                    fish[fish_count - 1].y = penguin.y;
                }
            } else {
                EXPECT_EQ(MIX_NO_FADING, Mix_FadingMusic()) << "the music was started again";
                // The fall from the start breaks the water line once; keep the fish away.
                for (int i = 0; i < fish_count; i++) fish[i].y = 440, fish[i].x = 600;
                const bool crossed = last_y <= 240 && penguin.y > 240;
                if (Mix_Playing(splash) == 1 && !splash_heard) {
                    splash_heard = true;
                    splash_in_time = crossed;
                }
                last_y = penguin.y;
                if (frame == 20) level_start_ticks = fake_now - 30001;
            }
            return;
        }
        if (kind == PassKind::first_after_level) {
            after_levels++;
            if (after_levels == 1) {
                burp_heard = Mix_Playing(burp) == 1;
                EXPECT_EQ(1, Mix_PlayingMusic()) << "music through the Continue prompt";
                EXPECT_EQ(MIX_NO_FADING, Mix_FadingMusic());
            } else {
                EXPECT_EQ(0, Mix_PlayingMusic()) << "a lost game's prompt is silent";
            }
            keys[SDLK_n] = 1;
            frame = 0;
            return;
        }
        if (!hud_showing()) {  // a title pass
            keys[SDLK_n] = 0;
            titles++;
            EXPECT_EQ(1, Mix_PlayingMusic());
            if (after_levels == 1) {
                EXPECT_EQ(MIX_NO_FADING, Mix_FadingMusic()) << "not started again after 'n'";
            }
            if (after_levels == 2) {
                EXPECT_EQ(MIX_FADING_IN, Mix_FadingMusic()) << "started again on the title";
                keys[SDLK_q] = 1;
            } else {
                keys[SDLK_RETURN] = 1;
            }
        }
    });
    use_tick_guard(20000);
    EXPECT_EQ(0, game_main());
    forget_game_graphics();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(0, Mix_QuerySpec(&frequency, &format, &channels)) << "the mixer was left open";
    EXPECT_EQ(2, level);
    EXPECT_TRUE(gulp_heard);
    EXPECT_TRUE(burp_heard);
    EXPECT_TRUE(splash_heard);
    EXPECT_TRUE(splash_in_time) << "the splash sounded in the frame that broke the water line";
    release_all_keys();
    restore_platform();
    TTF_Quit();
    SDL_Quit();
}
