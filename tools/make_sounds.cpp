// Synthesises the game's sound effects and writes its music module into the
// folder given as the only argument: burp.wav, gulp.wav, splash.wav, music.it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "it_writer.h"

namespace {
constexpr double pi = 3.14159265358979323846;
constexpr int wav_rate = 22050;

using Signal = std::vector<double>;

// A small fixed-seed generator, so every build writes the same files.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    double next() {  // uniform in [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
    double between(double low, double high) { return low + (high - low) * (next() + 1.0) / 2.0; }
};

// Second-order filter section with the usual cookbook designs; the
// coefficients may be changed between samples for sweeps.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void set(double n0, double n1, double n2, double d0, double d1, double d2) {
        b0 = n0 / d0;
        b1 = n1 / d0;
        b2 = n2 / d0;
        a1 = d1 / d0;
        a2 = d2 / d0;
    }
    void lowpass(double freq, double q, double rate) {
        double w = 2 * pi * freq / rate, c = cos(w), alpha = sin(w) / (2 * q);
        set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void highpass(double freq, double q, double rate) {
        double w = 2 * pi * freq / rate, c = cos(w), alpha = sin(w) / (2 * q);
        set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void bandpass(double freq, double q, double rate) {  // 0 dB at the centre
        double w = 2 * pi * freq / rate, c = cos(w), alpha = sin(w) / (2 * q);
        set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

double smoothstep(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double peak_of(const Signal &s) {
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Takes out any DC, scales to `peak` and fades both ends to silence so the
// sample starts and stops without a click.
void finish(Signal &s, double peak, double fade_in_s, double fade_out_s) {
    double y = 0, x_prev = 0;
    for (double &v : s) {  // DC blocker, about 20 Hz
        double x = v;
        y = x - x_prev + 0.994 * y;
        x_prev = x;
        v = y;
    }
    double mean = 0;
    for (double v : s) mean += v;
    mean /= s.size();
    for (double &v : s) v -= mean;
    double scale = peak / peak_of(s);
    size_t fade_in = static_cast<size_t>(fade_in_s * wav_rate);
    size_t fade_out = static_cast<size_t>(fade_out_s * wav_rate);
    for (size_t i = 0; i < s.size(); i++) {
        double gain = scale;
        if (i < fade_in) gain *= 0.5 - 0.5 * cos(pi * i / fade_in);
        size_t from_end = s.size() - 1 - i;
        if (from_end < fade_out) gain *= 0.5 - 0.5 * cos(pi * from_end / fade_out);
        s[i] *= gain;
    }
}

std::vector<int16_t> to_pcm(const Signal &s) {
    std::vector<int16_t> pcm;
    pcm.reserve(s.size());
    for (double v : s) pcm.push_back(static_cast<int16_t>(lrint(std::clamp(v, -1.0, 1.0) * 32767)));
    return pcm;
}

void put16(FILE *f, uint32_t v) {
    fputc(v & 0xFF, f);
    fputc((v >> 8) & 0xFF, f);
}
void put32(FILE *f, uint32_t v) {
    put16(f, v & 0xFFFF);
    put16(f, v >> 16);
}

// A canonical 44-byte RIFF header, 16-bit mono PCM.
bool write_wav(const std::string &path, const Signal &s) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::vector<int16_t> pcm = to_pcm(s);
    uint32_t data_bytes = static_cast<uint32_t>(pcm.size() * 2);
    fputs("RIFF", f);
    put32(f, 36 + data_bytes);
    fputs("WAVEfmt ", f);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, wav_rate);
    put32(f, wav_rate * 2);  // bytes per second
    put16(f, 2);             // bytes per frame
    put16(f, 16);            // bits per sample
    fputs("data", f);
    put32(f, data_bytes);
    for (int16_t v : pcm) put16(f, static_cast<uint16_t>(v));
    bool ok = !ferror(f);
    ok = fclose(f) == 0 && ok;
    if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// ---------------------------------------------------------------- effects

// A contented, throaty burp: a buzzing voice around 90 Hz that rises and
// sags, with a little vibrato and a rattling flutter, shaped by an "aw"
// vowel that closes towards the end.
Signal make_burp() {
    const double length = 0.62;
    const int n = static_cast<int>(length * wav_rate);
    Noise noise(0xB0E9u);
    Signal out(n);
    Biquad formant1, formant2, formant3, flutter_filter, tone;
    flutter_filter.lowpass(28, 0.7, wav_rate);
    tone.lowpass(2800, 0.7, wav_rate);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        double t = static_cast<double>(i) / wav_rate;
        double u = t / length;
        // The pitch: up a little at first, then sinking as the air runs out.
        double pitch =
            92 + 16 * sin(pi * std::min(u / 0.45, 1.0) * 0.5) - 30 * smoothstep(0.4, 1.0, u);
        pitch *= 1 + 0.03 * sin(2 * pi * 5.5 * t);
        phase += pitch / wav_rate;
        phase -= floor(phase);
        // A buzzy source: band-limited sawtooth up to about 3.5 kHz.
        double source = 0;
        int harmonics = static_cast<int>(3500 / pitch);
        for (int k = 1; k <= harmonics; k++) source += sin(2 * pi * k * phase) / k;
        // The gurgle: slow random wobbling of the loudness.
        double flutter = flutter_filter.run(noise.next());
        source *= std::clamp(1 + 14.0 * flutter, 0.15, 2.2);
        source += 0.04 * noise.next();
        // The vowel opens from "b" to "aw" and closes towards "p".
        double open = smoothstep(0.0, 0.15, u) * (1 - 0.5 * smoothstep(0.7, 1.0, u));
        formant1.bandpass(380 + 260 * open, 5, wav_rate);
        formant2.bandpass(780 + 240 * open, 7, wav_rate);
        formant3.bandpass(2300, 9, wav_rate);
        double voice =
            formant1.run(source) + 0.55 * formant2.run(source) + 0.15 * formant3.run(source);
        double envelope = smoothstep(0.0, 0.05, t) * (1 - smoothstep(0.55, 1.0, u) * 0.9);
        out[i] = tone.run(voice) * envelope;
    }
    finish(out, 0.85, 0.004, 0.06);
    return out;
}

// A swallowed mouthful: a short dull "gl" that drops in pitch, then a
// bubble "oop" that glides up faster and faster and is gone as it climbs.
Signal make_gulp() {
    const double length = 0.21;
    const int n = static_cast<int>(length * wav_rate);
    Signal out(n);
    Noise noise(0x6A17u);
    Biquad body;
    body.lowpass(2400, 0.9, wav_rate);
    double phase_low = 0, phase_bubble = 0;
    for (int i = 0; i < n; i++) {
        double t = static_cast<double>(i) / wav_rate;
        // "gl": 330 Hz falling to 130 Hz within 60 ms.
        double low_pitch = 130 + 200 * exp(-t / 0.025);
        phase_low += low_pitch / wav_rate;
        double low = sin(2 * pi * phase_low) * smoothstep(0.0, 0.006, t) * exp(-t / 0.03);
        low += 0.15 * noise.next() * smoothstep(0.0, 0.004, t) * exp(-t / 0.01);
        // "oop": a bubble from 220 Hz, rising ever faster past 1.5 kHz while
        // it dies away; it never holds a pitch.
        double b = t - 0.06;
        double bubble = 0;
        if (b > 0) {
            double bubble_pitch = 220 * exp(b / 0.06 + (b / 0.11) * (b / 0.11));
            phase_bubble += bubble_pitch / wav_rate;
            double shape = sin(2 * pi * phase_bubble) + 0.2 * sin(4 * pi * phase_bubble);
            bubble =
                shape * smoothstep(0.0, 0.01, b) * exp(-b / 0.03) * (1 - smoothstep(0.06, 0.11, b));
        }
        out[i] = body.run(0.9 * low + 1.2 * bubble);
    }
    finish(out, 0.85, 0.004, 0.03);
    return out;
}

// Water splash: a bright burst of noise that darkens as it dies away, a
// lower slosh under it, and droplets plinking back into the water.
Signal make_splash() {
    const double length = 0.75;
    const int n = static_cast<int>(length * wav_rate);
    Signal out(n, 0.0);
    Noise noise(0x5B1Au);
    Biquad hiss, hiss2, slosh, body;
    slosh.lowpass(420, 0.8, wav_rate);
    body.bandpass(1300, 1.2, wav_rate);
    for (int i = 0; i < n; i++) {
        double t = static_cast<double>(i) / wav_rate;
        double white = noise.next();
        double cutoff = 650 + 7000 * exp(-t / 0.09);
        hiss.lowpass(cutoff, 0.6, wav_rate);
        hiss2.lowpass(cutoff, 0.6, wav_rate);
        double burst = hiss2.run(hiss.run(white));
        double burst_env =
            smoothstep(0.0, 0.006, t) * (0.35 + 0.65 * exp(-t / 0.05)) * exp(-t / 0.2);
        double slosh_env = smoothstep(0.01, 0.09, t) * exp(-t / 0.22);
        out[i] = 0.9 * burst * burst_env + 2.2 * slosh.run(white) * slosh_env +
                 0.5 * body.run(white) * burst_env;
    }
    // Droplets: short rising plinks scattered through the tail.
    for (int d = 0; d < 11; d++) {
        double start = noise.between(0.07, 0.55);
        double pitch = noise.between(900, 2100);
        double loudness = noise.between(0.08, 0.2) * exp(-(start - 0.07) / 0.35);
        double phase = 0;
        int first = static_cast<int>(start * wav_rate);
        for (int i = first; i < n && i < first + static_cast<int>(0.06 * wav_rate); i++) {
            double b = static_cast<double>(i - first) / wav_rate;
            phase += pitch * (1 + 0.8 * b / 0.03) / wav_rate;
            out[i] += loudness * sin(2 * pi * phase) * smoothstep(0.0, 0.002, b) * exp(-b / 0.012);
        }
    }
    finish(out, 0.85, 0.004, 0.08);
    return out;
}

// ------------------------------------------------------------ the module

// Pitched samples hold a whole number of cycles of `period` frames, so their
// loops join without a seam; C-5 then sounds at 261.63 Hz.
constexpr double c5_hz = 261.6256;
constexpr double design_rate = 64 * c5_hz;  // the lead and the pluck at C-5

// One cycle of a band-limited wave given by its harmonic amplitudes and
// phases, scaled to a peak of 1.
std::vector<double> cycle(int period, const std::vector<double> &harmonics,
                          const std::vector<double> &phases = {}) {
    std::vector<double> wave(period, 0.0);
    for (int i = 0; i < period; i++)
        for (size_t k = 1; k <= harmonics.size(); k++)
            wave[i] += harmonics[k - 1] *
                       sin(2 * pi * k * i / period + (phases.empty() ? 0.0 : phases[k - 1]));
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    for (double &v : wave) v /= peak;
    return wave;
}

// The same harmonics with the phases, out of a few hundred fixed-seed tries,
// that give the lowest peak for their power. The ear hardly hears the phases
// of a steady tone, but a wave whose peaks do not pile up carries more sound
// in the same range of sample values.
std::vector<double> dense_cycle(int period, const std::vector<double> &harmonics) {
    Noise noise(0x1EADu);
    std::vector<double> best;
    double best_power = 0;
    for (int attempt = 0; attempt < 300; attempt++) {
        std::vector<double> phases;
        for (size_t k = 0; k < harmonics.size(); k++) phases.push_back(pi * noise.next());
        std::vector<double> wave = cycle(period, harmonics, phases);
        double power = 0;
        for (double v : wave) power += v * v;
        if (power > best_power) {
            best_power = power;
            best = wave;
        }
    }
    return best;
}

// A sustained instrument: attack, decay to `sustain`, then a looped stretch
// of `loop_cycles` whole cycles at the sustain level. The envelope times
// hold for a note of `typical_hz`; C-5 sounds at c5_hz.
it::Sample sustained(const char *name, int period, double typical_hz,
                     const std::vector<double> &wave, double attack_s, double decay_s,
                     double sustain, int decay_cycles, int loop_cycles, double level) {
    it::Sample sample;
    sample.name = name;
    sample.c5_speed = static_cast<uint32_t>(lrint(period * c5_hz));
    int decay_frames = decay_cycles * period;
    int frames = decay_frames + loop_cycles * period;
    double step = 1 / (period * typical_hz);
    Signal s(frames);
    for (int i = 0; i < frames; i++) {
        double t = i * step;
        double end = decay_frames * step;
        double envelope = sustain;
        if (i < decay_frames)
            envelope = sustain + (1 - sustain) * exp(-t / decay_s) * (1 - t / end);
        envelope *= smoothstep(0.0, attack_s, t);
        s[i] = level * envelope * wave[i % period];
    }
    sample.pcm = to_pcm(s);
    sample.loop = true;
    sample.loop_begin = decay_frames;
    sample.loop_end = frames;
    return sample;
}

it::Sample make_lead() {
    // A soft pulse, 30% duty, with its upper harmonics rolled off.
    std::vector<double> harmonics;
    for (int k = 1; k <= 24; k++)
        harmonics.push_back(sin(pi * k * 0.3) / k / (1 + (k / 9.0) * (k / 9.0)));
    return sustained("Lead", 64, c5_hz, dense_cycle(64, harmonics), 0.004, 0.09, 0.9, 80, 8, 1.0);
}

it::Sample make_bass() {
    // A round sawtooth with a strong fundamental, played an octave or so down
    // (a long cycle keeps its frame rate up there).
    std::vector<double> harmonics;
    for (int k = 1; k <= 20; k++) harmonics.push_back((k == 1 ? 1.6 : 1.0) / k / (1 + k / 6.0));
    return sustained("Bass", 256, c5_hz / 2, cycle(256, harmonics), 0.003, 0.12, 0.85, 24, 4, 1.0);
}

// A plucked bell-like tone for the chord arpeggios; it dies away by itself.
it::Sample make_pluck() {
    it::Sample sample;
    sample.name = "Pluck";
    sample.c5_speed = static_cast<int>(lrint(64 * c5_hz));
    std::vector<double> wave = cycle(64, {1.0, 0.0, 0.33, 0.0, 0.12, 0.0, 0.05});  // near triangle
    std::vector<double> bright = cycle(64, {0.0, 1.0, 0.0, 0.4});
    const int frames = static_cast<int>(0.3 * design_rate);
    Signal s(frames);
    for (int i = 0; i < frames; i++) {
        double t = i / design_rate;
        double envelope =
            smoothstep(0.0, 0.003, t) * exp(-t / 0.07) * (1 - smoothstep(0.2, 0.3, t));
        s[i] = 0.9 * envelope * (wave[i % 64] + 0.35 * exp(-t / 0.02) * bright[i % 64]) / 1.35;
    }
    sample.pcm = to_pcm(s);
    return sample;
}

it::Sample make_kick() {
    it::Sample sample;
    sample.name = "Kick";
    const int frames = static_cast<int>(0.3 * wav_rate);
    Signal s(frames);
    double phase = 0;
    for (int i = 0; i < frames; i++) {
        double t = static_cast<double>(i) / wav_rate;
        phase += (48 + 120 * exp(-t / 0.035)) / wav_rate;
        double envelope =
            smoothstep(0.0, 0.002, t) * exp(-t / 0.13) * (1 - smoothstep(0.22, 0.3, t));
        // Driven a little into a soft clip: a rounder, fuller thump.
        s[i] = envelope * tanh(2 * sin(2 * pi * phase)) / tanh(2.0);
    }
    sample.pcm = to_pcm(s);
    return sample;
}

it::Sample make_snare() {
    it::Sample sample;
    sample.name = "Snare";
    const int frames = static_cast<int>(0.22 * wav_rate);
    Noise noise(0x5A4Eu);
    Biquad rattle;
    rattle.highpass(1200, 0.7, wav_rate);
    Signal s(frames);
    double phase = 0;
    for (int i = 0; i < frames; i++) {
        double t = static_cast<double>(i) / wav_rate;
        phase += (185 + 40 * exp(-t / 0.01)) / wav_rate;
        double attack = smoothstep(0.0, 0.0015, t);
        double tail = 1 - smoothstep(0.16, 0.22, t);
        double drum = sin(2 * pi * phase) * exp(-t / 0.035);
        double wires = rattle.run(noise.next()) * exp(-t / 0.055);
        s[i] = attack * tail * (0.45 * drum + 0.75 * wires);
    }
    double scale = 0.9 / peak_of(s);
    for (double &v : s) v *= scale;
    sample.pcm = to_pcm(s);
    return sample;
}

it::Sample make_hat() {
    it::Sample sample;
    sample.name = "Hat";
    const int frames = static_cast<int>(0.07 * wav_rate);
    Noise noise(0x4A7u);
    Biquad high1, high2;
    high1.highpass(6500, 0.7, wav_rate);
    high2.highpass(6500, 0.7, wav_rate);
    Signal s(frames);
    for (int i = 0; i < frames; i++) {
        double t = static_cast<double>(i) / wav_rate;
        double envelope =
            smoothstep(0.0, 0.001, t) * exp(-t / 0.014) * (1 - smoothstep(0.05, 0.07, t));
        s[i] = envelope * high2.run(high1.run(noise.next()));
    }
    double scale = 0.9 / peak_of(s);
    for (double &v : s) v *= scale;
    sample.pcm = to_pcm(s);
    return sample;
}

// Sample numbers in the module, and the channels of the arrangement.
enum { lead_sample = 1, bass_sample, pluck_sample, kick_sample, snare_sample, hat_sample };
enum {
    lead_channel,
    arp_channel,
    bass_channel,
    kick_channel,
    snare_channel,
    hat_channel,
    channels
};

constexpr int rows_per_bar = 16;  // sixteenth notes; four rows a beat
constexpr int bars_per_pattern = 4;

// "C5", "F#4", "Bb3" -> the tracker's note number (C-5 = 60).
int note_number(const std::string &name) {
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    int note = semitones[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') note++, i++;
    if (name[i] == 'b') note--, i++;
    return note + 12 * (name[i] - '0');
}

// A melodic line in eighth notes: a note name starts a note, "-" holds it,
// "." silences it with a quick fade.
void write_line(it::Pattern &p, int channel, int sample, int volume, const std::string &line,
                bool vibrato) {
    std::istringstream words(line);
    std::string word;
    int row = 0, held = 0;
    bool sounding = false;
    while (words >> word) {
        if (word == "|") continue;
        it::Cell &cell = p.at(row, channel);
        if (word == "-") {
            held++;
            if (vibrato && sounding && held >= 2) {
                cell.command = it::effect('H');
                cell.param = 0x43;
                p.at(row + 1, channel) = cell;
            }
        } else if (word == ".") {
            if (sounding) {
                cell.command = it::effect('D');
                cell.param = 0x0C;  // slide the volume down 12 a tick
            }
            sounding = false;
        } else {
            cell.note = note_number(word);
            cell.sample = sample;
            cell.volume = volume;
            sounding = true;
            held = 0;
        }
        row += 2;
    }
    if (row != p.rows)
        fprintf(stderr, "make_sounds: a line of %d rows in a %d-row pattern\n", row, p.rows);
}

struct Chord {
    int root;                // note number of the root in the bass octave
    std::vector<int> tones;  // semitones above the root
};

Chord chord(const std::string &name) {
    bool minor = name.size() > 1 && name.back() == 'm';
    std::string root = name.substr(0, minor ? name.size() - 1 : name.size());
    int note = note_number(root + "3");
    if (note < note_number("E3")) note += 12;  // keep the bass between E3 and D#4
    return {note, minor ? std::vector<int>{0, 3, 7} : std::vector<int>{0, 4, 7}};
}

// Bass and arpeggio from the chords, one or two chords a bar ("F G").
void write_harmony(it::Pattern &p, const std::vector<std::string> &bars, bool busy) {
    for (int bar = 0; bar < bars_per_pattern; bar++) {
        std::istringstream words(bars[bar]);
        std::vector<Chord> chords;
        std::string word;
        while (words >> word) chords.push_back(chord(word));
        int span = rows_per_bar / static_cast<int>(chords.size());
        for (size_t c = 0; c < chords.size(); c++) {
            const Chord &ch = chords[c];
            int first = bar * rows_per_bar + static_cast<int>(c) * span;
            // Bass: root on the beat, its octave on the off-beat.
            for (int r = 0; r < span; r += 2) {
                it::Cell &cell = p.at(first + r, bass_channel);
                bool on_beat = r % 4 == 0;
                cell.note = ch.root + (on_beat ? 0 : 12);
                cell.sample = bass_sample;
                cell.volume = on_beat ? 64 : 56;
            }
            // Arpeggio: chord tones an octave above the bass, up and down.
            static const int up_down[4] = {0, 1, 2, 1};
            int step = busy ? 1 : 2;
            for (int r = 0; r < span; r += step) {
                int index = up_down[(r / step) % 4];
                it::Cell &cell = p.at(first + r, arp_channel);
                cell.note = ch.root + 12 + ch.tones[index] + (busy && (r / step) % 8 >= 4 ? 12 : 0);
                cell.sample = pluck_sample;
                cell.volume = busy ? (r % 4 == 0 ? 48 : 34) : 44;
            }
        }
    }
}

// Drums, one bar a string of sixteenths: 'X' loud, 'x' normal, 'o' soft.
void write_drums(it::Pattern &p, int bar, int channel, int sample, const char *steps, int loud) {
    for (int r = 0; r < rows_per_bar; r++) {
        char c = steps[r];
        if (c == '.') continue;
        it::Cell &cell = p.at(bar * rows_per_bar + r, channel);
        cell.note = it::note_c5;
        cell.sample = sample;
        cell.volume = c == 'X' ? loud : c == 'x' ? loud * 3 / 4 : loud / 2;
    }
}

struct Section {
    std::vector<std::string> chords;  // per bar
    std::string melody;               // eighth notes over the four bars
    bool busy;                        // sixteenth arpeggios and hats
    bool fill;                        // a snare fill in the last bar
};

it::Pattern make_pattern(const Section &section) {
    it::Pattern p(rows_per_bar * bars_per_pattern, channels);
    write_line(p, lead_channel, lead_sample, 60, section.melody, true);
    write_harmony(p, section.chords, section.busy);
    for (int bar = 0; bar < bars_per_pattern; bar++) {
        bool last = bar == bars_per_pattern - 1;
        write_drums(p, bar, kick_channel, kick_sample, "X.......X.x.....", 64);
        if (last && section.fill)
            write_drums(p, bar, snare_channel, snare_sample, "....X...x.ooxxXX", 60);
        else
            write_drums(p, bar, snare_channel, snare_sample, "....X.......X...", 60);
        write_drums(p, bar, hat_channel, hat_sample,
                    section.busy ? "xoxoxoxoxoxoxoxo" : "x.o.x.o.x.o.x.o.", 36);
    }
    return p;
}

it::Module make_music() {
    it::Module m;
    m.name = "Brinehop";
    m.speed = 6;
    m.tempo = 128;  // 128 beats a minute, four rows a beat
    // The game's module player leaves the mixing volume aside, so the
    // music's loudness lives in its samples and note volumes: the parts play
    // near full scale and the mixing volume only keeps other players' renders
    // clear of clipping.
    m.global_volume = 128;
    m.mix_volume = 48;
    m.channel_pan = {32, 46, 32, 32, 26, 40};
    m.channel_volume = {64, 64, 64, 64, 64, 64};
    m.samples = {make_lead(), make_bass(), make_pluck(), make_kick(), make_snare(), make_hat()};

    // Sixteen bars in C major: a tune (A), its answer (A'), a bridge (B) and
    // a turnaround (B') that leads back to the top.
    const Section a = {{"C", "Am", "F", "G"},
                       "C5 . E5 G5 C6 - G5 . | A5 - G5 E5 C5 - E5 - | "
                       "F5 - A5 - C6 - A5 F5 | G5 - F5 - D5 - B4 -",
                       false,
                       false};
    const Section a2 = {{"C", "Am", "F G", "C"},
                        "C5 . E5 G5 C6 - E6 - | C6 B5 A5 - E5 - A5 - | "
                        "F5 A5 C6 A5 B5 - D6 - | C6 - - - . . G5 .",
                        false,
                        false};
    const Section b = {{"F", "G", "Em", "Am"},
                       "A5 - F5 A5 C6 - A5 - | B5 - G5 B5 D6 - B5 - | "
                       "G5 - E5 G5 B5 - G5 E5 | A5 - - - C6 - E6 -",
                       true,
                       false};
    const Section b2 = {{"F", "G", "C Am", "G"},
                        "F6 - E6 D6 C6 - A5 - | D6 - C6 B5 G5 - B5 - | "
                        "C6 - E6 - A5 - C6 - | B5 - D6 - G5 - . .",
                        true,
                        true};
    Section a_busy = a, a2_busy = a2;
    a_busy.busy = a2_busy.busy = true;
    m.patterns = {make_pattern(a),  make_pattern(a2),     make_pattern(b),
                  make_pattern(b2), make_pattern(a_busy), make_pattern(a2_busy)};
    // Tune, bridge, tune again with busier backing, bridge; then round again.
    m.orders = {0, 1, 2, 3, 4, 5, 2, 3};
    return m;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_sounds <folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = write_wav(dir + "/burp.wav", make_burp()) &&
              write_wav(dir + "/gulp.wav", make_gulp()) &&
              write_wav(dir + "/splash.wav", make_splash()) &&
              it::write_module(make_music(), dir + "/music.it");
    return ok ? 0 : 1;
}
