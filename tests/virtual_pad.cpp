// Preloaded by scripts/pad_window.sh into the game: as the game starts SDL
// 1.2's joystick subsystem, attaches a virtual game controller to the SDL2
// library under sdl12-compat, then moves its buttons and axes as the lines
// appended to the file named by BRINEHOP_PAD_COMMANDS say:
//   button <number> <0 or 1>
//   axis <number> <value>
// It prints one line on standard output: "virtual pad: attached, layout <the
// value of SDL12COMPAT_USE_GAME_CONTROLLERS>" or "virtual pad: unavailable: why".
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "virtual_joystick.h"

namespace {
int (*set_button)(void *, int, Uint8) = nullptr;
int (*set_axis)(void *, int, Sint16) = nullptr;
void *controller = nullptr;
bool attached = false;

void *follow_commands(void *) {
    const char *path = getenv("BRINEHOP_PAD_COMMANDS");
    FILE *commands = path != nullptr ? fopen(path, "r") : nullptr;
    if (commands == nullptr) return nullptr;
    char line[128];
    for (;;) {
        if (fgets(line, sizeof line, commands) == nullptr) {
            clearerr(commands);
            usleep(10000);
            continue;
        }
        char what[16];
        int number = 0, value = 0;
        if (sscanf(line, "%15s %d %d", what, &number, &value) != 3) continue;
        if (strcmp(what, "button") == 0) set_button(controller, number, value != 0 ? 1 : 0);
        if (strcmp(what, "axis") == 0) set_axis(controller, number, static_cast<Sint16>(value));
    }
}

void attach() {
    attached = true;
    void *sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (SDL_Linked_Version()->patch < 50 || sdl2 == nullptr) {
        printf("virtual pad: unavailable: the game does not run on sdl12-compat\n");
        return;
    }
    auto init = reinterpret_cast<int (*)(Uint32)>(dlsym(sdl2, "SDL_InitSubSystem"));
    auto attach_virtual = reinterpret_cast<int (*)(const VirtualJoystickDesc *)>(
        dlsym(sdl2, "SDL_JoystickAttachVirtualEx"));
    auto open = reinterpret_cast<void *(*)(int)>(dlsym(sdl2, "SDL_JoystickOpen"));
    set_button =
        reinterpret_cast<int (*)(void *, int, Uint8)>(dlsym(sdl2, "SDL_JoystickSetVirtualButton"));
    set_axis =
        reinterpret_cast<int (*)(void *, int, Sint16)>(dlsym(sdl2, "SDL_JoystickSetVirtualAxis"));
    if (init == nullptr || attach_virtual == nullptr || open == nullptr || set_button == nullptr ||
        set_axis == nullptr) {
        printf("virtual pad: unavailable: SDL2 has no virtual joysticks (before 2.24)\n");
        return;
    }
    // Held for the whole run, so that the game's looks for a controller (its
    // joystick subsystem stopped and started) leave the virtual one attached.
    if (init(sdl2_init_joystick) != 0) {
        printf("virtual pad: unavailable: SDL2's joysticks do not start\n");
        return;
    }
    VirtualJoystickDesc desc{};
    desc.version = 1;
    desc.type = joystick_type_gamecontroller;
    desc.naxes = 6;
    desc.nbuttons = 21;
    desc.name = "Virtual Test Controller";
    const int device = attach_virtual(&desc);
    controller = device >= 0 ? open(device) : nullptr;
    if (controller == nullptr) {
        printf("virtual pad: unavailable: the virtual controller was refused\n");
        return;
    }
    pthread_t thread;
    pthread_create(&thread, nullptr, follow_commands, nullptr);
    pthread_detach(thread);
    const char *layout = getenv("SDL12COMPAT_USE_GAME_CONTROLLERS");
    printf("virtual pad: attached, layout %s\n", layout != nullptr ? layout : "unset");
}
}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    static auto real = reinterpret_cast<int (*)(Uint32)>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    if ((flags & SDL_INIT_JOYSTICK) != 0 && !attached) attach();
    fflush(stdout);
    return real(flags);
}
