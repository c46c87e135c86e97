#pragma once
// SDL2's description of a virtual joystick (SDL 2.24 and later, version 1),
// for the tests that attach one to the SDL2 library under sdl12-compat.
#include <SDL.h>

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
