#pragma once
// Text in teal boxes, the HUD strip with the score and the seconds left, and
// quiet lines without a box.

// The digits of a whole number, no sign and no point ("0", "25"; -7 gives "7").
// The text lives in a static buffer overwritten by the next call.
const char *digits_of(double value);

void draw_text_centered(const char *text, int x, int y);
// The HUD keeps its two numbers rendered until they change (or the font does).
void draw_hud(int score, int seconds_left);
// Frees the HUD's kept numbers; the next draw_hud renders both afresh.
void forget_hud_text();
// How many numbers the HUD has rendered since the program started.
long hud_renders();

// A quiet line: small white letters with a dark edge straight on the picture,
// no box, centred on x with its top at y. The line stays rendered while its
// text and the font stay the same.
void draw_quiet_line(const char *text, int x, int y);
// Frees the kept line.
void forget_quiet_line();
