#pragma once
// The sky above the water line, the sea below it, and the pulsing title.
void draw_sea();
void draw_sky();
void draw_title();
// A quiet line under the title panel, on the sea, that names the keys; the
// sea behind it is painted afresh first, so it can be drawn every pass and
// change without leaving traces.
void draw_title_keys(const char *line);
