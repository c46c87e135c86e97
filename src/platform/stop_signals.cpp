#include "platform/stop_signals.h"

#include <csignal>

namespace {
volatile sig_atomic_t caught = 0;
}  // namespace

#ifdef _WIN32
// Windows' C library has signal() alone: Ctrl+C in the console (SIGINT) and
// SIGTERM raised in the process. A handler there is reset before it runs.
namespace {
void note(int signal_number) {
    caught = signal_number;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}
}  // namespace

void stop_signals_end_at_once() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

void catch_stop_signals() {
    if (caught != 0) {
        stop_signals_end_at_once();
        return;
    }
    signal(SIGINT, note);
    signal(SIGTERM, note);
}

int caught_stop_signal() { return caught; }

void end_by_caught_stop_signal() {
    const int signal_number = caught;
    if (signal_number == 0) return;
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}
#else
namespace {

const int stop_signals[] = {SIGINT, SIGTERM};

void end_at_once(int signal_number) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// Only what may be done in a signal handler (sigaction is): the game's next
// reading of the keys finds the signal noted. The one caught is set back by
// SA_RESETHAND, the other here, so that either one ends the game at once now.
void note(int signal_number) {
    caught = signal_number;
    for (const int other : stop_signals) end_at_once(other);
}
}  // namespace

void stop_signals_end_at_once() {
    for (const int signal_number : stop_signals) end_at_once(signal_number);
}

void catch_stop_signals() {
    if (caught != 0) {
        stop_signals_end_at_once();
        return;
    }
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Both are held off while one is noted, and a second one ends the game.
    for (const int signal_number : stop_signals) sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal_number : stop_signals) sigaction(signal_number, &action, nullptr);
}

int caught_stop_signal() { return caught; }

void end_by_caught_stop_signal() {
    const int signal_number = caught;
    if (signal_number == 0) return;
    end_at_once(signal_number);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
}
#endif
