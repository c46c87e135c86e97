// Finds each effect the game asked for in what the sound server played, for
// bench/sound_lag.sh:
//
//   sound_lag_match RECORDING PROBE SOUNDS_FOLDER
//
// RECORDING.raw and RECORDING.clock come from sink_recorder, PROBE from the
// game's sound_lag_probe, SOUNDS_FOLDER holds burp.wav, gulp.wav and
// splash.wav (channels 0, 1 and 2). An effect starts at p in the recording
// where the start of its WAV (40 ms; the burp's 120 ms, as it begins softly)
// matches the recording at p (normalised cross-correlation of at least 0.7,
// the best within 15 ms), within a second after the game asked for it.
// Effects asked for together hide one another (the last fish's gulp hides
// its burp): each start found is taken out of the recording (the whole
// effect, fitted by least squares on its start, up to where it starts again)
// before the rest are looked for again. Starts and requests on one channel keep their order: from
// the last request back, each takes the latest start not yet taken after it. A request left without
// a start takes the best weaker match (at least 0.45) left in the recording between it and the next
// request's start, if there is one: an effect cut up where the stream ran dry more than once,
// marked "weak". Requests on one channel within 10 ms of each other are one
// (one pass of the game asked for the effect twice, and it starts once).
//
// Prints one line a request:
//   heard <channel> <ms from the request to the start at the server> [weak]
//   lost <channel> <seconds since the first request> <best match left>
// and "restarts <n>" for the starts the mixer made on the game's behalf.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr int rate = 22050;
constexpr long start_frames[3] = {rate * 120 / 1000, rate * 40 / 1000, rate * 40 / 1000};
constexpr long peak_radius = rate * 15 / 1000;
constexpr double least_match = 0.7;
constexpr double least_weak_match = 0.45;
constexpr double longest_lag = 1.0;

std::vector<char> read_all(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "sound_lag_match: cannot read %s\n", path.c_str());
        exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a 16-bit mono WAV's data chunk.
std::vector<float> effect_samples(const std::string &path) {
    const std::vector<char> bytes = read_all(path);
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        memcpy(&size, &bytes[at + 4], 4);
        if (memcmp(&bytes[at], "data", 4) == 0) {
            std::vector<float> samples;
            for (size_t i = at + 8; i + 1 < bytes.size() && i < at + 8 + size; i += 2) {
                int16_t sample;
                memcpy(&sample, &bytes[i], 2);
                samples.push_back(sample);
            }
            if (samples.size() < static_cast<size_t>(rate / 5)) break;
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    fprintf(stderr, "sound_lag_match: no data, or too little, in %s\n", path.c_str());
    exit(1);
}

struct Request {
    double when;
    int channel;
};

struct Effect {
    std::vector<float> samples;
    long start;   // frames matched
    double norm;  // of those frames
};

std::vector<float> x;         // the recording, with the starts found so far taken out
std::vector<double> squares;  // running sums of x squared
// Where the game's stream ran dry the sink played digital silence, and the
// rest came later: the runs of at least 2 ms of samples of exactly 0 are taken
// out of the recording, so that an effect cut in two by one is whole again,
// and at[] keeps where each sample left was in the recording.
std::vector<long> at;

void take_out_gaps() {
    const long n = static_cast<long>(x.size());
    std::vector<float> kept;
    at.clear();
    for (long i = 0; i < n;) {
        long j = i;
        while (j < n && x[j] == 0) j++;
        if (j - i < rate / 500)
            for (long k = i; k < j; k++) {
                kept.push_back(0);
                at.push_back(k);
            }
        if (j < n) {
            kept.push_back(x[j]);
            at.push_back(j);
        }
        i = j + 1;
    }
    x = kept;
}
void sum_squares() {
    squares.assign(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); i++) squares[i + 1] = squares[i] + double(x[i]) * x[i];
}

