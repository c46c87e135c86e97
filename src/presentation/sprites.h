#pragma once
// The seabirds, the penguin, the fish and the ice blocks of a level.
void draw_seabirds(int count);
void draw_penguin(double heading);
void draw_fish(int count);
void draw_ice();
