#pragma once
// Text in teal boxes, and the HUD strip with the score and the seconds left.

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
