#include "shell/shell.h"
#include "shell/startup_guards.h"

int main(int, char **) {
    open_closed_standard_streams();
    return game_main();
}
