// Runs the built game as a process of its own (support.h): POSIX shells and
// processes, so the Windows build's unit tests leave these out.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "support.h"

// Standard output comes through the pipe and standard error through a file, because popen carries
// one stream. `words` is pasted in unquoted, so the shell splits and expands it. The shell opens
// err_path after its cd and the test opens it from its own working directory; an absolute path
// names the same file for both. The file is deleted once read.
ExeRun run_brinehop(const std::string &words, const std::string &err_path) {
    const std::string command = std::string("cd '") + BRINEHOP_RUN_DIR +
                                "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL "
                                "120 '" +
                                BRINEHOP_EXE + "' " + words + " 2>'" + err_path + "'";
    ExeRun run;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[256];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.out.append(chunk, got);
    const int status = pclose(pipe);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(err_path, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(err_path.c_str());
    return run;
}

// `env` stands after the dummy drivers and before the command, where the shell takes VAR=value
// words as assignments and the later of two equal names wins.
GameRun run_game(const std::string &dir, int timeout_s, const std::string &env) {
    // A game that does not end by itself within the time is killed.
    std::string command = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                          " timeout -s KILL " + std::to_string(timeout_s) + " '" + BRINEHOP_EXE +
                          "' 2>/dev/null";
    GameRun run{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[256];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    int status = pclose(pipe);
    // 124 is the code timeout itself gives when time runs out, and 137 is 128 + 9, a death by
    // SIGKILL. Both leave status at -1, but the output read so far is kept.
    bool timed_out =
        WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137);
    if (WIFEXITED(status) && !timed_out) run.status = WEXITSTATUS(status);
    return run;
}

// The child runs the game and sends back two longs, the status and the peak, followed by the raw
// output; the parent reads to the end and then reaps it. On any failure along the way the result
// has status -1, no output and peak_kb -1.
GameRun run_game_measuring_memory(const std::string &dir, int timeout_s, const std::string &env) {
    GameRun run{-1, ""};
    int channel[2];
    if (pipe(channel) != 0) return run;
    // fork copies unwritten stdio buffers into the child; emptying them first keeps text from
    // appearing twice.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        GameRun measured = run_game(dir, timeout_s, env);
        struct rusage usage;
        // ru_maxrss for children is the largest single process waited for, not a sum over them.
        getrusage(RUSAGE_CHILDREN, &usage);
        const long header[2] = {measured.status, usage.ru_maxrss};
        bool sent = write(channel[1], header, sizeof header) == sizeof header;
        sent = sent && write(channel[1], measured.output.data(), measured.output.size()) ==
                           static_cast<ssize_t>(measured.output.size());
        // _exit skips the exit handlers and static destructors that belong to the test program.
        _exit(sent ? 0 : 1);
    }
    // Without this the parent would hold a write end itself and the read loop would wait forever
    // for the end of the pipe.
    close(channel[1]);
    std::string reply;
    char chunk[256];
    // Read before waitpid: a child with more output than the pipe holds blocks in write until
    // someone drains it.
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;) reply.append(chunk, got);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return run;
    long header[2];
    if (reply.size() < sizeof header) return run;
    // Both ends are the same program, so the longs need no conversion. With 8-byte longs, a
    // 20-byte reply is a 16-byte header and 4 bytes of output.
    memcpy(header, reply.data(), sizeof header);
    run.status = static_cast<int>(header[0]);
    run.peak_kb = header[1];
    run.output = reply.substr(sizeof header);
    return run;
}

