#pragma once
// The sky above the water line, the sea below it, and the pulsing title.
void draw_sea();
void draw_sky();
void draw_title();
