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
#include <string>

#include "virtual_joystick.h"

namespace {
Sdl2 sdl2{};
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
        if (strcmp(what, "button") == 0)
            sdl2.set_virtual_button(controller, number, value != 0 ? 1 : 0);
        if (strcmp(what, "axis") == 0)
            sdl2.set_virtual_axis(controller, number, static_cast<Sint16>(value));
    }
}

void attach() {
    attached = true;
    const std::string missing = load_sdl2(sdl2);
    if (!missing.empty()) {
        printf("virtual pad: unavailable: %s\n", missing.c_str());
        return;
    }
    // Held for the whole run, so that the game's looks for a controller (its
    // joystick subsystem stopped and started) leave the virtual one attached.
    if (sdl2.init_subsystem(sdl2_init_joystick) != 0) {
        printf("virtual pad: unavailable: SDL2's joysticks do not start\n");
        return;
    }
    const VirtualJoystickDesc desc = game_controller_desc("Virtual Test Controller");
    const int device = sdl2.attach_virtual_ex(&desc);
    controller = device >= 0 ? sdl2.joystick_open(device) : nullptr;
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
