#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {
const char usage[] =
    "Usage: brinehop [OPTION]...\n"
    "A small arcade game: a penguin eats every fish in the sea before time runs out.\n"
    "\n"
    "  -f, --fullscreen  start full screen\n"
    "      --help        print this help and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Keys:\n"
    "  title         RETURN plays, h shows the high scores, q or ESC ends the game\n"
    "  high scores   RETURN, q or ESC go back to the title\n"
    "  level         arrow keys steer, SPACE dashes, q or ESC quits the level\n"
    "                p or Pause pauses the level and plays it on\n"
    "  after a level y plays on, n, q or ESC go back to the title\n"
    "  anywhere      F11 or Alt+Enter switches between the window and full screen\n"
    "                m mutes and unmutes the music and sounds\n"
    "\n"
    "The title screen names its keys in a line under the title.\n";
}  // namespace

Options read_options(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc && argv[i] != nullptr; i++) {
        const char *word = argv[i];
        if (strcmp(word, "--") == 0) break;  // nothing after it is an option
        if (strcmp(word, "-f") == 0 || strcmp(word, "--fullscreen") == 0) {
            options.full_screen = true;
        } else if (options.answer == OptionAnswer::play && strcmp(word, "--help") == 0) {
            options.answer = OptionAnswer::help;
        } else if (options.answer == OptionAnswer::play && strcmp(word, "--version") == 0) {
            options.answer = OptionAnswer::version;
        }
    }
    return options;
}

int print_answer(OptionAnswer answer, FILE *out) {
    if (answer == OptionAnswer::help) fputs(usage, out);
    if (answer == OptionAnswer::version) fputs("Brinehop " BRINEHOP_VERSION "\n", out);
    return fflush(out) == 0 && ferror(out) == 0 ? 0 : 1;
}
