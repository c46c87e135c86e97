// Records the demo that the title screen plays when it is left alone
// (src/shell/demo.h): the game itself, started as `brinehop --record FILE`
// starts it, on SDL's dummy drivers and a clock that moves 40 ms a pass,
// played by a script. The script takes the title with RETURN, steers the
// penguin after the fish of the first three levels, looking at where the
// penguin and the fish are, answers 'y' to the first two "Continue" prompts
// and 'n' to the third, and quits from the title: a recording that
// `brinehop --verify` plays back to the same level ends.
//
//   make_demo FILE [--levels N]   (run in the run-time folder: data/ and font.ttf)
//
// With --levels N the script plays the first N levels (1 to 10) rather than
// three, in the same way: bench/replay_speed.sh records a whole game of ten.
//
// The fish lie where the seed puts them. Each seed of a fixed list is tried in
// a process of its own until the script wins all three levels with one, so
// the same build always writes the same file. It is written beside FILE first
// and renamed onto it once whole.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "base/game_math.h"
#include "driving.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"

namespace {
constexpr int most_levels = 10;
int demo_levels = 3;
constexpr int prompt_passes = 30;   // a "Continue" prompt stands this long before the answer
constexpr int level_passes = 760;   // past 30 s of 40 ms frames the level is lost
constexpr int game_passes = 20000;  // a script that has lost its way
constexpr unsigned first_seed = 20261216;
constexpr int seeds_tried = 40;

constexpr double pi_7 = 3.141592;  // as the game turns degrees into radians
constexpr int water_line = 240;

enum Phase { on_title, in_level, at_prompt, leaving };
struct Script {
    Phase phase = on_title;
    int level = 0;   // levels begun
    int passes = 0;  // in the phase
    int all = 0;     // passes of the whole game
    int level_ms[most_levels] = {};
    int cleared = 0;  // levels left with no fish
};
Script script;

double wrapped(double degrees) {
    while (degrees > 180.0) degrees -= 360.0;
    while (degrees <= -180.0) degrees += 360.0;
    return degrees;
}

double heading_to(double dx, double dy) { return game_atan2(-dy, dx) * 180.0 / pi_7; }

// The nearest block of ice to the straight way from the penguin to (x, y)
// that the penguin could not pass, or -1.
int ice_in_the_way(double x, double y) {
    const double px = penguin.x, py = penguin.y;
    const double dx = x - px, dy = y - py, length2 = dx * dx + dy * dy;
    int nearest = -1;
    double nearest_along = 0.0;
    for (int i = 0; i < ice_cell_count; i++) {
        const IceCell &cell = ice_cells[i];
        if (cell.placed_at == 0) continue;
        double along = length2 > 0.0 ? ((cell.x - px) * dx + (cell.y - py) * dy) / length2 : 0.0;
        if (along <= 0.0 || along >= 1.0) continue;
        const double cx = px + along * dx - cell.x, cy = py + along * dy - cell.y;
        if (cx * cx + cy * cy >= 46.0 * 46.0) continue;
        if (nearest < 0 || along < nearest_along) nearest = i, nearest_along = along;
    }
    return nearest;
}

// Where to swim for fish `f`: where it will be by the time the penguin gets
// there, kept under the water line.
void aim_point(const Fish &f, double *x, double *y) {
    const double dx = f.x - penguin.x, dy = f.y - penguin.y;
    const double frames = std::min(12.0, sqrt(dx * dx + dy * dy) / std::max(penguin.speed, 5.0));
    *x = f.x + f.vx * frames;
    *y = std::max(f.y + f.vy * frames, water_line + 24.0);
}

// Round a block in the way: a point beside it, on the side nearer the way.
void round_ice(int cell, double *x, double *y) {
    const IceCell &c = ice_cells[cell];
    const double dx = *x - penguin.x, dy = *y - penguin.y;
    const double length = std::max(1.0, sqrt(dx * dx + dy * dy));
    double nx = -dy / length, ny = dx / length;  // across the way
    if ((c.x - penguin.x) * nx + (c.y - penguin.y) * ny > 0) nx = -nx, ny = -ny;
    *x = c.x + nx * 80.0;
    *y = std::max(c.y + ny * 80.0, water_line + 24.0);
}

void steer(Uint8 *keys) {
    for (SDLKey key : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE}) keys[key] = 0;
    if (penguin.y <= water_line || fish_count == 0) return;  // in the air the keys do nothing

    // The fish that costs least to reach: its distance, and the turn to it.
    int best = 0;
    double best_cost = 0.0;
    for (int i = 0; i < fish_count; i++) {
        double x, y;
        aim_point(fish[i], &x, &y);
        const double dx = x - penguin.x, dy = y - penguin.y;
        const double turn = fabs(wrapped(heading_to(dx, dy) - penguin.heading));
        const double cost = sqrt(dx * dx + dy * dy) + 0.6 * turn;
        if (i == 0 || cost < best_cost) best = i, best_cost = cost;
    }
    double x, y;
    aim_point(fish[best], &x, &y);
    const int block = ice_in_the_way(x, y);
    if (block >= 0) round_ice(block, &x, &y);

