/*
 * Picks one of three fixed strings, asking about the pad afresh at each call.
 */
#include "shell/pad.h"
#include "shell/shell.h"

const char *title_keys_line() {
    // Asked before pad_open(), which would otherwise answer with the shorter line.
    if (pad_all_buttons() != 0)
        return "RETURN or A play   h or Y high scores   q, ESC or Back quit   m mute";
    if (pad_open() != 0) return "RETURN or A play   h high scores   q or ESC quit   m mute";
    return "RETURN play   h high scores   q or ESC quit   m mute";
}
