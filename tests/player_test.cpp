// A scripted player plays the game from the title screen through the key array:
// it reads the penguin and the fish between frames, steers for the fish it can
// reach soonest, dashes along straight stretches and keeps off the ice. The
// clock is the test's, so thirty seconds of play take a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "audio/audio.h"
#include "base/platform.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "support.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"

namespace {
constexpr double pi = 3.141592653589793;

double heading_towards(double dx, double dy) {  // dy down the screen
    double h = atan2(-dy, dx) * 180.0 / pi;
    return h < 0.0 ? h + 360.0 : h;
}

// a - b brought into (-180, 180].
double turn_between(double a, double b) {
    double d = fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

struct Point {
    double x, y;
};

// Where a fish will be after t frames of 40 ms, held inside the part of the
// sea that the fish keep to.
Point fish_after(const Fish &f, double t) {
    double x = f.x + f.vx * t, y = f.y + f.vy * t;
    x = std::clamp(x, 32.0, 608.0);
    y = std::clamp(y, 240.0, 448.0);
    return {x, y};
}

// True when swimming from (x, y) along heading h for `steps` steps of `step`
// pixels stays clear of the ice.
bool clear_path(int x, int y, double h, double step, int steps) {
    for (int i = 1; i <= steps; i++) {
        const double px = x + cos(h * pi / 180.0) * step * i;
        const double py = y - sin(h * pi / 180.0) * step * i;
        if (circle_hits_ice(static_cast<int>(px), static_cast<int>(py), 42.0f)) return false;
    }
    return true;
}

class Player {
  public:
    // Writes this frame's keys from the world as the last frame left it.
    void steer(Uint8 *keys) {
        for (SDLKey key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE}) keys[key] = 0;
        if (penguin.y <= screen->h / 2 || fish_count == 0) return;  // in the air keys do nothing

        // The fish the penguin can reach soonest, its course led.
        const double speed = penguin.dash_timer > 0 ? 14.0 : 9.0;
        double best_time = 1e9;
        Point aim{0, 0};
        for (int i = 0; i < fish_count; i++) {
            double t = 0.0;
            Point p = fish_after(fish[i], t);
            for (int k = 0; k < 4; k++) {
                t = std::hypot(p.x - penguin.x, p.y - penguin.y) / speed;
                p = fish_after(fish[i], t);
            }
            // Turning costs time too.
            const double turn = std::fabs(
                turn_between(heading_towards(p.x - penguin.x, p.y - penguin.y), penguin.heading));
            t += turn / 15.0 * 0.5;
            if (t < best_time) {
                best_time = t;
                aim = p;
            }
        }
        // Stay under the water line: aim a little below a fish at the surface.
        if (aim.y < 252.0) aim.y = 252.0;
        const double distance = std::hypot(aim.x - penguin.x, aim.y - penguin.y);
        double wanted = heading_towards(aim.x - penguin.x, aim.y - penguin.y);

        // Round the ice: the free heading nearest to the wanted one.
        const double step = penguin.dash_timer > 0 ? 14.0 : 7.0;
        const int look = std::clamp(static_cast<int>(distance / step), 1, 4);
        if (!clear_path(penguin.x, penguin.y, wanted, step, look)) {
            for (int off = 15; off <= 180; off += 15) {
                if (clear_path(penguin.x, penguin.y, wanted + off, step, look)) {
                    wanted += off;
                    break;
                }
                if (clear_path(penguin.x, penguin.y, wanted - off, step, look)) {
                    wanted -= off;
                    break;
                }
            }
        }
        const double turn = turn_between(wanted, penguin.heading);

        // Dash when lined up; a dash keeps going while the arrows steer.
        if (penguin.dash_timer == 0 && std::fabs(turn) < 25.0 && distance > 24.0 &&
            clear_path(penguin.x, penguin.y, penguin.heading, 14.0, 3)) {
            keys[SDLK_SPACE] = 1;
            dashes++;
            return;
        }
        if (turn > 7.5) keys[SDLK_LEFT] = 1;
        if (turn < -7.5) keys[SDLK_RIGHT] = 1;
        // Brake to turn tighter round a fish close by; else speed up.
        if (std::fabs(turn) > 75.0 && distance < 70.0)
            keys[SDLK_DOWN] = 1;
        else
            keys[SDLK_UP] = 1;
    }

    long dashes = 0;
};

struct LevelResult {
    int level;  // 1 .. 10 within the game
    int fish;   // fish the level began with
    LevelOutcome outcome;
    int frames;
    int score;  // the game's score when the level ended
};

class ScriptedPlayer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(0, open_new_game(20240601)) << SDL_GetError(); }
    void TearDown() override { close_new_game(); }

    // Plays from the title screen until the first game ends (or, with
    // games > 1, that many games); answers 'y' to "Continue to next level?".
    std::vector<LevelResult> play_games(int first_level_fish, int games = 1) {
        std::vector<LevelResult> results;
        PassWatch watch;
        Player player;
        Uint8 *keys = held_keys();
        int games_over = 0, frame = 0, level_in_game = 0, fish_at_start = 0;
        int last_score = 0, last_count = 0;
        long passes = 0;
        bool leaving = false;
        use_pass_hook([&] {
            if (++passes > 200000) throw std::runtime_error("the game never ended");
            const PassKind kind = watch.classify();
            if (kind == PassKind::level_frame) {
                if (frame == 0) {
                    level_in_game++;
                    fish_at_start = fish_count;
                }
                frame++;
                keys[SDLK_RETURN] = keys[SDLK_y] = keys[SDLK_n] = 0;
                last_score = fish_eaten;
                last_count = fish_count;
                player.steer(keys);
                return;
            }
            for (SDLKey key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE})
                keys[key] = 0;
            if (kind == PassKind::first_after_level) {
                // The last frame's eating came after the last hook.
                const int score = last_score + (last_count - fish_count);
                results.push_back({level_in_game, fish_at_start, level_outcome, frame, score});
                frame = 0;
                if (level_outcome == next_level) {
                    keys[SDLK_y] = 1;
                } else {
                    games_over++;
                    level_in_game = 0;
                    if (games_over >= games) leaving = true;
                    keys[SDLK_n] = 1;
                }
                return;
            }
            if (!hud_showing()) {  // the title screen
                keys[SDLK_n] = keys[SDLK_y] = 0;
                keys[leaving ? SDLK_q : SDLK_RETURN] = 1;
            }
        });
        use_tick_guard(20000);
        next_level_fish = first_level_fish;
        level_outcome = first_level_fish == 2 ? lost : next_level;
        EXPECT_EQ(0, main_loop());
        forget_game_graphics();
        printf("scripted player: %ld dashes\n", player.dashes);
        return results;
    }

    static void report(const std::vector<LevelResult> &results) {
        static const char *const names[] = {"lost", "won", "quit", "next_level"};
        for (const LevelResult &r : results)
            printf("  level %d (%d fish): %s after %d frames (%.1f s), score %d\n", r.level, r.fish,
                   names[r.outcome], r.frames, r.frames * 0.04, r.score);
    }
};
}  // namespace

