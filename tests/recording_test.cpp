// Recording onto a file: the recording is written beside its place and put
// there when the game ends, so that a replay already there is never lost, a
// game ended abruptly leaves what it recorded, and Ctrl+C or SIGTERM end a
// recorded game as the close button does, with the recording whole.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/replay_file.h"
#include "platform/stop_signals.h"
#include "shell/replay.h"
#include "shell/shell.h"
#include "support.h"

namespace {
using Bytes = std::string;

// The names in folder `path` that begin with `prefix`.
std::vector<std::string> names_in(const std::string &path, const std::string &prefix = "") {
    std::vector<std::string> found;
    DIR *dir = opendir(path.c_str());
    if (dir == nullptr) return found;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(name);
    }
    closedir(dir);
    return found;
}

// A fresh folder of the test's own, removed with what is in it.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char name[] = "/tmp/brinehop_recording_XXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~ScratchFolder() {
        chmod((path + "/locked").c_str(), 0700);
        remove_tree(path);
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
    std::vector<std::string> names(const std::string &prefix = "") const {
        return names_in(path, prefix);
    }
};

Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

long file_size(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// A whole game recorded with the window under this game version.
Bytes old_replay() {
    return read_file(std::string(BRINEHOP_SOURCE_DIR) + "/tests/replays/quit_title_scores.rep");
}

// The built game started with `args` (after its name) on the dummy drivers,
// its standard error into `err_path`; it goes on until it is waited for.
pid_t start_brinehop(const std::vector<std::string> &args, const std::string &err_path) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(BRINEHOP_RUN_DIR) != 0) _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (freopen(err_path.c_str(), "w", stderr) == nullptr) _exit(126);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    std::vector<char *> argv{const_cast<char *>(BRINEHOP_EXE)};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(BRINEHOP_EXE, argv.data());
    _exit(127);
}

// Waits, at most a minute, while the game `pid` runs, until its recording
// holds more than `bytes` bytes: in the part file `part`, or wherever else it
// may be written (over `target`, which held `old`). False when the game ended
// or the recording did not grow.
bool wait_for_recording(pid_t pid, const std::string &part, const std::string &target,
                        const Bytes &old, long bytes) {
    for (int i = 0; i < 3000; i++) {
        if (file_size(part) > bytes) return true;
        if (file_size(target) > bytes && read_file(target) != old) return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        usleep(20000);
    }
    return false;
}

