#include "shell/shell.h"
#include "shell/startup_guards.h"

int main(int argc, char **argv) {
    open_closed_standard_streams();
    const Options options = read_options(argc, argv);
    if (options.answer != OptionAnswer::play) return print_answer(options.answer, stdout);
    start_full_screen = options.full_screen ? 1 : 0;
    return game_main();
}
