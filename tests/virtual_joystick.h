#pragma once
// SDL2's virtual joysticks (SDL 2.24 and later), for the tests that attach one
// to the SDL2 library under sdl12-compat: the pad test in its own process, and
// the library that scripts/pad_window.sh preloads into the game.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

// SDL2's description of a virtual joystick, version 1.

struct VirtualJoystickDesc {
    Uint16 version;
    Uint16 type;
    Uint16 naxes;
    Uint16 nbuttons;
    Uint16 nhats;
    Uint16 vendor_id;
    Uint16 product_id;
    Uint16 padding;
    Uint32 button_mask;
    Uint32 axis_mask;
    const char *name;
    void *userdata;
    void (*Update)(void *);
    void (*SetPlayerIndex)(void *, int);
    int (*Rumble)(void *, Uint16, Uint16);
    int (*RumbleTriggers)(void *, Uint16, Uint16);
    int (*SetLED)(void *, Uint8, Uint8, Uint8);
    int (*SendEffect)(void *, const void *, int);
};
// SDL2's joystick type of a game controller, and its SDL_INIT_JOYSTICK.
constexpr Uint16 joystick_type_gamecontroller = 1;
constexpr Uint32 sdl2_init_joystick = 0x200;
// A game controller's buttons and axes (SDL 2.26: up to the touchpad's button).
constexpr int controller_buttons = 21;
constexpr int controller_axes = 6;

// A game controller with every button and axis of sdl12-compat's fixed layout.
inline VirtualJoystickDesc game_controller_desc(const char *name) {
    VirtualJoystickDesc desc{};
    desc.version = 1;
    desc.type = joystick_type_gamecontroller;
    desc.naxes = controller_axes;
    desc.nbuttons = controller_buttons;
    desc.name = name;
    return desc;
}

// The SDL2 calls a test makes beside the game, in the library sdl12-compat loaded.
struct Sdl2 {
    int (*init_subsystem)(Uint32);
    void (*quit_subsystem)(Uint32);
    int (*num_joysticks)();
    int (*attach_virtual_ex)(const VirtualJoystickDesc *);
    int (*detach_virtual)(int);
    void *(*joystick_open)(int);
    void (*joystick_close)(void *);
    int (*set_virtual_axis)(void *, int, Sint16);
    int (*set_virtual_button)(void *, int, Uint8);
    int (*set_virtual_hat)(void *, int, Uint8);
};

// Finds them all: empty, or why they cannot be had when the game runs on
// something else than sdl12-compat over SDL 2.24 or later.
inline std::string load_sdl2(Sdl2 &sdl2) {
    // The mixer's own libraries may load SDL2 beside the original SDL 1.2 too.
    if (SDL_Linked_Version()->patch < 50) return "the game runs on the original SDL 1.2";
    void *library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return "SDL2 is not loaded: the game does not run on sdl12-compat";
    struct Entry {
        void **slot;
        const char *name;
    } entries[] = {
        {reinterpret_cast<void **>(&sdl2.init_subsystem), "SDL_InitSubSystem"},
        {reinterpret_cast<void **>(&sdl2.quit_subsystem), "SDL_QuitSubSystem"},
        {reinterpret_cast<void **>(&sdl2.num_joysticks), "SDL_NumJoysticks"},
        {reinterpret_cast<void **>(&sdl2.attach_virtual_ex), "SDL_JoystickAttachVirtualEx"},
        {reinterpret_cast<void **>(&sdl2.detach_virtual), "SDL_JoystickDetachVirtual"},
        {reinterpret_cast<void **>(&sdl2.joystick_open), "SDL_JoystickOpen"},
        {reinterpret_cast<void **>(&sdl2.joystick_close), "SDL_JoystickClose"},
        {reinterpret_cast<void **>(&sdl2.set_virtual_axis), "SDL_JoystickSetVirtualAxis"},
        {reinterpret_cast<void **>(&sdl2.set_virtual_button), "SDL_JoystickSetVirtualButton"},
        {reinterpret_cast<void **>(&sdl2.set_virtual_hat), "SDL_JoystickSetVirtualHat"},
    };
    for (const Entry &entry : entries) {
        *entry.slot = dlsym(library, entry.name);
        if (*entry.slot == nullptr) return std::string("SDL2 has no ") + entry.name;
    }
    return "";
}