// The game's end: its wait status, or -1 once a minute has gone (then killed).
int wait_for_end(pid_t pid) {
    for (int i = 0; i < 3000; i++) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// The header of a recording made by this game version: the magic word, the
// format, the version's length and text and the seed.
constexpr long header_size = 8 + 1 + 1 + sizeof BRINEHOP_VERSION - 1 + 4;

// --- In the test program --------------------------------------------------

// Three readings of the keys recorded through start_recording(), the last
// with the close request: read back, they come as they were recorded.
void record_three_readings() {
    static Uint8 keys[SDLK_LAST], went_down[SDLK_LAST];
    memset(keys, 0, sizeof keys);
    memset(went_down, 0, sizeof went_down);
    record_keys(keys, went_down, 0, 0);
    keys[SDLK_RETURN] = went_down[SDLK_RETURN] = 1;
    record_keys(keys, went_down, 0, 0);
    record_keys(keys, went_down, 1, 0);
}

// 0 when `bytes` plays back as record_three_readings() recorded it, to the
// game's end; otherwise what came of it.
std::string plays_back_three_readings(const Bytes &bytes) {
    char error[300];
    if (start_playback(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                       "recording", error, sizeof error) != 0)
        return error;
    static Uint8 keys[SDLK_LAST], went_down[SDLK_LAST];
    int close = 0, focus_lost = 0;
    std::string result = "no verdict";
    try {
        for (int i = 0; i < 3; i++) play_back_keys(keys, went_down, &close, &focus_lost);
        if (keys[SDLK_RETURN] != 1 || close != 1) {
            result = "the readings came back otherwise";
        } else {
            finish_playback();
        }
    } catch (const ReplayStop &stop) {
        result = stop.status == 0 ? "" : stop.line;
    }
    stop_playback();
    return result;
}

TEST(RecordingInPlace, AReplayRecordedOverStaysWholeUntilTheGameEnds) {
    ScratchFolder folder;
    const std::string target = folder / "game.rep";
    const Bytes old = old_replay();
    ASSERT_LT(100u, old.size());
    write_file(target, old);

    char error[300];
    ASSERT_EQ(0, start_recording(target.c_str(), error, sizeof error)) << error;
    record_three_readings();
    // The game goes on: the old replay is as it was, and what is recorded so
    // far is in a file of its own beside it, named after it and this process.
    EXPECT_EQ(old, read_file(target));
    const std::string part_prefix = "game.rep.part-" + std::to_string(getpid()) + "-";
    const std::vector<std::string> parts = folder.names(part_prefix);
    ASSERT_EQ(1u, parts.size()) << "no part file " << part_prefix << "N";
    const Bytes so_far = read_file(folder / parts[0]);
    EXPECT_TRUE(
        replay_has_magic(reinterpret_cast<const unsigned char *>(so_far.data()), so_far.size()));
    EXPECT_GT(static_cast<long>(so_far.size()), header_size) << "the readings were not flushed";

    stop_recording();
    // Put in place: the new recording plays back, and nothing else is left.
    EXPECT_EQ("", plays_back_three_readings(read_file(target)));
    EXPECT_EQ(std::vector<std::string>{"game.rep"}, folder.names());
}

// What went wrong after the recording began: nothing takes the place of the
// old replay that is not a whole recording, and whatever was recorded stays in
// its part file, which standard error names.
// Puts the recording's file descriptor on /dev/full, which answers every
// write as a full disk does.
void fill_the_disk(const std::string &, const std::string &part) {
    const int full = open("/dev/full", O_WRONLY);
    for (int fd = 3; fd < 1024; fd++) {
        char link[64], leads_to[4200];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t got = readlink(link, leads_to, sizeof leads_to - 1);
        if (got > 0 && std::string(leads_to, got) == part) dup2(full, fd);
    }
    close(full);
}

void put_a_folder_in_the_way(const std::string &target, const std::string &) {
    unlink(target.c_str());
    mkdir(target.c_str(), 0700);
    write_file(target + "/keep", "x");
}

TEST(RecordingInPlace, OneThatCannotBeWrittenWholeOrPutInPlaceStaysInItsPartFile) {
    const struct {
        const char *name;
        // Done after the recording began, before the readings or after them.
        void (*spoil)(const std::string &target, const std::string &part);
        bool after_readings;
        const char *says;
    } cases[] = {
        {"a folder in the way", put_a_folder_in_the_way, true,
         "cannot put the recording in place as "},
        {"the disk full during the game", fill_the_disk, false,
         "the recording could not be written; it stops here, in "},
        {"the disk full at its end", fill_the_disk, true,
         "the recording could not be written whole; what was written is in "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string target = folder / "game.rep";
        const Bytes old = old_replay();
        write_file(target, old);
        char error[300];
        ASSERT_EQ(0, start_recording(target.c_str(), error, sizeof error)) << error;
        const std::vector<std::string> parts = folder.names("game.rep.part-");
        ASSERT_EQ(1u, parts.size());
        const std::string part = folder / parts[0];
        testing::internal::CaptureStderr();
        if (!c.after_readings) c.spoil(target, part);
        record_three_readings();
        if (c.after_readings) c.spoil(target, part);
        stop_recording();
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(0u, err.find(std::string("brinehop: ") + c.says)) << err;
        EXPECT_NE(std::string::npos, err.find(part)) << err;
        EXPECT_LE(header_size, file_size(part)) << "the part file is gone or empty";
        if (c.spoil == fill_the_disk) {
            EXPECT_EQ(old, read_file(target));
        } else {
            EXPECT_EQ("", plays_back_three_readings(read_file(part)));
        }
    }
}

TEST(RecordingInPlace, ThroughALinkTheReplayItLeadsToIsReplaced) {
    ScratchFolder folder;
    const std::string real = folder / "real.rep", link = folder / "link.rep";
    write_file(real, old_replay());
    ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
    char error[300];
    ASSERT_EQ(0, start_recording(link.c_str(), error, sizeof error)) << error;
    record_three_readings();
    stop_recording();
    struct stat info;
    ASSERT_EQ(0, lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ("", plays_back_three_readings(read_file(real)));
}

TEST(RecordingInPlace, ThoseThatCannotBeRecordedOntoAreRefusedAndLeftAsTheyWere) {
    ScratchFolder folder;
    write_file(folder / "notes.txt", "my notes\n");
    ASSERT_EQ(0, mkdir((folder / "games").c_str(), 0700));
    ASSERT_EQ(0, mkdir((folder / "locked").c_str(), 0500));
    const struct {
        std::string path;
        const char *says;
        bool as_root_too;  // root may write into any folder
    } cases[] = {
        {folder / "notes.txt", "exists and is not a replay; not overwriting it", true},
        {folder / "games", "cannot create", true},
        {"/dev/null", "is not a regular file; not recording onto it", true},
        {folder / "no_such_folder/game.rep", "cannot create", true},
        {"/proc/brinehop_game.rep", "cannot create", true},
        {folder / "locked/game.rep", "cannot create", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        if (!c.as_root_too && geteuid() == 0) continue;
        const ExeRun run = run_brinehop("--record '" + c.path + "'", folder / "stderr");
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(0u, run.err.find("brinehop: ")) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    }
    EXPECT_EQ("my notes\n", read_file(folder / "notes.txt"));
    // No part file was left beside them, nor in the folder recorded onto.
    EXPECT_EQ(3u, folder.names().size());
    EXPECT_EQ(std::vector<std::string>{}, names_in(folder / "games"));
}

// A caught signal, in the test program: the game goes on, the next reading of
// the keys has the close request, and it is recorded as the close button's.
class CaughtSignal : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { ASSERT_EQ(0, open_game_graphics()) << SDL_GetError(); }
    void TearDown() override {
        release_all_keys();
        close_game_graphics();
    }
};

TEST_P(CaughtSignal, EndsTheGameAsTheCloseButtonDoesThenEndsTheProcess) {
    const int signal_number = GetParam();
    const int other = signal_number == SIGINT ? SIGTERM : SIGINT;
    ScratchFolder folder;
    const std::string target = folder / "game.rep";
    char error[300];
    ASSERT_EQ(0, start_recording(target.c_str(), error, sizeof error)) << error;
    catch_stop_signals();
    release_all_keys();
    read_keys();
    EXPECT_EQ(0, close_requested);

    raise(signal_number);
    EXPECT_EQ(signal_number, caught_stop_signal());
    const Uint8 *keys = read_keys();
    EXPECT_EQ(1, close_requested);
    EXPECT_EQ(0, keys[SDLK_q]);
    // A second signal, either one, ends the process at once.
    for (const int s : {signal_number, other}) {
        struct sigaction now;
        ASSERT_EQ(0, sigaction(s, nullptr, &now));
        EXPECT_EQ(SIG_DFL, now.sa_handler) << "signal " << s;
    }
    EXPECT_EXIT(raise(other), testing::KilledBySignal(other), "");

    stop_recording();
    const Bytes bytes = read_file(target);
    char problem[300];
    ASSERT_EQ(0, replay_check(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                              problem, sizeof problem))
        << problem;
    ASSERT_EQ(0, start_playback(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                                "recording", error, sizeof error))
        << error;
    static Uint8 played[SDLK_LAST], went_down[SDLK_LAST];
    int close = 0, focus_lost = 0;
    play_back_keys(played, went_down, &close, &focus_lost);
    EXPECT_EQ(0, close);
    play_back_keys(played, went_down, &close, &focus_lost);
    EXPECT_EQ(1, close) << "the close request was not recorded";
    try {
        finish_playback();
    } catch (const ReplayStop &stop) {
        EXPECT_EQ(0, stop.status) << stop.line;
    }
    stop_playback();

    // Once the recording is in place, the process ends by the signal caught.
    EXPECT_EXIT(end_by_caught_stop_signal(), testing::KilledBySignal(signal_number), "");
}

INSTANTIATE_TEST_SUITE_P(StopSignals, CaughtSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// --- The built game ---------------------------------------------------------

// Ctrl+C or SIGTERM sent to a recorded game on its title screen: it ends by
// that signal, as the shell expects, and leaves a whole recording in place of
// the old one, which --verify plays to its end. Without a recording, the
// signal ends the game at once.
TEST(RecordedGame, EndedByASignalLeavesAWholeRecordingInPlace) {
    const struct {
        const char *name;
        int signal_number;
        bool recording;
    } cases[] = {
        {"Ctrl+C", SIGINT, true},
        {"SIGTERM", SIGTERM, true},
        {"SIGTERM, no recording", SIGTERM, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string target = folder / "game.rep";
        write_file(target, old_replay());
        const std::vector<std::string> args =
            c.recording ? std::vector<std::string>{"--record", target} : std::vector<std::string>{};
        const pid_t pid = start_brinehop(args, folder / "stderr");
        ASSERT_LT(0, pid);
        const std::string part = target + ".part-" + std::to_string(pid) + "-0";
        if (c.recording) {
            // Started, and on its title screen: some passes are recorded.
            ASSERT_TRUE(wait_for_recording(pid, part, target, old_replay(), header_size + 20))
                << read_file(folder / "stderr");
        } else {
            usleep(1500000);
        }
        ASSERT_EQ(0, kill(pid, c.signal_number));
        const int status = wait_for_end(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(c.signal_number, WTERMSIG(status));
        const std::string err = read_file(folder / "stderr");
        EXPECT_EQ(std::string::npos, err.find("brinehop: ")) << err;
        if (!c.recording) {
            EXPECT_EQ(old_replay(), read_file(target));
            continue;
        }
        EXPECT_EQ(-1, file_size(part)) << "the part file was left";
        EXPECT_NE(old_replay(), read_file(target));
        const ExeRun run = run_brinehop("--verify '" + target + "'", folder / "verify_stderr");
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.out.find("0 levels, 0 fish eaten, every level ended "
                                                  "as recorded"))
            << run.out;
    }
}

// A recorded game that ends abruptly (SIGKILL) leaves the old replay whole and
// its own part file, which --verify and --replay play up to where it stops.
TEST(RecordedGame, EndedAbruptlyLeavesTheOldReplayAndAPartThatPlaysToTheCut) {
    ScratchFolder folder;
    const std::string target = folder / "game.rep";
    const Bytes old = old_replay();
    write_file(target, old);
    const pid_t pid = start_brinehop({"--record", target}, folder / "stderr");
    ASSERT_LT(0, pid);
    const std::string part = target + ".part-" + std::to_string(pid) + "-0";
    ASSERT_TRUE(wait_for_recording(pid, part, target, old, header_size + 20))
        << read_file(folder / "stderr");
    ASSERT_EQ(0, kill(pid, SIGKILL));
    wait_for_end(pid);

    EXPECT_EQ(old, read_file(target));
    const long cut_at = file_size(part);
    ASSERT_LT(header_size, cut_at);
    for (const char *option : {"--verify", "--replay"}) {
        SCOPED_TRACE(option);
        const ExeRun run =
            run_brinehop(std::string(option) + " '" + part + "'", folder / "verify_stderr");
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_NE(std::string::npos,
                  run.err.find(part + ": cut short at byte " + std::to_string(cut_at) +
                               ": the recording stops before the game's end (0 levels ended"))
            << run.err;
    }
    const ExeRun old_run = run_brinehop("--verify '" + target + "'", folder / "verify_stderr");
    EXPECT_EQ(0, old_run.status) << old_run.out << old_run.err;
}
}  // namespace
