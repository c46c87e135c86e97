#include "support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "presentation/platform.h"
#include "presentation/video.h"

namespace {
// No window and no sound card: every test runs on SDL's dummy drivers unless
// the environment asks for others.
const bool dummy_drivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

SDL_Surface *test_screen = nullptr;
int scripted_fallback = 1;

Uint32 fake_ticks() { return fake_now; }
void fake_delay(Uint32 ms) { fake_now += ms; }
int scripted_rand() {
    rand_draws++;
    if (scripted_values.empty()) return scripted_fallback;
    int value = scripted_values.front();
    scripted_values.pop_front();
    return value;
}
}  // namespace

Uint32 fake_now = 0;
std::deque<int> scripted_values;
long rand_draws = 0;

SDL_Surface *make_test_screen(int width, int height) {
    free_test_screen();
    test_screen = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
    screen = test_screen;
    return test_screen;
}

void free_test_screen() {
    if (test_screen != nullptr) SDL_FreeSurface(test_screen);
    if (screen == test_screen) screen = nullptr;
    test_screen = nullptr;
}

void use_fake_clock(Uint32 start) {
    fake_now = start;
    clock_hooks = {fake_ticks, fake_delay};
}

void advance_clock(Uint32 ms) { fake_now += ms; }

void use_scripted_rand(std::deque<int> values, int fallback) {
    scripted_values = std::move(values);
    scripted_fallback = fallback;
    rand_draws = 0;
    random_hook = scripted_rand;
}

void restore_platform() {
    clock_hooks = {[] { return SDL_GetTicks(); }, [](Uint32 ms) { SDL_Delay(ms); }};
    random_hook = rand;
}

std::string make_run_copy() {
    char pattern[] = "/tmp/brinehop-run-XXXXXX";
    std::string dir = mkdtemp(pattern);
    namespace fs = std::filesystem;
    fs::copy(std::string(BRINEHOP_RUN_DIR) + "/data", dir + "/data", fs::copy_options::recursive);
    fs::copy_file(std::string(BRINEHOP_RUN_DIR) + "/font.ttf", dir + "/font.ttf");
    return dir;
}

void remove_tree(const std::string &dir) { std::filesystem::remove_all(dir); }

GameRun run_game(const std::string &dir, int timeout_s, const std::string &env) {
    // A game that does not end by itself within the time is killed.
    std::string command = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                          " timeout -s KILL " + std::to_string(timeout_s) + " '" + BRINEHOP_EXE +
                          "' 2>/dev/null";
    GameRun run{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[256];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    int status = pclose(pipe);
    bool timed_out =
        WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137);
    if (WIFEXITED(status) && !timed_out) run.status = WEXITSTATUS(status);
    return run;
}
