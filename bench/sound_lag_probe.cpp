// Preloaded into the game by bench/sound_lag.sh. It notes the monotonic clock
// (CLOCK_MONOTONIC, the clock bench/sink_recorder.cpp stamps the sound server's
// samples with) at every Mix_PlayChannelTimed, with the channel and whether
// the call came from the game's own thread (an effect the game asked for) or
// from the mixer's thread (one the mixer started on the game's behalf).
//
// It also sets up the mixer as the benchmark asks, just before the game opens
// it, so that the same build can be measured in several settings:
//   BRINEHOP_BENCH_BUFFER=N           the mixer's buffer, in frames, instead
//                                     of the one the game asks for
//   BRINEHOP_BENCH_PULSE_LATENCY=MS   PULSE_LATENCY_MSEC as the stream connects:
//                                     a number of ms, "unset" for none, or
//                                     unset to leave what the game chose
// and notes what was asked and what SDL granted. The marks go to the file
// BRINEHOP_PROBE_FILE when the game exits, one a line:
//   open <frames asked> <frames granted> <rate granted> <PULSE_LATENCY_MSEC or ->
//   play <seconds> <channel> game|mixer
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
struct Mark {
    timespec when;
    int channel;
    bool from_game;
};
constexpr int max_marks = 100000;
Mark marks[max_marks];
int mark_count = 0;

int asked = -1, granted = -1, granted_rate = -1;
char pulse_latency[32] = "-";

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void report() {
    const char *path = getenv("BRINEHOP_PROBE_FILE");
    FILE *out = path != nullptr ? fopen(path, "w") : nullptr;
    if (out == nullptr) return;
    fprintf(out, "open %d %d %d %s\n", asked, granted, granted_rate, pulse_latency);
    for (int i = 0; i < mark_count && i < max_marks; i++) {
        const Mark &m = marks[i];
        fprintf(out, "play %ld.%09ld %d %s\n", static_cast<long>(m.when.tv_sec), m.when.tv_nsec,
                m.channel, m.from_game ? "game" : "mixer");
    }
    fclose(out);
}

// SDL 1.2's audio format, as SDL_mixer hands it to SDL_OpenAudio.
struct AudioSpec12 {
    int freq;
    unsigned short format;
    unsigned char channels, silence;
    unsigned short samples, padding;
    unsigned int size;
    void (*callback)(void *, unsigned char *, int);
    void *userdata;
};
}  // namespace

extern "C" {
int Mix_OpenAudio(int frequency, unsigned short format, int channels, int chunksize) {
    static auto real = next<int (*)(int, unsigned short, int, int)>("Mix_OpenAudio");
    const char *buffer = getenv("BRINEHOP_BENCH_BUFFER");
    if (buffer != nullptr && atoi(buffer) > 0) chunksize = atoi(buffer);
    const char *latency = getenv("BRINEHOP_BENCH_PULSE_LATENCY");
    if (latency != nullptr) {
        if (latency[0] == '\0' || __builtin_strcmp(latency, "unset") == 0)
            unsetenv("PULSE_LATENCY_MSEC");
        else
            setenv("PULSE_LATENCY_MSEC", latency, 1);
    }
    const char *in_force = getenv("PULSE_LATENCY_MSEC");
    if (in_force != nullptr) snprintf(pulse_latency, sizeof pulse_latency, "%s", in_force);
    asked = chunksize;
    return real(frequency, format, channels, chunksize);
}

int SDL_OpenAudio(AudioSpec12 *desired, AudioSpec12 *obtained) {
    static auto real = next<int (*)(AudioSpec12 *, AudioSpec12 *)>("SDL_OpenAudio");
    const int result = real(desired, obtained);
    const AudioSpec12 *format = obtained != nullptr ? obtained : desired;
    if (result == 0) {
        granted = format->samples;
        granted_rate = format->freq;
    }
    return result;
}

int Mix_PlayChannelTimed(int channel, void *chunk, int loops, int ticks) {
    static auto real = next<int (*)(int, void *, int, int)>("Mix_PlayChannelTimed");
    const int index = __atomic_fetch_add(&mark_count, 1, __ATOMIC_RELAXED);
    if (index < max_marks) {
        Mark &m = marks[index];
        clock_gettime(CLOCK_MONOTONIC, &m.when);
        m.channel = channel;
        m.from_game = gettid() == getpid();
    }
    return real(channel, chunk, loops, ticks);
}
}