TEST_F(ScriptedPlayer, ClearsTheFirstThreeLevelsFromTheTitle) {
    const std::vector<LevelResult> results = play_games(2);
    report(results);
    ASSERT_GE(results.size(), 4u) << "levels 1 to 3 cleared and a fourth begun";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(i + 1, results[i].level);
        EXPECT_EQ(2 * (i + 1), results[i].fish);
        EXPECT_EQ(next_level, results[i].outcome) << "level " << i + 1;
    }
    // The score carries from level to level: 2, 6, 12 after the first three.
    EXPECT_EQ(2, results[0].score);
    EXPECT_EQ(6, results[1].score);
    EXPECT_EQ(12, results[2].score);
    const LevelResult &last = results.back();
    printf("scripted player: reached level %d, final score %d\n", last.level, last.score);
    // On this seed it goes on to win the whole game: 2 + 4 + ... + 20 fish.
    EXPECT_EQ(10, last.level);
    EXPECT_EQ(won, last.outcome);
    EXPECT_EQ(110, last.score);
}

TEST_F(ScriptedPlayer, WinsFromTheTenthLevel) {
    const std::vector<LevelResult> results = play_games(20);
    report(results);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(20, results[0].fish);
    EXPECT_EQ(won, results[0].outcome);
    EXPECT_EQ(20, results[0].score);
}
