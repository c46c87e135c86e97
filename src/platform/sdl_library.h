#pragma once
// Which SDL 1.2 library the game runs on: sdl12-compat (over SDL 2) calls
// itself 1.2.50 and later; classic SDL 1.2 ended at 1.2.15.
bool on_sdl12_compat();
