#include "shell/demo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "audio/audio.h"
#include "base/data_path.h"
#include "base/own_rand.h"
#include "base/platform.h"
#include "effects/particles.h"
#include "platform/replay_file.h"
#include "presentation/text.h"
#include "shell/pad.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "world/fish.h"
#include "world/ice.h"
#include "world/penguin.h"
#include "world/seabirds.h"

namespace {
Uint32 quiet_since = 0;  // when the title began, or last saw a key or button held
bool refused = false;    // the demo file cannot be played: none plays from now on
bool playing = false;
bool closed = false;  // the window's close button ended the demo

// What the recorded game overwrites of the player's: put back as it was.
struct PlayerGame {
    Penguin penguin;
    Fish fish[fish_capacity];
    int32_t fish_count;
    int32_t fish_eaten;
    IceCell ice_cells[ice_cell_count];
    Particle particles[particle_capacity];
    int32_t particle_count;
    Seabird seabirds[seabird_capacity];
    int32_t seabird_count;
    LevelOutcome level_outcome;
    int32_t next_level_fish;
    uint32_t level_start_ticks;
};
PlayerGame player_game;

void keep_player_game() {
    PlayerGame &g = player_game;
    g.penguin = penguin;
    memcpy(g.fish, fish, sizeof fish);
    g.fish_count = fish_count;
    g.fish_eaten = fish_eaten;
    memcpy(g.ice_cells, ice_cells, sizeof ice_cells);
    memcpy(g.particles, particles, sizeof particles);
    g.particle_count = particle_count;
    memcpy(g.seabirds, seabirds, sizeof seabirds);
    g.seabird_count = seabird_count;
    g.level_outcome = level_outcome;
    g.next_level_fish = next_level_fish;
    g.level_start_ticks = level_start_ticks;
}

void put_back_player_game() {
    const PlayerGame &g = player_game;
    penguin = g.penguin;
    memcpy(fish, g.fish, sizeof fish);
    fish_count = g.fish_count;
    fish_eaten = g.fish_eaten;
    memcpy(ice_cells, g.ice_cells, sizeof ice_cells);
    memcpy(particles, g.particles, sizeof particles);
    particle_count = g.particle_count;
    memcpy(seabirds, g.seabirds, sizeof seabirds);
    seabird_count = g.seabird_count;
    level_outcome = g.level_outcome;
    next_level_fish = g.next_level_fish;
    level_start_ticks = g.level_start_ticks;
}

// The recorded game began as a game does when the program starts.
void start_fresh_game() {
    level_outcome = lost;
    fish_eaten = 0;
    next_level_fish = 2;
    particle_count = 0;
    seabird_count = 0;
}

void refuse(const char *why) {
    if (!refused)
        fprintf(stderr, "%s%s; the title plays no demo\n",
                strncmp(why, "brinehop: ", 10) == 0 ? "" : "brinehop: ", why);
    refused = true;
}

// Lock keys read as held while their light is on: no key the player holds.
bool lock_key(int key) {
    return key == SDLK_NUMLOCK || key == SDLK_CAPSLOCK || key == SDLK_SCROLLOCK;
}

bool key_or_button_held(const Uint8 *keys) {
    int count = 0;
    const Uint8 *held = SDL_GetKeyState(&count);
    if (count > SDLK_LAST) count = SDLK_LAST;
    for (int k = 0; k < SDLK_LAST; k++)
        if (!lock_key(k) && ((k < count && held[k] != 0) || (keys != nullptr && keys[k] != 0)))
            return true;
    return pad_open() != 0 && read_pad().held != 0;
}

// The keys that act on every screen, the demo's too, without ending it: m,
// F11, and Alt with the RETURN of an Alt+Enter (hidden from `keys` already).
bool any_screen_key(int key) {
    return key == SDLK_m || key == SDLK_F11 || key == SDLK_LALT || key == SDLK_RALT;
}

// At each reading of the recorded game: a key that went down or is held, a
// pad button held, or the window's close button ends the demo; m, F11 and
// Alt+Enter do what they do on any screen and let it play on. A lock key
// held reads as its light, so only its press counts.
void watch_player() {
    Uint8 keys[SDLK_LAST];
    int close = 0;
    read_viewer_keys(keys, &close);
    if (close != 0) closed = true;
    bool pressed = false;
    for (int k = 0; k < SDLK_LAST; k++) {
        if (any_screen_key(k)) continue;
        if (lock_key(k) ? key_went_down(static_cast<SDLKey>(k)) != 0 : keys[k] != 0) pressed = true;
    }
    if (closed || pressed || (pad_open() != 0 && read_pad().held != 0)) throw ReplayStop{0, ""};
}

void end_demo(ReplayBytes *bytes) {
    playback_watch = nullptr;
    playing = false;
    quiet_effects(0);
    stop_playback();
    replay_free(bytes);
    put_back_player_game();
    close_requested = closed ? 1 : 0;
    focus_lost = 0;
    // The player's game draws from the game's dice again, seeded afresh.
    seed_own_rand(static_cast<uint32_t>(time(nullptr)));
    hold_over_keys();
}
}  // namespace

void title_begins(Uint32 now) { quiet_since = now; }

bool demo_due(const Uint8 *keys, Uint32 now) {
    if (refused || replay_mode != ReplayMode::off) return false;
    if (key_or_button_held(keys)) quiet_since = now;
    return now - quiet_since >= demo_wait_ms;
}

void play_demo() {
    char path[1024], error[400];
    snprintf(path, sizeof path, "%s", data_path(demo_file));
    ReplayBytes bytes;
    if (replay_load(path, &bytes, error, sizeof error) != 0) {
        refuse(error);
        return;
    }
    const ClockHooks player_clock = clock_hooks;
    if (start_playback(bytes.data, bytes.size, path, error, sizeof error) != 0) {
        refuse(error);
        replay_free(&bytes);
        return;
    }
    keep_player_game();
    closed = false;
    playing = true;
    playback_watch = watch_player;
    quiet_effects(1);
    // The recorded game's dice, at the recording's own pace, from its first level.
    game_seed();
    clock_hooks.delay = player_clock.delay;
    start_fresh_game();
    try {
        if (skip_playback_past(SDLK_RETURN) == 0) {
            play_screens(true);
        } else {
            char line[1100];
            snprintf(line, sizeof line, "%s: no level is started in it", path);
            refuse(line);
        }
    } catch (const ReplayStop &stop) {
        // Status 0: the player's key. Otherwise the game made something else of it.
        if (stop.status != 0) refuse(stop.line.c_str());
    } catch (...) {
        end_demo(&bytes);
        throw;
    }
    end_demo(&bytes);
}

int demo_playing() { return playing ? 1 : 0; }

void draw_demo_mark() {
    if (playing) {
        draw_quiet_line("Demo", 36, 6);
    } else if (replay_shown()) {
        draw_quiet_line("Replay", 40, 6);
    }
}
