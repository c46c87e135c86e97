/*
 * Checks picture and font files by their structure alone, reading lengths and offsets through the
 * data_file helpers and comparing them with the file's size, without decoding pixels or outlines.
 * The check of an open font instead renders its characters and looks for ink.
 */
#include "presentation/asset_checks.h"

#include <cstring>

bool png_is_whole(const DataFile &file) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char start[8];
    if (!read_data(file, 0, start, sizeof start) || memcmp(start, signature, 8) != 0) return false;
    // Each chunk: its length, its type, the data, a CRC; IHDR comes first.
    for (int64_t at = 8;;) {
        uint32_t length;
        char type[4];
        if (!read_be(file, at, 4, &length) || !read_data(file, at + 4, type, 4)) return false;
        if (length > 0x7FFFFFFF) return false;
        // Length, type and CRC take 12 bytes besides the data: IHDR at 8 with 13 bytes of data
        // puts the next chunk at 33. The 64-bit sum cannot wrap.
        const int64_t next = at + 12 + length;
        if (next > file.size) return false;
        if (at == 8) {
            uint32_t width, height;
            if (memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
            read_be(file, at + 8, 4, &width);
            read_be(file, at + 12, 4, &height);
            if (width == 0 || height == 0 || width > widest_picture || height > widest_picture)
                return false;
        }
        // Reached only after the bounds check above, so IEND's own CRC field lies inside the file
        // too.
        if (memcmp(type, "IEND", 4) == 0) return true;
        at = next;
    }
}

bool font_is_whole(const DataFile &file) {
    uint32_t version, tables;
    if (!read_be(file, 0, 4, &version)) return false;
    // TrueType 1.0, 'OTTO', 'true' and 'typ1': the fonts with one table directory.
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565 &&
        version != 0x74797031)
        return true;
    if (!read_be(file, 4, 2, &tables)) return false;
    for (uint32_t i = 0; i < tables; i++) {
        uint32_t offset, length;  // after the tag and the checksum of entry i
        // A 12-byte header comes before entries of 16 bytes: entry 2 starts at 44, with its offset
        // at 52 and its length at 56.
        if (!read_be(file, 12 + 16 * i + 8, 4, &offset) ||
            !read_be(file, 12 + 16 * i + 12, 4, &length))
            return false;
        // Widened first, because two large 32-bit values could wrap round to a small sum and pass.
        if (int64_t(offset) + length > file.size) return false;
    }
    return true;
}

bool font_draws_text(TTF_Font *font) {
    static const char characters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const SDL_Color ink = {255, 255, 255, 0}, paper = {0, 0, 0, 0};
    for (const char *c = characters; *c != '\0'; c++) {
        SDL_Surface *glyph = TTF_RenderGlyph_Shaded(font, static_cast<Uint16>(*c), ink, paper);
        if (glyph == nullptr) return false;
        // An 8-bit surface whose colour 0 is the paper.
        bool inked = false;
        for (int y = 0; y < glyph->h && !inked; y++) {
            // Rows are pitch bytes apart, which can be more than the glyph's width.
            const Uint8 *row = static_cast<const Uint8 *>(glyph->pixels) + y * glyph->pitch;
            for (int x = 0; x < glyph->w && !inked; x++) inked = row[x] != 0;
        }
        // Freed before the verdict, so that a blank glyph's early return does not leak it.
        SDL_FreeSurface(glyph);
        if (!inked) return false;
    }
    return true;
}
