#include "platform/pad_device.h"

#include <cstdlib>

#include "base/platform.h"
#include "platform/posix_calls.h"
#include "platform/sdl_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
// A function of the SDL2 library that sdl12-compat has loaded, or null.
void *loaded_sdl2_function(const char *name) {
#ifdef _WIN32
    HMODULE sdl2 = GetModuleHandleA("SDL2.dll");
    return sdl2 == nullptr ? nullptr : reinterpret_cast<void *>(GetProcAddress(sdl2, name));
#else
    void *sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    // The handle stays open: the library must outlive every call through it.
    return sdl2 == nullptr ? nullptr : dlsym(sdl2, name);
#endif
}

// On Windows SDL2 loads XInput as its joystick subsystem starts and frees it
// as it stops, which the game has it do every 2 s while it looks for a pad.
// Wine's XInput runs a thread of its own that can outlive the library's
// unloading and then crash the game (seen on the title, every few looks).
// The game keeps the XInput library SDL2 loaded until the process ends.
void keep_xinput_loaded() {
#ifdef _WIN32
    static bool kept = false;
    const char *const names[] = {"XInput1_4.dll", "XInput1_3.dll", "XInput9_1_0.dll"};
    for (const char *name : names)
        if (!kept && GetModuleHandleA(name) != nullptr) kept = LoadLibraryA(name) != nullptr;
#endif
}

constexpr const char *layout_variable = "SDL12COMPAT_USE_GAME_CONTROLLERS";
constexpr Uint32 look_every_ms = 2000;
SDL_Joystick *pad = nullptr;
bool fixed_layout = false;
Uint32 last_look = 0;

// sdl12-compat keeps the joysticks it found at its start, and one pulled out
// stays in its list. The SDL2 library under it counts the devices as they
// come and go: fewer than at the last look means the open one may be gone.
int (*devices_now)() = nullptr;
int devices_at_look = 0;

bool fixed_layout_asked() {
    const char *value = getenv(layout_variable);
    return value != nullptr && atoi(value) != 0;
}

void find_device_count() {
    if (devices_now != nullptr || !on_sdl12_compat()) return;
    devices_now = reinterpret_cast<int (*)()>(loaded_sdl2_function("SDL_NumJoysticks"));
}

void open_first_pad() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    // The game reads the pad's state each pass; its events would only fill the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    keep_xinput_loaded();
    find_device_count();
    devices_at_look = devices_now != nullptr ? devices_now() : 0;
    if (SDL_NumJoysticks() > 0) pad = SDL_JoystickOpen(0);
}

bool pad_gone() { return devices_now != nullptr && devices_now() < devices_at_look; }

// The joysticks SDL 1.2 offers are those found when its joystick subsystem
// started: a controller plugged in later is seen by starting it again.
void look_again() {
    stop_pad();
    open_first_pad();
}

bool down(int button) { return SDL_JoystickGetButton(pad, button) != 0; }
}  // namespace

void choose_pad_layout() {
    if (on_sdl12_compat()) setenv(layout_variable, "1", 0);  // the player's choice stands
}

void start_pad() {
    fixed_layout = on_sdl12_compat() && fixed_layout_asked();
    last_look = clock_hooks.ticks();
    open_first_pad();
}

void stop_pad() {
    if (pad != nullptr) SDL_JoystickClose(pad);
    pad = nullptr;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int pad_open() { return pad != nullptr && !pad_gone() ? 1 : 0; }

int pad_all_buttons() { return fixed_layout && pad_open() != 0 ? 1 : 0; }

PadState read_pad_device(int may_look_again) {
    PadState state{0, 0, 0};
    if (pad != nullptr && pad_gone()) {
        // Pulled out: let go of it, lest one plugged in later bring the count back.
        SDL_JoystickClose(pad);
        pad = nullptr;
    }
    if (may_look_again != 0 && pad_open() == 0) {
        // Read as the keys are worked out: not a reading of play's (no stall
        // watch, not in a recording).
        const Uint32 now = clock_hooks.ticks();
        if (now - last_look >= look_every_ms) {
            last_look = now;
            look_again();
        }
    }
    if (pad_open() == 0) return state;

    SDL_JoystickUpdate();
    state.stick_x = SDL_JoystickGetAxis(pad, 0);
    state.stick_y = SDL_JoystickGetAxis(pad, 1);
    if (fixed_layout) {
        const struct {
            int button;
            unsigned control;
        } buttons[] = {{0, pad_a},   {1, pad_b},     {3, pad_y},     {4, pad_back},  {6, pad_start},
                       {11, pad_up}, {12, pad_down}, {13, pad_left}, {14, pad_right}};
        for (const auto &b : buttons)
            if (down(b.button)) state.held |= b.control;
        return state;
    }
    if (down(0)) state.held |= pad_a;
    if (down(1)) state.held |= pad_b;
    if (SDL_JoystickNumHats(pad) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(pad, 0);
        if (hat & SDL_HAT_UP) state.held |= pad_up;
        if (hat & SDL_HAT_DOWN) state.held |= pad_down;
        if (hat & SDL_HAT_LEFT) state.held |= pad_left;
        if (hat & SDL_HAT_RIGHT) state.held |= pad_right;
    }
    return state;
}