// The correlation of the effect's start with the recording at p; 0 where the
// recording is silent or ends.
double match(const Effect &e, long p) {
    if (p < 0 || p + e.start > static_cast<long>(x.size())) return 0;
    const double energy = squares[p + e.start] - squares[p];
    if (energy <= 0) return 0;
    float dot = 0;
    const float *seg = &x[p];
    for (long i = 0; i < e.start; i++) dot += seg[i] * e.samples[i];
    return dot / (std::sqrt(energy) * e.norm);
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: sound_lag_match RECORDING PROBE SOUNDS_FOLDER\n");
        return 2;
    }
    const std::string recording = argv[1];
    const std::vector<char> raw = read_all(recording + ".raw");
    x.resize(raw.size() / 2);
    for (size_t i = 0; i < x.size(); i++) {
        int16_t sample;
        memcpy(&sample, &raw[2 * i], 2);
        x[i] = sample;
    }
    take_out_gaps();
    double start = 0;
    FILE *clock = fopen((recording + ".clock").c_str(), "r");
    if (clock == nullptr || fscanf(clock, "start %lf", &start) != 1) {
        fprintf(stderr, "sound_lag_match: no start in %s.clock\n", recording.c_str());
        return 1;
    }
    fclose(clock);

    std::vector<Request> requests;
    int restarts = 0;
    FILE *probe = fopen(argv[2], "r");
    if (probe == nullptr) {
        fprintf(stderr, "sound_lag_match: cannot read %s\n", argv[2]);
        return 1;
    }
    char line[256];
    while (fgets(line, sizeof line, probe) != nullptr) {
        char word[16], who[16];
        double when;
        int channel;
        if (sscanf(line, "%15s %lf %d %15s", word, &when, &channel, who) != 4 ||
            strcmp(word, "play") != 0 || channel < 0 || channel > 2)
            continue;
        if (strcmp(who, "game") != 0) {
            restarts++;
            continue;
        }
        bool same_pass = false;
        for (auto it = requests.rbegin(); it != requests.rend() && when - it->when < 0.010; ++it)
            if (it->channel == channel) same_pass = true;
        if (!same_pass) requests.push_back({when, channel});
    }
    fclose(probe);

    const char *names[3] = {"burp.wav", "gulp.wav", "splash.wav"};
    Effect effects[3];
    for (int channel = 0; channel < 3; channel++) {
        Effect &e = effects[channel];
        e.samples = effect_samples(std::string(argv[3]) + "/" + names[channel]);
        e.start = start_frames[channel];
        double sum = 0;
        for (long i = 0; i < e.start; i++) sum += double(e.samples[i]) * e.samples[i];
        e.norm = std::sqrt(sum);
    }
    // Each request's window: from its moment to a second after.
    auto window = [&](const Request &r) {
        auto place = [&](double when) {
            const long index = std::lround((when - start) * rate);
            return static_cast<long>(std::lower_bound(at.begin(), at.end(), index) - at.begin());
        };
        const long from = place(r.when), to = place(r.when + longest_lag);
        return std::make_pair(from, to);
    };

    std::vector<long> starts[3];
    for (int sweep = 0; sweep < 3; sweep++) {
        sum_squares();
        std::vector<std::pair<long, int>> found;  // start, channel
        for (int channel = 0; channel < 3; channel++) {
            const Effect &e = effects[channel];
            // The correlation over the union of this channel's windows.
            std::vector<std::pair<long, long>> spans;
            for (const Request &r : requests)
                if (r.channel == channel) {
                    auto [from, to] = window(r);
                    if (!spans.empty() && from <= spans.back().second)
                        spans.back().second = std::max(spans.back().second, to);
                    else
                        spans.push_back({from, to});
                }
            for (auto [from, to] : spans) {
                std::vector<double> m(to - from);
                for (long p = from; p < to; p++) m[p - from] = match(e, p);
                for (long p = from; p < to; p++) {
                    const double here = m[p - from];
                    if (here < least_match) continue;
                    bool best = true;
                    for (long q = std::max(from, p - peak_radius);
                         q <= std::min(to - 1, p + peak_radius) && best; q++)
                        if (q != p && (m[q - from] > here || (m[q - from] == here && q < p)))
                            best = false;
                    for (long known : starts[channel])
                        if (std::abs(known - p) <= peak_radius) best = false;
                    if (best) found.push_back({p, channel});
                }
            }
        }
        if (found.empty()) break;
        for (auto [p, channel] : found) starts[channel].push_back(p);
        // The whole effect goes, fitted on its start, up to where the same
        // effect starts again (a restart cuts it off).
        for (auto [p, channel] : found) {
            const Effect &e = effects[channel];
            double dot = 0;
            for (long i = 0; i < e.start; i++) dot += double(x[p + i]) * e.samples[i];
            const double scale = dot / (e.norm * e.norm);
            long end =
                std::min(p + static_cast<long>(e.samples.size()), static_cast<long>(x.size()));
            for (long other : starts[channel])
                if (other > p) end = std::min(end, other);
            for (long i = 0; p + i < end; i++) x[p + i] -= static_cast<float>(scale * e.samples[i]);
        }
    }

    sum_squares();
    const double first = requests.empty() ? 0 : requests.front().when;
    for (int channel = 0; channel < 3; channel++) {
        std::vector<Request> mine;
        for (const Request &r : requests)
            if (r.channel == channel) mine.push_back(r);
        std::vector<long> &found = starts[channel];
        std::sort(found.begin(), found.end());
        // From the last request back: the latest start after it, before the
        // start the next request took.
        std::vector<double> lag(mine.size(), -1);
        std::vector<bool> weak(mine.size(), false);
        long bound = static_cast<long>(x.size());
        for (long i = static_cast<long>(mine.size()) - 1; i >= 0; i--) {
            const double asked = (mine[i].when - start) * rate;
            for (long s = static_cast<long>(found.size()) - 1; s >= 0; s--) {
                if (found[s] >= bound) continue;
                const double heard = static_cast<double>(at[found[s]]);
                if (heard < asked) break;
                if ((heard - asked) / rate > longest_lag) continue;
                lag[i] = (heard - asked) / rate * 1000;
                bound = found[s];
                break;
            }
            if (lag[i] >= 0) continue;
            // None: the best weaker match left before that start will do,
            // down to 0.45 (an effect the stream's running dry has cut up).
            auto [from, to] = window(mine[i]);
            long best_at = -1;
            double best = least_weak_match;
            for (long p = from; p < std::min(to, bound); p++) {
                const double m = match(effects[channel], p);
                if (m >= best) best = m, best_at = p;
            }
            if (best_at >= 0) {
                lag[i] = (static_cast<double>(at[best_at]) - asked) / rate * 1000;
                weak[i] = true;
                bound = best_at;
            }
        }
        for (size_t i = 0; i < mine.size(); i++) {
            if (lag[i] >= 0) {
                printf("heard %d %.1f%s\n", channel, lag[i], weak[i] ? " weak" : "");
                continue;
            }
            auto [from, to] = window(mine[i]);
            double best = 0;
            for (long p = from; p < to; p++) best = std::max(best, match(effects[channel], p));
            printf("lost %d %.2f %.2f\n", channel, mine[i].when - first, best);
        }
    }
    printf("restarts %d\n", restarts);
    return 0;
}
