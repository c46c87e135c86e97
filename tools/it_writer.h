#pragma once
// A small writer for Impulse Tracker modules: sample mode (no instruments),
// uncompressed signed PCM samples and packed patterns.
#include <cstdint>
#include <string>
#include <vector>

namespace it {

// Pattern note values besides 0..119 (C-0 .. B-9).
constexpr int note_cut = 254;
constexpr int note_off = 255;
constexpr int note_c5 = 60;  // plays a sample at its C5 speed

// Effect letters: A = 1, B = 2, ... Z = 26.
constexpr int effect(char letter) { return letter - 'A' + 1; }

struct Sample {
    std::string name;  // at most 25 characters are kept
    std::vector<int16_t> pcm;
    uint32_t c5_speed = 22050;  // sample frames per second when played at C-5
    bool loop = false;
    uint32_t loop_begin = 0;
    uint32_t loop_end = 0;  // the frame after the last looped one
    uint8_t volume = 64;    // default volume, 0..64
    uint8_t global_volume = 64;
};

// One channel of one row; -1 leaves a field empty.
struct Cell {
    int note = -1;    // 0..119, note_cut or note_off
    int sample = -1;  // 1-based sample number
    int volume = -1;  // volume column, 0..64 sets the volume
    int command = 0;  // effect number (see effect()), 0 = none
    int param = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;  // row-major, rows * channels

    Pattern(int row_count, int channel_count)
        : rows(row_count), channels(channel_count), cells(row_count * channel_count) {}
    Cell &at(int row, int channel) { return cells[row * channels + channel]; }
    const Cell &at(int row, int channel) const { return cells[row * channels + channel]; }
};

struct Module {
    std::string name;  // at most 25 characters are kept
    int speed = 6;     // ticks per row
    int tempo = 125;   // BPM in the tracker sense: 2.5 / tempo seconds per tick
    uint8_t global_volume = 128;
    uint8_t mix_volume = 48;
    std::vector<uint8_t> channel_pan;     // 0 (left) .. 64 (right) per used channel
    std::vector<uint8_t> channel_volume;  // 0..64 per used channel
    std::vector<uint8_t> orders;          // pattern numbers; the end marker is added
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;
};

// The packed form of one pattern: its 8-byte header followed by the rows.
std::vector<uint8_t> pack_pattern(const Pattern &pattern);

// The whole file image.
std::vector<uint8_t> build_module(const Module &module);

// Writes the file; false (with a message on stderr) when it cannot.
bool write_module(const Module &module, const std::string &path);

}  // namespace it
