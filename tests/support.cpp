/*
 * Drives the game's own code from inside the test program: it replaces the random source, fills
 * SDL's event queue, sets up a screen and reads pixels back. A main-loop test calls open_new_game,
 * run_main_loop and close_new_game in that order; at each pass hook PassWatch classifies the pass
 * and the test's script then runs. That classification rests on rand_draws, which both random
 * hooks raise, so one of them has to be installed. The helpers work directly on the game's
 * globals, such as screen, font, penguin and fish, so what one sets stays until something else
 * changes it.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "audio/audio.h"
#include "base/platform.h"
#include "platform/game_folder.h"
#include "platform/posix_calls.h"
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/penguin.h"

namespace {
// No window and no sound card: every test runs on SDL's dummy drivers unless
// the environment asks for others.
const bool dummy_drivers = [] {
    // Done in a namespace-scope initializer, ahead of the tests, because SDL reads the driver
    // names when SDL_Init starts a subsystem.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The game's files are looked for in the working folder, on every system.
    use_game_folder("");
    return true;
}();

// Kept apart from `screen` so that free_test_screen can tell a surface made here from that of a
// video mode, which SDL owns.
SDL_Surface *test_screen = nullptr;
int scripted_fallback = 1;

std::minstd_rand seeded_generator;
// The generator's largest value is 2^31 - 2, so the cast to int cannot overflow.
int seeded_rand() {
    rand_draws++;
    return static_cast<int>(seeded_generator());
}

int scripted_rand() {
    rand_draws++;
    // Values {5, 7} with fallback 1 answer 5, 7, 1, 1 and so on; draws of the fallback are counted
    // too.
    if (scripted_values.empty()) return scripted_fallback;
    int value = scripted_values.front();
    scripted_values.pop_front();
    return value;
}
}  // namespace

std::deque<int> scripted_values;
long rand_draws = 0;

// Frees the previous test surface first, so repeated calls do not leak. The surface stays owned
// here: callers release it through free_test_screen, not SDL_FreeSurface.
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

void request_close() {
    SDL_Event request{};
    request.type = SDL_QUIT;
    SDL_PushEvent(&request);
}

// ASSERT_EQ returns from this helper only: if the queue is full the test is marked failed, but the
// caller carries on.
void push_key(Uint8 type, SDLKey key, SDLMod mod) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    ASSERT_EQ(0, SDL_PushEvent(&event));
}

void push_active(Uint8 gain, Uint8 state) {
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    ASSERT_EQ(0, SDL_PushEvent(&event));
}

// The working directory changes for the whole process and is not put back by close_game_graphics.
int open_game_graphics() {
    close_requested = 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    if (TTF_Init() != 0) return 1;
    if (chdir(BRINEHOP_RUN_DIR) != 0) return 1;
    return init_graphics();
}

void close_game_graphics() {
    // `font` doubles as the sign that the graphics are still loaded. After forget_game_graphics it
    // is null, so free_graphics is skipped and nothing is freed twice.
    if (font != nullptr) free_graphics();
    font = nullptr;
    sea_image = sky_image = penguin_image = fish_image = seabird_image = ice_image = title_image =
        nullptr;
    screen = nullptr;
    TTF_Quit();
    SDL_Quit();
}

// Leaves `screen` alone because the video is still open; close_game_graphics has to follow to shut
// SDL down.
void forget_game_graphics() {
    font = nullptr;
    sea_image = sky_image = penguin_image = fish_image = seabird_image = ice_image = title_image =
        nullptr;
}

bool hud_showing() {
    // In 5-6-5 the colour (0, 128, 128) packs to 0x0410, so it is mapped through the screen's
    // format before the comparison.
    const Uint32 teal = SDL_MapRGB(screen->format, 0, 128, 128);
    return pixel_of(screen, screen->w - 2, 2) == teal;
}

// Each call uses up the draws made since the one before, so call it once per pass: a second call
// in the same pass answers `other`. If draws went from 40 to 43 with the HUD up, track 0 on and
// two fish left, the answer is level_frame; with no fish left it is first_after_level.
PassKind PassWatch::classify() {
    const bool drew = rand_draws != draws_seen;
    draws_seen = rand_draws;
    if (!drew) return PassKind::other;
    if (hud_showing() && fish_count > 0 && current_track == 0) return PassKind::level_frame;
    return PassKind::first_after_level;
}

int open_new_game(unsigned seed) {
    if (open_game_graphics() != 0) return 1;
    release_all_keys();
    use_fake_clock(100000);
    // Seeded after the graphics have opened, so the sequence starts at its beginning whatever
    // loading drew.
    use_seeded_rand(seed);
    level_outcome = lost;
    next_level_fish = 2;
    fish_eaten = 0;
    current_track = -1;
    return 0;
}

void close_new_game() {
    release_all_keys();
    restore_platform();
    close_game_graphics();
}

int run_main_loop(const std::function<void(const Moment &)> &script, int pass_limit) {
    PassWatch watch;
    Moment now{PassKind::other, 0, 0};
    int passes = 0;
    use_pass_hook([&] {
        // With pass_limit 3 the script runs at hooks 1 to 3 and the fourth hook throws.
        if (++passes > pass_limit) throw std::runtime_error("the main loop ran away");
        now.kind = watch.classify();
        if (now.kind == PassKind::level_frame) {
            // Frame 0 means the last pass was no level frame, so this one opens a level. The kinds
            // other, level_frame, level_frame, first_after_level, level_frame give level/frame
            // 0/0, 1/1, 1/2, 1/0, 2/1.
            if (now.frame == 0) now.level++;
            now.frame++;
        } else {
            now.frame = 0;
        }
        script(now);
    });
    use_tick_guard(20000);
    const int status = main_loop();
    if (status == 0) forget_game_graphics();  // freed on the way out
    return status;
}

bool prompt_shows(const char *text) { return centred_text_mismatches(text, 320, 240) == 0; }

void feed_one() {
    if (fish_count > 0) {
        fish[fish_count - 1].x = penguin.x;
        fish[fish_count - 1].y = penguin.y;
    }
}

void park_fish() {
    for (int i = 0; i < fish_count; i++) {
        // Two fish land at x = 440 and 480. Only positions are set, so a fish that swims on has to
        // be parked again.
        fish[i].x = 440 + 40 * i;
        fish[i].y = 300;
    }
}

void swim_at(int x, int y, double heading, double speed, int dash_timer) {
    penguin.x = x;
    penguin.y = y;
    penguin.heading = heading;
    penguin.speed = speed;
    penguin.dash_timer = dash_timer;
    penguin.vx = penguin.vy = 0.0;
    penguin.thrust = 0.0;
    penguin.blocked = 0;
}

// The pitch counts bytes, so the row offset is added before the cast to 16-bit pixels: with pitch
// 1280, (3, 2) is read at byte 2566. The point must lie inside the surface.
Uint16 pixel_of(SDL_Surface *surface, int x, int y) {
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) +
                                      y * surface->pitch)[x];
}

Uint16 pixel(int x, int y) { return pixel_of(screen, x, y); }

Options read_words(const std::vector<const char *> &words) {
    std::vector<char *> argv = {const_cast<char *>("brinehop")};
    for (const char *word : words) argv.push_back(const_cast<char *>(word));
    // The closing null mirrors main's argv and is left out of the count: two words give four
    // entries and an argc of 3.
    argv.push_back(nullptr);
    return read_options(static_cast<int>(argv.size()) - 1, argv.data());
}

std::string command_line(const std::vector<const char *> &words) {
    std::string shown = "brinehop";
    for (const char *word : words) shown += std::string(" '") + word + "'";
    return shown;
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
            // Pixels off the screen are skipped, as clipping would drop them, so a text wholly
            // outside answers 0.
            if (sx < 0 || sy < 0 || sx >= screen->w || sy >= screen->h) continue;
            if (pixel_of(line, x, y) != pixel_of(screen, sx, sy)) wrong++;
        }
    SDL_FreeSurface(line);
    return wrong;
}

int centred_text_mismatches(const char *text, int x, int y) {
    int w = 0, h = 0;
    if (font == nullptr || TTF_SizeText(font, text, &w, &h) != 0) return -1;
    return text_mismatches(text, x - w / 2, y - h / 2);
}

std::string make_scratch_folder(const char *kind) {
    namespace fs = std::filesystem;
    static std::random_device seeds;
    std::uniform_int_distribution<unsigned> digits(0, 0xffffff);
    for (;;) {
        char name[64];
        snprintf(name, sizeof name, "brinehop-%s-%06x", kind, digits(seeds));
        const fs::path dir = fs::temp_directory_path() / name;
        // create_directory answers false when the folder was there already.
        if (fs::create_directory(dir)) return dir.generic_string();
    }
}

std::string make_run_copy() {
    std::string dir = make_scratch_folder("run");
    namespace fs = std::filesystem;
    fs::copy(std::string(BRINEHOP_RUN_DIR) + "/data", dir + "/data", fs::copy_options::recursive);
    fs::copy_file(std::string(BRINEHOP_RUN_DIR) + "/font.ttf", dir + "/font.ttf");
    return dir;
}

void remove_tree(const std::string &dir) { std::filesystem::remove_all(dir); }
