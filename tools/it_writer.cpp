/*
 * Builds an Impulse Tracker file as one byte vector, then writes it to disk in one go. Fields are
 * appended low byte first, in file order, so the vector's size is also the current file offset.
 * Offsets to parts not yet laid out go in as zeros and are patched when those parts are reached.
 * build_module drives this, taking each pattern's bytes from pack_pattern, and write_module saves
 * the result.
 */
#include "it_writer.h"

#include <cstdio>

namespace it {
namespace {
constexpr int max_channels = 64;
constexpr size_t header_size = 0xC0;
constexpr size_t sample_header_size = 0x50;
constexpr uint8_t order_end = 255;

void put8(std::vector<uint8_t> &out, int value) { out.push_back(static_cast<uint8_t>(value)); }

void put16(std::vector<uint8_t> &out, uint32_t value) {
    put8(out, value & 0xFF);
    put8(out, (value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t> &out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Overwrites four bytes already in the buffer, low byte first: 0x1234 becomes 34 12 00 00. Nothing
// is appended, so at + 3 must lie inside the buffer.
void patch32(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

// A fixed-width, zero-padded text field; the last byte always stays zero.
void put_text(std::vector<uint8_t> &out, const std::string &text, size_t width) {
    // The test on i + 1 reserves the final zero: a width of 26 keeps 25 characters, a width of 12
    // keeps 11.
    for (size_t i = 0; i < width; i++) put8(out, i + 1 < width && i < text.size() ? text[i] : 0);
}

bool empty(const Cell &cell) {
    // A param without a command does not count as content, so such a cell is left out.
    return cell.note < 0 && cell.sample < 0 && cell.volume < 0 && cell.command == 0;
}

// What a channel last stored, for the "same as before" bits of the mask.
struct ChannelMemory {
    // No value or mask that gets written is -1, so a channel's first use of each field is written
    // in full.
    int mask = -1;
    int note = -1;
    int sample = -1;
    int volume = -1;
    int command = -1;
    int param = -1;
};

void put_sample_header(std::vector<uint8_t> &out, const Sample &sample, uint32_t data_offset) {
    size_t start = out.size();
    out.insert(out.end(), {'I', 'M', 'P', 'S'});
    put_text(out, sample.name.substr(0, 12), 12);  // DOS file name
    put8(out, 0);
    put8(out, sample.global_volume);
    int flags = 0x01 | 0x02;  // a sample is present, 16-bit
    if (sample.loop) flags |= 0x10;
    put8(out, flags);
    put8(out, sample.volume);
    put_text(out, sample.name, 26);
    put8(out, 0x01);  // signed samples
    put8(out, 32);    // default pan, not used (bit 7 clear)
    // Lengths and loop points count sample frames, not bytes: 1000 values of pcm give 1000 here
    // and take 2000 bytes of data.
    put32(out, static_cast<uint32_t>(sample.pcm.size()));
    put32(out, sample.loop ? sample.loop_begin : 0);
    put32(out, sample.loop ? sample.loop_end : 0);
    put32(out, sample.c5_speed);
    put32(out, 0);  // no sustain loop
    put32(out, 0);
    put32(out, data_offset);
    put8(out, 0);  // no auto-vibrato
    put8(out, 0);
    put8(out, 0);
    put8(out, 0);
    if (out.size() - start != sample_header_size) fprintf(stderr, "it_writer: bad sample header\n");
}
}  // namespace

std::vector<uint8_t> pack_pattern(const Pattern &pattern) {
    std::vector<uint8_t> rows;
    // Starts afresh for each pattern, so that a pattern can be decoded without the ones played
    // before it.
    ChannelMemory memory[max_channels];
    for (int row = 0; row < pattern.rows; row++) {
        for (int channel = 0; channel < pattern.channels && channel < max_channels; channel++) {
            const Cell &cell = pattern.at(row, channel);
            if (empty(cell)) continue;
            ChannelMemory &last = memory[channel];
            int mask = 0;
            // The low four bits say that a value follows, the high four that the channel's last
            // value is repeated. Note 60 with sample 1 on channel 0 is first stored as 81 03 3C
            // 01; the same cell in the next row gives mask 0x30 and is stored as 81 30; in the row
            // after that the mask is unchanged too, leaving just 01.
            if (cell.note >= 0) mask |= cell.note == last.note ? 0x10 : 0x01;
            if (cell.sample >= 0) mask |= cell.sample == last.sample ? 0x20 : 0x02;
            if (cell.volume >= 0) mask |= cell.volume == last.volume ? 0x40 : 0x04;
            // Command and param share one bit, so a change in either writes both again.
            if (cell.command != 0)
                mask |= cell.command == last.command && cell.param == last.param ? 0x80 : 0x08;
            if (mask == last.mask) {
                put8(rows, channel + 1);
            } else {
                // The top bit announces that a mask byte follows; without it the reader reuses the
                // channel's previous mask.
                put8(rows, (channel + 1) | 0x80);
                put8(rows, mask);
                last.mask = mask;
            }
            // The assignment inside the call updates the memory with the very value written. It
            // must change only when bytes go out, or later "same as before" bits would refer to
            // something the reader never got.
            if (mask & 0x01) put8(rows, last.note = cell.note);
            if (mask & 0x02) put8(rows, last.sample = cell.sample);
            if (mask & 0x04) put8(rows, last.volume = cell.volume);
            if (mask & 0x08) {
                put8(rows, last.command = cell.command);
                put8(rows, last.param = cell.param);
            }
        }
        // Zero ends the row, which is why channels are stored from 1. An empty row is this byte
        // alone.
        put8(rows, 0);  // end of row
    }
    std::vector<uint8_t> out;
    // The length covers the packed rows without the 8 header bytes, and has 16 bits to fit in.
    put16(out, static_cast<uint32_t>(rows.size()));
    put16(out, pattern.rows);
    put32(out, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

std::vector<uint8_t> build_module(const Module &module) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> orders = module.orders;
    // Added to a copy, as the module is const, and before the count is written, since the count
    // includes the marker: two orders are stored as 3.
    orders.push_back(order_end);

    out.insert(out.end(), {'I', 'M', 'P', 'M'});
    put_text(out, module.name, 26);
    put8(out, 4);   // row highlight: beat
    put8(out, 16);  // row highlight: bar
    put16(out, static_cast<uint32_t>(orders.size()));
    put16(out, 0);  // no instruments: the patterns name samples directly
    put16(out, static_cast<uint32_t>(module.samples.size()));
    put16(out, static_cast<uint32_t>(module.patterns.size()));
    put16(out, 0x0214);       // made with: 2.14
    put16(out, 0x0200);       // format version
    put16(out, 0x01 | 0x08);  // stereo, linear slides
    put16(out, 0);            // no message
    put8(out, module.global_volume);
    put8(out, module.mix_volume);
    put8(out, module.speed);
    put8(out, module.tempo);
    put8(out, 128);  // stereo separation
    put8(out, 0);    // pitch wheel depth
    put16(out, 0);   // message length
    put32(out, 0);   // message offset
    put32(out, 0);   // reserved
    for (int channel = 0; channel < max_channels; channel++) {
        bool used = channel < static_cast<int>(module.channel_pan.size());
        put8(out, used ? module.channel_pan[channel] : 32 | 128);  // unused channels are off
    }
    for (int channel = 0; channel < max_channels; channel++) {
        bool used = channel < static_cast<int>(module.channel_volume.size());
        put8(out, used ? module.channel_volume[channel] : 64);
    }
    // 0xC0 is 192 bytes: 64 of fixed fields, then 64 pans and 64 volumes. The order list must
    // start right after them.
    if (out.size() != header_size) fprintf(stderr, "it_writer: bad header\n");
    out.insert(out.end(), orders.begin(), orders.end());

    // Both tables come before the parts they point to, so zeros hold their places; entry i sits at
    // the table's start plus 4 * i.
    size_t sample_table = out.size();
    for (size_t i = 0; i < module.samples.size(); i++) put32(out, 0);
    size_t pattern_table = out.size();
    for (size_t i = 0; i < module.patterns.size(); i++) put32(out, 0);

    // Sample headers, then the packed patterns, then the sample data.
    std::vector<size_t> header_at;
    for (size_t i = 0; i < module.samples.size(); i++) {
        header_at.push_back(out.size());
        patch32(out, sample_table + 4 * i, static_cast<uint32_t>(out.size()));
        // The data offset is 0 for now, because the patterns in between have packed sizes not yet
        // known.
        put_sample_header(out, module.samples[i], 0);
    }
    for (size_t i = 0; i < module.patterns.size(); i++) {
        patch32(out, pattern_table + 4 * i, static_cast<uint32_t>(out.size()));
        std::vector<uint8_t> packed = pack_pattern(module.patterns[i]);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < module.samples.size(); i++) {
        // 0x48 is where put_sample_header places data_offset, so the two must change together.
        patch32(out, header_at[i] + 0x48, static_cast<uint32_t>(out.size()));
        // The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FE FF.
        for (int16_t value : module.samples[i].pcm) put16(out, static_cast<uint16_t>(value));
    }
    return out;
}

bool write_module(const Module &module, const std::string &path) {
    std::vector<uint8_t> bytes = build_module(module);
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail to reach the disk only then.
    ok = fclose(file) == 0 && ok;
    if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace it
