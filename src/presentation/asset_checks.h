#pragma once
// What the game checks in a picture or font file before the libraries load it,
// and in the font once it is open.
#include <SDL_ttf.h>

#include <cstdint>

#include "base/data_file.h"

// The widest sheet is 1536 pixels; a header that declares more than this on a
// side is refused before any pixel is decoded.
constexpr uint32_t widest_picture = 4096;

// A PNG whose header declares at most widest_picture pixels a side and whose
// chunks, walked from the header on, all lie inside the file up to its IEND
// chunk. Bytes after IEND are left alone, as the image library leaves them.
bool png_is_whole(const DataFile &file);
// A TrueType or OpenType file holds every table its directory lists. Font
// files of other kinds are left to the font engine.
bool font_is_whole(const DataFile &file);
// Every digit and letter comes out with ink when rendered; a bitmap-only font
// that the engine opens at the game's size but draws blank does not.
bool font_draws_text(TTF_Font *font);
