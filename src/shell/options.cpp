/*
 * Reads the command line into one Options value and prints the replies that need no game.
 * read_options() takes the words from left to right and stops early at a request for help or the
 * version, at a mistake or at a bare --. The answer field tells main() how the reading ended.
 * Error text is put together while reading but printed later by print_option_error(), so the
 * reading itself writes nothing.
 */
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

namespace {
const char usage[] =
    "Usage: brinehop [OPTION]...\n"
    "A small arcade game: a penguin eats every fish in the sea before time runs out.\n"
    "\n"
    "  -f, --fullscreen  start full screen\n"
    "      --record FILE play and record the game onto FILE (a new file or a\n"
    "                    replay; any other file is left as it is)\n"
    "      --replay FILE show the recorded game in FILE at its own pace; q, ESC or\n"
    "                    the close button end it, p or Pause pauses it\n"
    "      --verify FILE play the recorded game in FILE back unseen, as fast as it\n"
    "                    goes, and tell whether every level ended as recorded:\n"
    "                    status 0 when all did, 1 when one did not, 2 when FILE\n"
    "                    is not a replay this game can play\n"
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

namespace {
// The options that take a file. A name counts only when '=' or the end of the word follows it, so
// --replays matches none of them.
const struct {
    const char *name;
    ReplayUse use;
} file_options[] = {{"--record", ReplayUse::record},
                    {"--replay", ReplayUse::replay},
                    {"--verify", ReplayUse::verify}};

// Works on a copy of the options and returns it marked as an error. A message too long for the
// field is cut off. The format must hold exactly one %s.
Options refused(Options options, const char *format, const char *word) {
    snprintf(options.error, sizeof options.error, format, word);
    options.answer = OptionAnswer::error;
    return options;
}
}  // namespace

Options read_options(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc && argv[i] != nullptr; i++) {
        const char *word = argv[i];
        if (strcmp(word, "--") == 0) break;  // nothing after it is an option
        // Any other word is no option and means nothing: the game takes none.
        if (word[0] != '-' || word[1] == '\0') continue;
        if (strcmp(word, "-f") == 0 || strcmp(word, "--fullscreen") == 0) {
            options.full_screen = true;
            continue;
        }
        // The first answer ends the reading, as it ends a GNU program.
        if (strcmp(word, "--help") == 0) {
            options.answer = OptionAnswer::help;
            return options;
        }
        if (strcmp(word, "--version") == 0) {
            options.answer = OptionAnswer::version;
            return options;
        }
        bool known = false;
        for (const auto &option : file_options) {
            const size_t length = strlen(option.name);
            if (strncmp(word, option.name, length) != 0) continue;
            const char *file = nullptr;
            if (word[length] == '=') {
                file = word + length + 1;
            } else if (word[length] == '\0') {
                // The next word is the file whatever it looks like: --record --help records onto a
                // file named --help. Stepping i keeps that word from being read as an option too.
                file = i + 1 < argc ? argv[i + 1] : nullptr;
                if (file != nullptr) i++;
            } else {
                break;  // a longer word: not this option
            }
            // Both --record= and a --record that ends the line come here.
            if (file == nullptr || file[0] == '\0')
                return refused(options, "option '%s' requires an argument", option.name);
            // The same option given twice is refused as well, since the first one has already set
            // replay_use.
            if (options.replay_use != ReplayUse::none)
                return refused(options, "%s: only one of --record, --replay and --verify, once",
                               option.name);
            options.replay_use = option.use;
            options.replay_file = file;
            known = true;
            break;
        }
        if (known) continue;
        // These take no value. Only the part before '=' goes into the message, at most the 12
        // characters of --fullscreen, so name has room for it.
        if (strncmp(word, "--fullscreen=", 13) == 0 || strncmp(word, "--help=", 7) == 0 ||
            strncmp(word, "--version=", 10) == 0) {
            char name[40];
            snprintf(name, sizeof name, "%.*s", static_cast<int>(strchr(word, '=') - word), word);
            return refused(options, "option '%s' doesn't allow an argument", name);
        }
        if (word[1] == '-') return refused(options, "unrecognized option '%s'", word);
        // A cluster of short options: -f is the only one.
        for (const char *c = word + 1; *c != '\0'; c++) {
            if (*c == 'f') continue;
            const char letter[2] = {*c, '\0'};
            return refused(options, "invalid option -- '%s'", letter);
        }
        // Reached only when every letter was f: -ff is accepted like -f, while -fx has been
        // refused at x.
        options.full_screen = true;
    }
    return options;
}

int print_option_error(const Options &options, FILE *err) {
    fprintf(err, "brinehop: %s\nTry 'brinehop --help' for more information.\n", options.error);
    fflush(err);
    return 2;
}

int print_answer(OptionAnswer answer, FILE *out) {
    if (answer == OptionAnswer::help) fputs(usage, out);
    if (answer == OptionAnswer::version) fputs("Brinehop " BRINEHOP_VERSION "\n", out);
    // Flushing before the check brings out a failed write, such as one to a full disk, while the
    // status can still tell of it.
    return fflush(out) == 0 && ferror(out) == 0 ? 0 : 1;
}
