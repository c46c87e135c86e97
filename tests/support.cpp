#include "support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include "presentation/video.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/penguin.h"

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

std::minstd_rand seeded_generator;
int seeded_rand() {
    rand_draws++;
    return static_cast<int>(seeded_generator());
}

int scripted_rand() {
    rand_draws++;
    if (scripted_values.empty()) return scripted_fallback;
    int value = scripted_values.front();
    scripted_values.pop_front();
    return value;
}
}  // namespace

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
    return pixel_of(screen, screen->w - 2, 2) == teal;
}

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
        if (++passes > pass_limit) throw std::runtime_error("the main loop ran away");
        now.kind = watch.classify();
        if (now.kind == PassKind::level_frame) {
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

Uint16 pixel_of(SDL_Surface *surface, int x, int y) {
    return reinterpret_cast<Uint16 *>(static_cast<Uint8 *>(surface->pixels) +
                                      y * surface->pitch)[x];
}

Uint16 pixel(int x, int y) { return pixel_of(screen, x, y); }

Options read_words(const std::vector<const char *> &words) {
    std::vector<char *> argv = {const_cast<char *>("brinehop")};
    for (const char *word : words) argv.push_back(const_cast<char *>(word));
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

std::string make_run_copy() {
    char pattern[] = "/tmp/brinehop-run-XXXXXX";
    std::string dir = mkdtemp(pattern);
    namespace fs = std::filesystem;
    fs::copy(std::string(BRINEHOP_RUN_DIR) + "/data", dir + "/data", fs::copy_options::recursive);
    fs::copy_file(std::string(BRINEHOP_RUN_DIR) + "/font.ttf", dir + "/font.ttf");
    return dir;
}

void remove_tree(const std::string &dir) { std::filesystem::remove_all(dir); }

ExeRun run_brinehop(const std::string &words, const std::string &err_path) {
    const std::string command = std::string("cd '") + BRINEHOP_RUN_DIR +
                                "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL "
                                "120 '" +
                                BRINEHOP_EXE + "' " + words + " 2>'" + err_path + "'";
    ExeRun run;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[256];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.out.append(chunk, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(err_path, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(err_path.c_str());
    return run;
}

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

GameRun run_game_measuring_memory(const std::string &dir, int timeout_s, const std::string &env) {
    GameRun run{-1, ""};
    int channel[2];
    if (pipe(channel) != 0) return run;
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        GameRun measured = run_game(dir, timeout_s, env);
        struct rusage usage;
        getrusage(RUSAGE_CHILDREN, &usage);
        const long header[2] = {measured.status, usage.ru_maxrss};
        bool sent = write(channel[1], header, sizeof header) == sizeof header;
        sent = sent && write(channel[1], measured.output.data(), measured.output.size()) ==
                           static_cast<ssize_t>(measured.output.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string reply;
    char chunk[256];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;) reply.append(chunk, got);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return run;
    long header[2];
    if (reply.size() < sizeof header) return run;
    memcpy(header, reply.data(), sizeof header);
    run.status = static_cast<int>(header[0]);
    run.peak_kb = header[1];
    run.output = reply.substr(sizeof header);
    return run;
}

std::string bitmap_only_font() {
    std::string font;
    auto u8 = [](std::string &s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); };
    auto u16 = [&](std::string &s, unsigned v) { u8(s, v >> 8), u8(s, v); };
    auto u32 = [&](std::string &s, unsigned long v) { u16(s, v >> 16), u16(s, v); };
    const unsigned first_char = 0x20, last_char = 0x7E;
    const unsigned glyphs = 1 + (last_char - first_char + 1);  // .notdef first
    const unsigned ppem = 8, width = 4;

    std::string head;
    u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
    u16(head, 0x000B), u16(head, 1024);                           // flags, units per em
    for (int i = 0; i < 4; i++) u32(head, 0);                     // created, modified
    u16(head, 0), u16(head, 0), u16(head, 512), u16(head, 1024);  // bounding box
    u16(head, 0), u16(head, 8), u16(head, 2), u16(head, 0), u16(head, 0);
    std::string hhea;
    u32(hhea, 0x00010000), u16(hhea, 1024), u16(hhea, 0), u16(hhea, 0), u16(hhea, 640);
    for (int i = 0; i < 12; i++) u16(hhea, 0);  // bearings, extents, caret, reserved, format
    u16(hhea, 1);                               // one advance serves every glyph
    std::string hmtx;
    u16(hmtx, 640), u16(hmtx, 0);
    for (unsigned g = 1; g < glyphs; g++) u16(hmtx, 0);
    std::string maxp;
    u32(maxp, 0x00005000), u16(maxp, glyphs);
    std::string os2;  // version 0: an average width of half the height, the rest plain
    u16(os2, 0), u16(os2, 512), u16(os2, 400), u16(os2, 5);
    os2.append(78 - os2.size(), '\0');
    std::string cmap;  // Windows Unicode, format 4: the one run of characters, then the end
    u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
    u16(cmap, 4), u16(cmap, 32), u16(cmap, 0), u16(cmap, 4), u16(cmap, 4), u16(cmap, 1),
        u16(cmap, 0);
    u16(cmap, last_char), u16(cmap, 0xFFFF), u16(cmap, 0);
    u16(cmap, first_char), u16(cmap, 0xFFFF);
    u16(cmap, 1 - first_char), u16(cmap, 1);
    u16(cmap, 0), u16(cmap, 0);
    std::string eblc;  // one strike with one index subtable of format 2: equal glyphs
    u32(eblc, 0x00020000), u32(eblc, 1);
    u32(eblc, 8 + 48), u32(eblc, 8 + 20), u32(eblc, 1), u32(eblc, 0);
    for (int line = 0; line < 2; line++) {  // horizontal and vertical line metrics
        u8(eblc, ppem), u8(eblc, 0), u8(eblc, ppem);
        for (int i = 0; i < 9; i++) u8(eblc, 0);
    }
    u16(eblc, 1), u16(eblc, glyphs - 1), u8(eblc, ppem), u8(eblc, ppem), u8(eblc, 1), u8(eblc, 1);
    u16(eblc, 1), u16(eblc, glyphs - 1), u32(eblc, 8);  // the subtable array's one entry
    u16(eblc, 2), u16(eblc, 5), u32(eblc, 4);           // images of format 5, from EBDT's 4
    u32(eblc, width * ppem / 8);                        // bytes per image
    u8(eblc, ppem), u8(eblc, width), u8(eblc, 0), u8(eblc, ppem), u8(eblc, width + 1);
    u8(eblc, 0), u8(eblc, 0), u8(eblc, ppem);
    std::string ebdt;
    u32(ebdt, 0x00020000);
    const unsigned box[4] = {0xF9, 0x99, 0x99, 0x9F};  // rows 1111, 1001 six times, 1111
    for (unsigned g = 1; g < glyphs; g++)
        for (unsigned bits : box) u8(ebdt, bits);

    struct Table {
        const char *tag;
        const std::string &data;
    };
    const Table tables[] = {{"EBDT", ebdt}, {"EBLC", eblc}, {"OS/2", os2},  {"cmap", cmap},
                            {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}};
    const unsigned count = sizeof tables / sizeof tables[0];
    u32(font, 0x00010000), u16(font, count), u16(font, 128), u16(font, 3);
    u16(font, count * 16 - 128);
    size_t offset = 12 + 16 * count;
    for (const Table &table : tables) {
        font += table.tag;
        u32(font, 0);  // checksum, which the font engine does not look at
        u32(font, offset), u32(font, table.data.size());
        offset += (table.data.size() + 3) & ~size_t(3);
    }
    for (const Table &table : tables) {
        font += table.data;
        font.append((4 - table.data.size() % 4) % 4, '\0');
    }
    return font;
}
