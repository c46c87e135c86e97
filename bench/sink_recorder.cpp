// A recorder on the sound server, for bench/sound_lag.sh: it records a sink's
// monitor (22050 Hz, mono, 16-bit) from its start until SIGTERM or SIGINT, and
// tells when each recorded sample was played by the sink, on the monotonic
// clock the game's probe uses.
//
//   sink_recorder SINK OUT
//
// The reads come every 5 ms; the earliest (read time - samples read so far /
// rate) is where sample 0 lies, give or take the server's own delay. That
// delay is measured at the start with clicks written by a plain client of the
// same server (a 20 ms stream): a click written at T, with L of the stream's
// reported latency ahead of it, is played at T + L; the clicks found in the
// recording give the offset. "ready" goes to standard output once the clicks
// are played, for the game to start. At the end it writes OUT.raw (the
// samples) and OUT.clock:
//   start <seconds>       when sample 0 was played
//   clicks <n> <offsets in ms, each found against the median>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr int rate = 22050;
constexpr int read_frames = rate / 200;  // 5 ms
std::atomic<bool> stopping{false};

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void stop(int) { stopping = true; }

pa_simple *open_stream(pa_stream_direction_t direction, const char *device, const char *name,
                       const pa_buffer_attr &attr) {
    const pa_sample_spec sample_format = {PA_SAMPLE_S16LE, rate, 1};
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "brinehop-bench", direction, device, name,
                                      &sample_format, nullptr, &attr, &error);
    if (stream == nullptr) {
        fprintf(stderr, "sink_recorder: %s: %s\n", name, pa_strerror(error));
        exit(1);
    }
    return stream;
}

std::vector<short> samples;
double earliest_start = 1e300;  // the least read time less the samples read before it

void record(pa_simple *stream) {
    std::vector<short> block(read_frames);
    while (!stopping) {
        int error = 0;
        if (pa_simple_read(stream, block.data(), block.size() * sizeof(short), &error) < 0) {
            fprintf(stderr, "sink_recorder: read: %s\n", pa_strerror(error));
            exit(1);
        }
        const double read_at = now();
        samples.insert(samples.end(), block.begin(), block.end());
        earliest_start =
            std::min(earliest_start, read_at - static_cast<double>(samples.size()) / rate);
    }
}

// Writes silence through a small stream, and clicks at 300 ms apart; returns
// when each click was due to be played.
std::vector<double> play_clicks(const std::string &sink, int count) {
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = rate / 50 * sizeof(short);  // 20 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    pa_simple *stream = open_stream(PA_STREAM_PLAYBACK, sink.c_str(), "click", attr);
    std::vector<short> silence(read_frames, 0), click(read_frames, 0);
    for (int i = 0; i < 40; i++) click[i] = i % 20 < 10 ? 24000 : -24000;
    std::vector<double> due;
    const int blocks_between = 60;  // 300 ms
    for (int block = 0; block < blocks_between * (count + 2); block++) {
        const bool is_click =
            block % blocks_between == 0 && block > 0 && static_cast<int>(due.size()) < count;
        int error = 0;
        if (is_click) {
            const double asked = now();
            const pa_usec_t latency = pa_simple_get_latency(stream, &error);
            due.push_back(asked + static_cast<double>(latency) * 1e-6);
        }
        const std::vector<short> &data = is_click ? click : silence;
        if (pa_simple_write(stream, data.data(), data.size() * sizeof(short), &error) < 0) {
            fprintf(stderr, "sink_recorder: click: %s\n", pa_strerror(error));
            exit(1);
        }
    }
    int error = 0;
    pa_simple_drain(stream, &error);
    pa_simple_free(stream);
    return due;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sink_recorder SINK OUT\n");
        return 2;
    }
    const std::string sink = argv[1], out = argv[2];
    signal(SIGTERM, stop);
    signal(SIGINT, stop);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = read_frames * sizeof(short);
    pa_simple *recording =
        open_stream(PA_STREAM_RECORD, (sink + ".monitor").c_str(), "recorder", attr);
    std::thread recorder(record, recording);
    const std::vector<double> due = play_clicks(sink, 5);
    printf("ready\n");
    fflush(stdout);
    recorder.join();
    pa_simple_free(recording);

    // Each click: the first loud sample from 200 ms before it was due.
    std::vector<double> offsets;
    for (double when : due) {
        long from = std::lround((when - 0.2 - earliest_start) * rate);
        from = std::max(from, 0L);
        for (long i = from; i < static_cast<long>(samples.size()) && i < from + rate; i++)
            if (std::abs(samples[i]) > 12000) {
                offsets.push_back(earliest_start + static_cast<double>(i) / rate - when);
                break;
            }
    }
    if (offsets.empty()) {
        fprintf(stderr, "sink_recorder: no click found in the recording\n");
        return 1;
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double offset = sorted[sorted.size() / 2];
    FILE *raw = fopen((out + ".raw").c_str(), "wb");
    FILE *clock = fopen((out + ".clock").c_str(), "w");
    if (raw == nullptr || clock == nullptr) {
        perror("sink_recorder");
        return 1;
    }
    fwrite(samples.data(), sizeof(short), samples.size(), raw);
    fclose(raw);
    fprintf(clock, "start %.6f\nclicks %zu", earliest_start - offset, offsets.size());
    for (double o : offsets) fprintf(clock, " %.2f", (o - offset) * 1000);
    fprintf(clock, "\n");
    fclose(clock);
    return 0;
}
