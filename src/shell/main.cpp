/*
 * Turns the command line into one run of the game and the exit status it leaves. The streams and
 * broken pipes are seen to first, since a refused option or a request for help already prints.
 * Those two end at once; otherwise the game is verified, shown, recorded or simply played.
 */
#include <cstdio>

#include "platform/startup_guards.h"
#include "platform/stop_signals.h"
#include "shell/replay.h"
#include "shell/shell.h"

int main(int argc, char **argv) {
    open_closed_standard_streams();
    survive_broken_pipes();
    const Options options = read_options(argc, argv);
    if (options.answer == OptionAnswer::error) return print_option_error(options, stderr);
    if (options.answer != OptionAnswer::play) return print_answer(options.answer, stdout);
    start_full_screen = options.full_screen ? 1 : 0;
    switch (options.replay_use) {
        case ReplayUse::verify:
            return verify_replay(options.replay_file);
        case ReplayUse::replay:
            return watch_replay(options.replay_file);
        case ReplayUse::record: {
            char error[300];
            if (start_recording(options.replay_file, error, sizeof error) != 0) {
                fprintf(stderr, "brinehop: %s\n", error);
                return 1;
            }
            // Ctrl+C or SIGTERM from here on ends the game as the close button
            // does; once the recording is in place, the signal ends the process.
            catch_stop_signals();
            const int status = game_main();
            stop_recording();
            if (caught_stop_signal() != 0) {
                // Death by a signal runs no atexit handlers, so SDL is shut down by hand first.
                SDL_Quit();
                end_by_caught_stop_signal();
            }
            return status;
        }
        case ReplayUse::none:
            break;
    }
    return game_main();
}
