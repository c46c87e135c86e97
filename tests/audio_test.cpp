#include "audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/platform.h"
#include "platform/sdl_library.h"
#include "shell/shell.h"
#include "support.h"

namespace {
// What the mixer hands on, period by period, as its post effect sees it:
// every channel and the music mixed, in the mixer's own format.
struct MixerOutput {
    std::vector<Sint16> samples;  // left, right, left, ...
    std::vector<int> period_bytes;
};
MixerOutput mixer_output;

void capture_output(int, void *stream, int len, void *) {
    mixer_output.period_bytes.push_back(len);
    const Sint16 *s = static_cast<const Sint16 *>(stream);
    mixer_output.samples.insert(mixer_output.samples.end(), s, s + len / 2);
}

// Starts capturing the mixer's output. Called with the mixer's lock held (one
// thread may take it again), the capture begins with the first period mixed
// once the lock is let go, so none is missed.
void start_capture() {
    SDL_LockAudio();
    mixer_output = MixerOutput{};
    Mix_RegisterEffect(MIX_CHANNEL_POST, capture_output, nullptr, nullptr);
    SDL_UnlockAudio();
}

// Waits until `periods` periods are in since start_capture(), stops
// capturing and returns them.
MixerOutput captured_periods(size_t periods) {
    for (int waited = 0; waited < 5000; waited += 10) {
        SDL_LockAudio();
        const bool enough = mixer_output.period_bytes.size() >= periods;
        SDL_UnlockAudio();
        if (enough) break;
        SDL_Delay(10);
    }
    SDL_LockAudio();
    Mix_UnregisterEffect(MIX_CHANNEL_POST, capture_output);
    MixerOutput output = mixer_output;
    SDL_UnlockAudio();
    return output;
}

// Captures the mixer's output from now on, waits until `periods` periods
// are in, and returns them.
MixerOutput capture_periods(size_t periods) {
    start_capture();
    return captured_periods(periods);
}

// The mixer opened for real (on SDL's dummy driver) with the generated music
// and effects, loaded from the build's run-time folder.
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        original = std::filesystem::current_path();
        std::filesystem::current_path(BRINEHOP_RUN_DIR);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(init_audio(), 0);
        open = true;
    }
    void TearDown() override {
        if (audio_muted() != 0) toggle_mute();  // the next case starts unmuted
        if (open) shutdown_audio();
        SDL_Quit();
        std::filesystem::current_path(original);
    }
    // The mixer's audio thread runs the fade; give it up to five seconds.
    static bool wait_until_fade_in_is_over() {
        for (int waited = 0; waited < 5000; waited += 20) {
            if (Mix_FadingMusic() == MIX_NO_FADING) return true;
            SDL_Delay(20);
        }
        return false;
    }
    std::filesystem::path original;
    bool open = false;
};

TEST_F(AudioTest, NothingPlaysAfterLoading) {
    EXPECT_EQ(current_track, -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    for (int effect = burp; effect <= splash; effect++) EXPECT_EQ(effect_channels[effect], -1);
}

TEST_F(AudioTest, MixerRunsAtTheGamesFormat) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);
}

// The mixer's period is its buffer: an effect asked for waits up to a period
// before it is mixed. It must be shorter than a pass of the game (40 ms), so
// that effects asked for in two passes are mixed in two periods.
TEST_F(AudioTest, MixerMixesAPeriodOfItsBufferShorterThanAPass) {
    const MixerOutput output = capture_periods(3);
    ASSERT_GE(output.period_bytes.size(), 3u) << "the mixer did not run";
    for (int bytes : output.period_bytes) {
        EXPECT_EQ(bytes, mixer_buffer_frames() * 2 * 2);  // stereo, 16-bit
        EXPECT_LT(bytes / 4 * 1000 / 22050, 40) << "ms";
    }
}