// Each table is built as its own string first, because the directory at the front needs their
// sizes and offsets. Numbers are big-endian: u16 of 0x1234 appends 0x12, then 0x34.
std::string bitmap_only_font() {
    std::string font;
    auto u8 = [](std::string &s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); };
    auto u16 = [&](std::string &s, unsigned v) { u8(s, v >> 8), u8(s, v); };
    auto u32 = [&](std::string &s, unsigned long v) { u16(s, v >> 16), u16(s, v); };
    const unsigned first_char = 0x20, last_char = 0x7E;
    // 0x7E - 0x20 + 1 makes 95 characters, so 96 glyphs, with the space as glyph 1.
    const unsigned glyphs = 1 + (last_char - first_char + 1);  // .notdef first
    const unsigned ppem = 8, width = 4;

    std::string head;
    u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
    u16(head, 0x000B), u16(head, 1024);                           // flags, units per em
    for (int i = 0; i < 4; i++) u32(head, 0);                     // created, modified
    u16(head, 0), u16(head, 0), u16(head, 512), u16(head, 1024);  // bounding box
    u16(head, 0), u16(head, 8), u16(head, 2), u16(head, 0), u16(head, 0);
    std::string hhea;
    u32(hhea, 0x00010000), u16(hhea, 1024), u16(hhea, 0), u16(hhea, 0), u16(hhea, 640);
    for (int i = 0; i < 12; i++) u16(hhea, 0);  // bearings, extents, caret, reserved, format
    u16(hhea, 1);                               // one advance serves every glyph
    std::string hmtx;
    // 640 of 1024 units at 8 pixels per em is 5 pixels, matching the advance of width + 1 in EBLC.
    // The other 95 glyphs store just a bearing.
    u16(hmtx, 640), u16(hmtx, 0);
    for (unsigned g = 1; g < glyphs; g++) u16(hmtx, 0);
    std::string maxp;
    u32(maxp, 0x00005000), u16(maxp, glyphs);
    std::string os2;  // version 0: an average width of half the height, the rest plain
    u16(os2, 0), u16(os2, 512), u16(os2, 400), u16(os2, 5);
    os2.append(78 - os2.size(), '\0');
    std::string cmap;  // Windows Unicode, format 4: the one run of characters, then the end
    u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
    u16(cmap, 4), u16(cmap, 32), u16(cmap, 0), u16(cmap, 4), u16(cmap, 4), u16(cmap, 1),
        u16(cmap, 0);
    u16(cmap, last_char), u16(cmap, 0xFFFF), u16(cmap, 0);
    u16(cmap, first_char), u16(cmap, 0xFFFF);
    // The delta wraps modulo 65536: 1 - 0x20 is stored as 0xFFE1, and 'A' (0x41) plus that gives
    // glyph 34. The end segment's 0xFFFF + 1 wraps to glyph 0.
    u16(cmap, 1 - first_char), u16(cmap, 1);
    u16(cmap, 0), u16(cmap, 0);
    std::string eblc;  // one strike with one index subtable of format 2: equal glyphs
    u32(eblc, 0x00020000), u32(eblc, 1);
    // The subtable array follows the 8-byte header and the 48-byte strike record, at 56; its size
    // is one 8-byte entry plus a 20-byte subtable.
    u32(eblc, 8 + 48), u32(eblc, 8 + 20), u32(eblc, 1), u32(eblc, 0);
    for (int line = 0; line < 2; line++) {  // horizontal and vertical line metrics
        u8(eblc, ppem), u8(eblc, 0), u8(eblc, ppem);
        for (int i = 0; i < 9; i++) u8(eblc, 0);
    }
    u16(eblc, 1), u16(eblc, glyphs - 1), u8(eblc, ppem), u8(eblc, ppem), u8(eblc, 1), u8(eblc, 1);
    u16(eblc, 1), u16(eblc, glyphs - 1), u32(eblc, 8);  // the subtable array's one entry
    u16(eblc, 2), u16(eblc, 5), u32(eblc, 4);           // images of format 5, from EBDT's 4
    u32(eblc, width * ppem / 8);                        // bytes per image
    u8(eblc, ppem), u8(eblc, width), u8(eblc, 0), u8(eblc, ppem), u8(eblc, width + 1);
    u8(eblc, 0), u8(eblc, 0), u8(eblc, ppem);
    std::string ebdt;
    u32(ebdt, 0x00020000);
    const unsigned box[4] = {0xF9, 0x99, 0x99, 0x9F};  // rows 1111, 1001 six times, 1111
    // Starts at 1 because the index covers no image for .notdef. Glyph g lies at 4 + (g - 1) * 4,
    // so glyph 34 is at byte 136.
    for (unsigned g = 1; g < glyphs; g++)
        for (unsigned bits : box) u8(ebdt, bits);

    struct Table {
        const char *tag;
        const std::string &data;
    };
    // The directory must be in byte order of the tags, so capitals come before small letters.
    const Table tables[] = {{"EBDT", ebdt}, {"EBLC", eblc}, {"OS/2", os2},  {"cmap", cmap},
                            {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}};
    const unsigned count = sizeof tables / sizeof tables[0];
    // The search fields 128 and 3 fit 8 to 15 tables (8 * 16 = 128, 2^3 = 8); a sixteenth would
    // change both.
    u32(font, 0x00010000), u16(font, count), u16(font, 128), u16(font, 3);
    u16(font, count * 16 - 128);
    size_t offset = 12 + 16 * count;
    for (const Table &table : tables) {
        font += table.tag;
        u32(font, 0);  // checksum, which the font engine does not look at
        u32(font, offset), u32(font, table.data.size());
        // Offsets are rounded up to 4 while the directory keeps the true length: OS/2 has 78 bytes
        // but takes 80. The padding written below must follow the same rule.
        offset += (table.data.size() + 3) & ~size_t(3);
    }
    for (const Table &table : tables) {
        font += table.data;
        font.append((4 - table.data.size() % 4) % 4, '\0');
    }
    return font;
}
