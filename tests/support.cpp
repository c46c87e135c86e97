#include "support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "audio/audio.h"
#include "base/platform.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"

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
std::minstd_rand seeded_generator;
int seeded_rand() {
    rand_draws++;
    return static_cast<int>(seeded_generator());
}

std::function<void()> pass_hook;
void (*delay_under_hook)(Uint32) = nullptr;
long ticks_since_hook = 0, tick_limit = 0;
void hooked_delay(Uint32 ms) {
    delay_under_hook(ms);
    ticks_since_hook = 0;
    if (pass_hook) pass_hook();
}

Uint32 (*ticks_under_guard)() = nullptr;
Uint32 guarded_ticks() {
    if (++ticks_since_hook > tick_limit)
        throw std::runtime_error("the game's clock was read over and over without a pass sleeping");
    return ticks_under_guard();
}

Uint16 screen_pixel(SDL_Surface *surface, int x, int y) {
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) +
                                      y * surface->pitch)[x];
}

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

void use_seeded_rand(unsigned seed) {
    seeded_generator.seed(seed);
    rand_draws = 0;
    random_hook = seeded_rand;
}

void use_pass_hook(std::function<void()> hook) {
    if (clock_hooks.delay != hooked_delay) delay_under_hook = clock_hooks.delay;
    pass_hook = std::move(hook);
    clock_hooks.delay = hooked_delay;
}

void use_tick_guard(long limit) {
    if (clock_hooks.ticks != guarded_ticks) ticks_under_guard = clock_hooks.ticks;
    tick_limit = limit;
    ticks_since_hook = 0;
    clock_hooks.ticks = guarded_ticks;
}

void restore_platform() {
    clock_hooks = {[] { return SDL_GetTicks(); }, [](Uint32 ms) { SDL_Delay(ms); }};
    random_hook = rand;
    pass_hook = nullptr;
}

Uint8 *held_keys() { return SDL_GetKeyState(nullptr); }

void release_all_keys() {
    int count = 0;
    Uint8 *keys = SDL_GetKeyState(&count);
    for (int k = 0; k < count; k++) keys[k] = 0;
}

void request_close() {
    SDL_Event request{};
    request.type = SDL_QUIT;
    SDL_PushEvent(&request);
}

int open_game_graphics() {
    close_requested = 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (TTF_Init() != 0) return 1;
    if (chdir(BRINEHOP_RUN_DIR) != 0) return 1;
    return init_graphics();
}

void close_game_graphics() {
    if (font != nullptr) free_graphics();
    font = nullptr;
    sea_image = sky_image = penguin_image = fish_image = seabird_image = ice_image = title_image =
        nullptr;
    screen = nullptr;
    TTF_Quit();
    SDL_Quit();
}

void forget_game_graphics() {
    font = nullptr;
    sea_image = sky_image = penguin_image = fish_image = seabird_image = ice_image = title_image =
        nullptr;
}

bool hud_showing() {
    const Uint32 teal = SDL_MapRGB(screen->format, 0, 128, 128);
    return screen_pixel(screen, screen->w - 2, 2) == teal;
}

PassKind PassWatch::classify() {
    const bool drew = rand_draws != draws_seen;
    draws_seen = rand_draws;
    if (!drew) return PassKind::other;
    if (hud_showing() && fish_count > 0 && current_track == 0) return PassKind::level_frame;
    return PassKind::first_after_level;
}

int text_mismatches(const char *text, int left, int top) {
    const SDL_Color white = {255, 255, 255, 0}, teal = {0, 128, 128, 0};
    if (font == nullptr || screen == nullptr) return -1;
    SDL_Surface *rendered = TTF_RenderText_Shaded(font, text, white, teal);
    if (rendered == nullptr) return -1;
    SDL_Surface *line = SDL_DisplayFormat(rendered);
    SDL_FreeSurface(rendered);
    if (line == nullptr) return -1;
    int wrong = 0;
    for (int y = 0; y < line->h; y++)
        for (int x = 0; x < line->w; x++) {
            const int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= screen->w || sy >= screen->h) continue;
            if (screen_pixel(line, x, y) != screen_pixel(screen, sx, sy)) wrong++;
        }
    SDL_FreeSurface(line);
    return wrong;
}

int centred_text_mismatches(const char *text, int x, int y) {
    int w = 0, h = 0;
    if (font == nullptr || TTF_SizeText(font, text, &w, &h) != 0) return -1;
    return text_mismatches(text, x - w / 2, y - h / 2);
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