TEST_F(AudioTest, PlayMusicFadesTrackZeroInAtVolume32) {
    play_music(0);
    EXPECT_EQ(current_track, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

// The title loop calls play_music(0) on every pass: after the first call
// nothing may restart the fade or touch the volume.
TEST_F(AudioTest, PlayMusicAgainWhilePlayingChangesNothing) {
    play_music(0);
    ASSERT_TRUE(wait_until_fade_in_is_over());
    Mix_VolumeMusic(100);  // a value play_music never sets
    for (int pass = 0; pass < 200; pass++) play_music(0);
    EXPECT_EQ(current_track, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_NO_FADING);  // a restart would fade in again
    EXPECT_EQ(Mix_VolumeMusic(-1), 100);
}

TEST_F(AudioTest, StopMusicThenPlayStartsAgainWithAFadeIn) {
    play_music(0);
    ASSERT_TRUE(wait_until_fade_in_is_over());
    stop_music();
    EXPECT_EQ(current_track, -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    Mix_VolumeMusic(100);
    play_music(0);
    EXPECT_EQ(current_track, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
}

TEST_F(AudioTest, StopMusicWhenSilentIsHarmless) {
    stop_music();
    stop_music();
    EXPECT_EQ(current_track, -1);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    play_music(0);  // and the music still starts afterwards
    EXPECT_EQ(current_track, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(AudioTest, EachEffectPlaysOnItsOwnChannelAtVolume64) {
    for (SoundEffect effect : {burp, gulp, splash}) {
        SCOPED_TRACE(effect);
        Mix_HaltChannel(-1);
        play_sound(effect);
        EXPECT_EQ(effect_channels[effect], static_cast<int>(effect));
        EXPECT_EQ(Mix_Playing(effect), 1);
        EXPECT_EQ(Mix_Playing(-1), 1);  // no other channel took it
        ASSERT_NE(Mix_GetChunk(effect), nullptr);
        EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(effect), -1), 64);
    }
}

// Two fish in consecutive frames: the second gulp cuts the first off.
TEST_F(AudioTest, AnEffectStartedAgainRestartsInsteadOfDoubling) {
    play_sound(gulp);
    play_sound(gulp);
    EXPECT_EQ(effect_channels[gulp], 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// The last fish: its gulp and the burp sound together.
TEST_F(AudioTest, DifferentEffectsOverlap) {
    play_sound(gulp);
    play_sound(burp);
    EXPECT_EQ(Mix_Playing(gulp), 1);
    EXPECT_EQ(Mix_Playing(burp), 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
}

// Effects asked for while the mixer is held (as it is, in effect, when its
// period covers several passes), with end_pass between the passes: the
// splash asked for in each pass is heard, each start a period after the one
// before; asked for twice in one pass, it starts once.
struct HeldCase {
    const char *name;
    std::vector<int> pass_of_request;  // for each request, the pass it comes in
    int starts;
};

void PrintTo(const HeldCase &c, std::ostream *out) { *out << c.name; }

class EffectsWhileMixerHeld : public AudioTest, public ::testing::WithParamInterface<HeldCase> {};

// Where the splash starts in the mixer's output, as frames from its
// beginning: the chunk's first 64 frames at the effect's volume of 64.
std::vector<size_t> splash_starts(const MixerOutput &output) {
    const Mix_Chunk *chunk = Mix_GetChunk(splash);
    const Sint16 *sound = reinterpret_cast<const Sint16 *>(chunk->abuf);
    constexpr size_t compared = 128;  // 64 frames of two samples
    std::vector<size_t> starts;
    for (size_t at = 0; at + compared <= output.samples.size(); at += 2) {
        bool same = true;
        for (size_t k = 0; k < compared && same; k++)
            same = std::abs(output.samples[at + k] - sound[k] * 64 / MIX_MAX_VOLUME) <= 1;
        if (same) starts.push_back(at / 2);
    }
    return starts;
}

TEST_P(EffectsWhileMixerHeld, EachPassSplashIsHeard) {
    const HeldCase &c = GetParam();
    SDL_LockAudio();
    int pass = 0;
    for (int asked : c.pass_of_request) {
        for (; pass < asked; pass++) end_pass();
        play_sound(splash);
    }
    // Captured from the first period: were the capture started after the
    // lock is let go, the mixer could mix the first start before it.
    start_capture();
    SDL_UnlockAudio();
    const MixerOutput output = captured_periods(c.starts + 2);
    const std::vector<size_t> starts = splash_starts(output);
    ASSERT_EQ(starts.size(), static_cast<size_t>(c.starts));
    for (size_t i = 1; i < starts.size(); i++)
        EXPECT_EQ(starts[i] - starts[i - 1], static_cast<size_t>(mixer_buffer_frames()))
            << "start " << i << " comes a period after the one before";
    EXPECT_EQ(effect_channels[splash], 2);
    EXPECT_EQ(Mix_Playing(-1), 1) << "on its own channel only";
}

INSTANTIATE_TEST_SUITE_P(
    Audio, EffectsWhileMixerHeld,
    ::testing::Values(HeldCase{"OnePass", {0}, 1}, HeldCase{"TwiceInOnePass", {0, 0}, 1},
                      HeldCase{"TwoPasses", {0, 1}, 2}, HeldCase{"TwoPassesApart", {0, 3}, 2},
                      HeldCase{"ThreePasses", {0, 1, 2}, 3},
                      HeldCase{"TwiceInOnePassThenAgain", {0, 0, 1}, 2}),
    [](const ::testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

TEST_F(AudioTest, ShutdownStopsEverythingAndClosesTheMixer) {
    play_music(0);
    play_sound(splash);
    shutdown_audio();
    open = false;
    EXPECT_EQ(current_track, -1);
    int frequency, channels;
    Uint16 format;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 0);
}

// ---------------------------------------------------------------- mute

// The mixer's volumes as a muted or unmuted game leaves them: the music at 0
// or its 32, every channel at 0 or full, and the effects' own volume of 64
// untouched either way.
void expect_volumes(bool muted) {
    EXPECT_EQ(audio_muted(), muted ? 1 : 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), muted ? 0 : 32);
    for (int channel = 0; channel < MIX_CHANNELS; channel++)
        EXPECT_EQ(Mix_Volume(channel, -1), muted ? 0 : MIX_MAX_VOLUME) << "channel " << channel;
    for (SoundEffect effect : {burp, gulp, splash})
        EXPECT_EQ(Mix_VolumeChunk(Mix_GetChunk(effect), -1), 64) << "effect " << effect;
}

// The keys held at each reading, and whether the game is muted after it.
struct MuteCase {
    const char *name;
    std::vector<std::vector<SDLKey>> readings;
    std::vector<bool> muted;
};

void PrintTo(const MuteCase &c, std::ostream *out) { *out << c.name; }

class MuteKey : public AudioTest, public ::testing::WithParamInterface<MuteCase> {};

TEST_P(MuteKey, TogglesOncePerPress) {
    const MuteCase &c = GetParam();
    ASSERT_EQ(c.readings.size(), c.muted.size());
    // Every effect on its channel and the music, so that the volumes apply to
    // sounds that are playing.
    play_music(0);
    for (SoundEffect effect : {burp, gulp, splash}) play_sound(effect);
    Uint8 keys[SDLK_LAST] = {};
    watch_mute_key(keys);  // a reading with nothing held
    for (size_t i = 0; i < c.readings.size(); i++) {
        SCOPED_TRACE("reading " + std::to_string(i));
        for (SDLKey key : c.readings[i]) keys[key] = 1;
        const bool was_muted = audio_muted() != 0;
        EXPECT_EQ(watch_mute_key(keys), was_muted != c.muted[i] ? 1 : 0);
        expect_volumes(c.muted[i]);
        for (SDLKey key : c.readings[i]) keys[key] = 0;
    }
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the music plays on, muted or not";
}

INSTANTIATE_TEST_SUITE_P(
    Audio, MuteKey,
    ::testing::Values(
        MuteCase{"Tap", {{SDLK_m}, {}}, {true, true}},
        MuteCase{"HeldOverManyReadings",
                 {{SDLK_m}, {SDLK_m}, {SDLK_m}, {SDLK_m}},
                 {true, true, true, true}},
        MuteCase{"SecondPressUnmutes", {{SDLK_m}, {}, {SDLK_m}, {}}, {true, true, false, false}},
        MuteCase{"ThirdPressMutesAgain",
                 {{SDLK_m}, {}, {SDLK_m}, {}, {SDLK_m}},
                 {true, true, false, false, true}},
        MuteCase{"WithOtherKeysHeld",
                 {{SDLK_m, SDLK_SPACE, SDLK_LEFT}, {SDLK_m, SDLK_SPACE}, {SDLK_SPACE}},
                 {true, true, true}},
        MuteCase{"OtherKeysDoNothing",
                 {{SDLK_SPACE},
                  {SDLK_RETURN, SDLK_h, SDLK_q, SDLK_ESCAPE, SDLK_y, SDLK_n},
                  {SDLK_F11},
                  {SDLK_n, SDLK_LSHIFT}},
                 {false, false, false, false}}),
    [](const ::testing::TestParamInfo<MuteCase> &info) { return std::string(info.param.name); });

// What starts while muted keeps the volumes of the mute: an effect on its
// channel, the music with its fade-in. Unmuted, both sound at their own
// volumes, and the music has carried on meanwhile.
TEST_F(AudioTest, WhatStartsWhileMutedStaysSilentUntilUnmuted) {
    toggle_mute();
    play_music(0);
    for (SoundEffect effect : {burp, gulp, splash}) {
        play_sound(effect);
        EXPECT_EQ(Mix_Playing(effect), 1) << "the mixer plays the effect, unheard";
    }
    expect_volumes(true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    stop_music();
    play_music(0);  // started afresh, as before a level
    expect_volumes(true);
    toggle_mute();
    expect_volumes(false);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    stop_music();
    play_music(0);
    expect_volumes(false);
}

// ---------------------------------------------------------------- the server

// How much the sound server holds for the game's stream: on sdl12-compat
// 75 ms unless the player has set PULSE_LATENCY_MSEC, even to nothing; on
// classic SDL 1.2 whatever the player chose.
struct LatencyCase {
    const char *name;
    const char *players;  // nullptr: not set
    const char *after;    // on sdl12-compat; on classic SDL, players
};

void PrintTo(const LatencyCase &c, std::ostream *out) { *out << c.name; }

class ServerLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(ServerLatency, PlayersChoiceStands) {
    const LatencyCase &c = GetParam();
    if (c.players == nullptr)
        unsetenv("PULSE_LATENCY_MSEC");
    else
        setenv("PULSE_LATENCY_MSEC", c.players, 1);
    choose_audio_latency();
    const char *now = getenv("PULSE_LATENCY_MSEC");
    const char *expected = on_sdl12_compat() ? c.after : c.players;
    EXPECT_STREQ(now != nullptr ? now : "(not set)", expected != nullptr ? expected : "(not set)");
}

INSTANTIATE_TEST_SUITE_P(Audio, ServerLatency,
                         ::testing::Values(LatencyCase{"NotSet", nullptr, "75"},
                                           LatencyCase{"PlayersOwn", "200", "200"},
                                           LatencyCase{"SetEmpty", "", ""}),
                         [](const ::testing::TestParamInfo<LatencyCase> &info) {
                             return std::string(info.param.name);
                         });

// The mixer is opened with the server's latency in place: init_audio sets it.
TEST(AudioServer, OpeningTheMixerAsksTheServer) {
    unsetenv("PULSE_LATENCY_MSEC");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path original = std::filesystem::current_path();
    std::filesystem::current_path(BRINEHOP_RUN_DIR);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(init_audio(), 0);
    const char *now = getenv("PULSE_LATENCY_MSEC");
    EXPECT_STREQ(now != nullptr ? now : "(not set)", on_sdl12_compat() ? "75" : "(not set)");
    shutdown_audio();
    SDL_Quit();
    std::filesystem::current_path(original);
}

// ---------------------------------------------------------------- start-up

enum class Damage { missing, empty, random_bytes, cut_in_header, cut_in_data };

void damage_file(const std::string &path, Damage damage) {
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    switch (damage) {
        case Damage::missing:
            std::filesystem::remove(path);
            return;
        case Damage::empty:
            bytes.clear();
            break;
        case Damage::random_bytes: {
            std::mt19937 generator(20261215);
            bytes.assign(4096, 0);
            for (char &b : bytes) b = static_cast<char>(generator() & 0xFF);
            break;
        }
        case Damage::cut_in_header:
            bytes.resize(40);  // a WAV's RIFF and fmt chunks, or the module's name
            break;
        case Damage::cut_in_data:
            bytes.resize(bytes.size() / 2);
            break;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

struct BrokenFile {
    const char *name;
    const char *file;
    Damage damage;
    const char *message;
};

void PrintTo(const BrokenFile &broken, std::ostream *out) { *out << broken.name; }

class BrokenSoundFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenSoundFile, EndsStartUpWithItsOneLine) {
    const BrokenFile &broken = GetParam();
    std::string dir = make_run_copy();
    damage_file(dir + "/data/" + broken.file, broken.damage);
    GameRun run = run_game(dir, 20);
    remove_tree(dir);
    EXPECT_EQ(run.status, 1);  // -1 would be a crash or a game that started anyway
    EXPECT_EQ(run.output, broken.message);
}

constexpr const char *track_message = "Unable to load track.\n";
constexpr const char *sound_message = "Unable to load sound.\n";

// A WAV cut short inside its samples is not here: SDL loads the whole frames
// that are there, and the game starts with a shorter sound.
INSTANTIATE_TEST_SUITE_P(
    Startup, BrokenSoundFile,
    ::testing::Values(
        BrokenFile{"MusicMissing", "sounds/music.it", Damage::missing, track_message},
        BrokenFile{"MusicEmpty", "sounds/music.it", Damage::empty, track_message},
        BrokenFile{"MusicRandomBytes", "sounds/music.it", Damage::random_bytes, track_message},
        BrokenFile{"MusicCutInHeader", "sounds/music.it", Damage::cut_in_header, track_message},
        BrokenFile{"MusicCutInData", "sounds/music.it", Damage::cut_in_data, track_message},
        BrokenFile{"BurpMissing", "sounds/burp.wav", Damage::missing, sound_message},
        BrokenFile{"BurpEmpty", "sounds/burp.wav", Damage::empty, sound_message},
        BrokenFile{"BurpRandomBytes", "sounds/burp.wav", Damage::random_bytes, sound_message},
        BrokenFile{"BurpCutInHeader", "sounds/burp.wav", Damage::cut_in_header, sound_message},
        BrokenFile{"GulpMissing", "sounds/gulp.wav", Damage::missing, sound_message},
        BrokenFile{"GulpEmpty", "sounds/gulp.wav", Damage::empty, sound_message},
        BrokenFile{"GulpRandomBytes", "sounds/gulp.wav", Damage::random_bytes, sound_message},
        BrokenFile{"GulpCutInHeader", "sounds/gulp.wav", Damage::cut_in_header, sound_message},
        BrokenFile{"SplashMissing", "sounds/splash.wav", Damage::missing, sound_message},
        BrokenFile{"SplashEmpty", "sounds/splash.wav", Damage::empty, sound_message},
        BrokenFile{"SplashRandomBytes", "sounds/splash.wav", Damage::random_bytes, sound_message},
        BrokenFile{"SplashCutInHeader", "sounds/splash.wav", Damage::cut_in_header, sound_message}),
    [](const ::testing::TestParamInfo<BrokenFile> &info) { return std::string(info.param.name); });

// The music loads before the effects and the first failure ends start-up.
TEST(AudioStartup, OnlyTheFirstFailureIsReported) {
    std::string dir = make_run_copy();
    for (const char *name : {"music.it", "burp.wav", "gulp.wav", "splash.wav"})
        std::filesystem::remove(dir + "/data/sounds/" + name);
    GameRun all_gone = run_game(dir, 20);
    remove_tree(dir);
    EXPECT_EQ(all_gone.status, 1);
    EXPECT_EQ(all_gone.output, track_message);

    dir = make_run_copy();
    std::filesystem::remove(dir + "/data/sounds/gulp.wav");
    std::filesystem::remove(dir + "/data/sounds/splash.wav");
    GameRun two_gone = run_game(dir, 20);
    remove_tree(dir);
    EXPECT_EQ(two_gone.status, 1);
    EXPECT_EQ(two_gone.output, sound_message);
}

// SDL's disk driver initialises fine but cannot open its output file, so
// the mixer is what fails. (A driver name SDL does not know fails SDL_Init
// itself, before the mixer is ever asked.)
TEST(AudioStartup, MixerThatCannotOpenPrintsCantOpenAudio) {
    std::string dir = make_run_copy();
    GameRun run = run_game(
        dir, 20, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent-brinehop-dir/out.raw");
    remove_tree(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Can't open audio.\n");
}
}  // namespace
