// Presses one key, again and again, at random moments, through the X server's
// XTEST extension, for bench/input_latency.sh:
//
//   key_presses WINDOW KEYSYM SECONDS SEED
//
// gives WINDOW (an X window id) the keyboard focus, then for SECONDS presses
// KEYSYM (an X key name: space, Left, ...) and lets it go again: each press
// held 80-120 ms, the next one 150-400 ms after the release, both drawn
// uniformly from a generator seeded with SEED, so that the presses land at
// every moment of the game's 40 ms pass. Each press and release is stamped
// with CLOCK_MONOTONIC just before the event is sent; the event is then
// flushed and the server's answer awaited (XSync), so the stamp comes before
// the server has the event. It prints, one a line, "begin <seconds>",
// "press <seconds>", "release <seconds>" and last "end <seconds>".
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void sleep_ms(double ms) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ms / 1000);
    t.tv_nsec = static_cast<long>((ms - static_cast<double>(t.tv_sec) * 1000) * 1e6);
    nanosleep(&t, nullptr);
}

// Sends one key event and returns the moment just before it was sent.
double send_key(Display *display, unsigned keycode, bool down) {
    const double stamp = now();
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
    return stamp;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s WINDOW KEYSYM SECONDS SEED\n", argv[0]);
        return 2;
    }
    const Window window = strtoul(argv[1], nullptr, 0);
    const double seconds = atof(argv[3]);
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "the X server has no XTEST extension\n");
        return 1;
    }
    const KeySym keysym = XStringToKeysym(argv[2]);
    const unsigned keycode = keysym != NoSymbol ? XKeysymToKeycode(display, keysym) : 0;
    if (keycode == 0) {
        fprintf(stderr, "no key %s on this keyboard\n", argv[2]);
        return 1;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    std::mt19937 generator(static_cast<unsigned>(strtoul(argv[4], nullptr, 0)));
    std::uniform_real_distribution<double> hold(80, 120), gap(150, 400);
    const double begin = now();
    printf("begin %.9f\n", begin);
    sleep_ms(gap(generator));
    while (now() - begin < seconds) {
        printf("press %.9f\n", send_key(display, keycode, true));
        sleep_ms(hold(generator));
        printf("release %.9f\n", send_key(display, keycode, false));
        sleep_ms(gap(generator));
    }
    printf("end %.9f\n", now());
    XCloseDisplay(display);
    return 0;
}