    const double dx = x - penguin.x, dy = y - penguin.y;
    const double distance = sqrt(dx * dx + dy * dy);
    const double turn = wrapped(heading_to(dx, dy) - penguin.heading);
    if (turn > 7.5) keys[SDLK_LEFT] = 1;
    if (turn < -7.5) keys[SDLK_RIGHT] = 1;
    if (fabs(turn) > 60.0 && distance < 110.0) {
        keys[SDLK_DOWN] = 1;  // slow down to turn tighter
    } else {
        keys[SDLK_UP] = 1;
    }
    if (block < 0 && fabs(turn) < 12.0 && distance < 150.0 && penguin.dash_timer == 0)
        keys[SDLK_SPACE] = 1;
}

// At the end of every pass that slept: keys for the game's next reading.
void play_pass() {
    Uint8 *keys = held_keys();
    if (++script.all > game_passes) throw std::runtime_error("the script lost its way");
    script.passes++;
    switch (script.phase) {
        case on_title:
            if (fish_count == 0) {
                keys[SDLK_RETURN] = 1;
                return;
            }
            keys[SDLK_RETURN] = 0;
            script.phase = in_level;
            script.level = 1;
            script.passes = 1;
            [[fallthrough]];
        case in_level:
            if (fish_count > 0) {
                if (script.passes > level_passes)
                    throw std::runtime_error("level " + std::to_string(script.level) +
                                             " ran out of time");
                steer(keys);
                return;
            }
            steer(keys);  // lets go of the keys
            script.level_ms[script.level - 1] = script.passes * 40;
            script.cleared++;
            script.phase = at_prompt;
            script.passes = 1;
            [[fallthrough]];
        case at_prompt:
            if (fish_count > 0) {  // the next level has begun
                keys[SDLK_y] = 0;
                script.level++;
                script.phase = in_level;
                script.passes = 1;
                steer(keys);
                return;
            }
            if (script.passes == prompt_passes)
                keys[script.level < demo_levels ? SDLK_y : SDLK_n] = 1;
            if (script.passes > prompt_passes && script.level == demo_levels) {
                keys[SDLK_n] = 0;  // read: the title comes next
                script.phase = leaving;
                script.passes = 0;
            }
            return;
        case leaving:
            keys[SDLK_q] = 1;
            return;
    }
}

bool won_every_level() {
    // The last level of all ends won rather than for the next. (A won game's
    // fish eaten are back to 0 by the time the script looks.)
    const LevelOutcome last = demo_levels == most_levels ? won : next_level;
    return script.phase == leaving && script.level == demo_levels && level_outcome == last &&
           script.cleared == demo_levels;
}

// One game recorded onto `path` with `seed`, in this process: 0 when the
// script won every level.
int record_game(const char *path, unsigned seed) {
    use_fake_clock(100000);
    use_pass_hook(play_pass);
    FILE *file = fopen(path, "wb");
    if (file == nullptr) {
        perror(path);
        return 2;
    }
    record_onto(file, seed);
    int status = 1;
    try {
        status = game_main();
    } catch (const std::exception &e) {
        printf("make_demo: seed %u: %s\n", seed, e.what());
        return 1;
    }
    stop_recording();
    if (status != 0 || !won_every_level()) {
        printf("make_demo: seed %u: the game ended with status %d after %d levels\n", seed, status,
               script.level);
        return 1;
    }
    printf("make_demo: seed %u: levels won in", seed);
    for (int i = 0; i < demo_levels; i++) printf(" %.1f s", script.level_ms[i] / 1000.0);
    printf(", %d passes in all\n", script.all);
    return 0;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[2], "--levels") == 0) demo_levels = atoi(argv[3]);
    if ((argc != 2 && argc != 4) || demo_levels < 1 || demo_levels > most_levels) {
        fprintf(stderr, "usage: make_demo FILE [--levels 1-10]   (in the run-time folder)\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string part = std::string(argv[1]) + ".part";
    for (int i = 0; i < seeds_tried; i++) {
        const unsigned seed = first_seed + static_cast<unsigned>(i);
        fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            perror("make_demo: fork");
            return 1;
        }
        if (child == 0) {
            const int status = record_game(part.c_str(), seed);
            fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) {
            perror("make_demo: waitpid");
            return 1;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return 1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            if (rename(part.c_str(), argv[1]) != 0) {
                perror(argv[1]);
                return 1;
            }
            return 0;
        }
    }
    remove(part.c_str());
    fprintf(stderr, "make_demo: the script won the first %d levels with none of %d seeds\n",
            demo_levels, seeds_tried);
    return 1;
}
