// Preloaded into the game by tests/scripts/lost_display.sh: the X server is
// killed at the very moment the game writes to it, so that the write meets a
// connection that has just hung up, every time rather than by chance.
//
//   BRINEHOP_HANG_UP_SERVER  the X server's process id
//   BRINEHOP_HANG_UP_AFTER   how long after the game's first frame to wait,
//                            in ms, before the next write to the X server is
//                            the one
//   BRINEHOP_HANG_UP_IN      "flip": only a write made while the game shows a
//                            frame (SDL_Flip); anything else: any write
//
// The server is killed with SIGKILL and the write goes on once the game's end
// of the connection has seen the hang-up, so it fails with EPIPE (and raises
// SIGPIPE). The probe says on standard error neither more nor less than the
// game: nothing.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
pid_t server = 0;
long after_ms = 0;
bool flips_only = false;
bool armed = false;
int flipping = 0;      // inside SDL_Flip
bool flipped = false;  // the first frame has been shown
timespec first_flip{};

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void read_settings() {
    const char *pid = getenv("BRINEHOP_HANG_UP_SERVER");
    const char *after = getenv("BRINEHOP_HANG_UP_AFTER");
    const char *in = getenv("BRINEHOP_HANG_UP_IN");
    if (pid == nullptr || after == nullptr) return;
    server = static_cast<pid_t>(atol(pid));
    after_ms = atol(after);
    flips_only = in != nullptr && strcmp(in, "flip") == 0;
    armed = server > 0;
}

long ms_since_first_flip() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - first_flip.tv_sec) * 1000 + (now.tv_nsec - first_flip.tv_nsec) / 1000000;
}

// A socket whose far end is an X server's: its address names X11-unix, in the
// file system or in the abstract namespace.
bool x_server_socket(int fd) {
    sockaddr_un peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0) return false;
    if (peer.sun_family != AF_UNIX || size <= sizeof peer.sun_family) return false;
    const size_t path_size = size - sizeof peer.sun_family;
    static const char mark[] = "X11-unix";
    return memmem(peer.sun_path, path_size, mark, sizeof mark - 1) != nullptr;
}

// Kills the server when this write is the one, and waits until the hang-up
// has reached this end of the connection.
void hang_up_before_writing(int fd) {
    if (!armed || !flipped || (flips_only && flipping == 0) || ms_since_first_flip() < after_ms)
        return;
    if (!x_server_socket(fd)) return;
    armed = false;
    const int saved = errno;
    kill(server, SIGKILL);
    pollfd watched = {fd, POLLRDHUP, 0};
    for (int waited = 0; waited < 5000; waited += 10) {
        if (poll(&watched, 1, 10) > 0 && (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0)
            break;
    }
    errno = saved;
}
}  // namespace

extern "C" {
ssize_t writev(int fd, const iovec *iov, int count) {
    hang_up_before_writing(fd);
    return next<ssize_t (*)(int, const iovec *, int)>("writev")(fd, iov, count);
}

ssize_t write(int fd, const void *data, size_t size) {
    hang_up_before_writing(fd);
    return next<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

ssize_t sendmsg(int fd, const msghdr *message, int flags) {
    hang_up_before_writing(fd);
    return next<ssize_t (*)(int, const msghdr *, int)>("sendmsg")(fd, message, flags);
}

// SDL 1.2's flip, on either library: the writes it makes are the frame's.
int SDL_Flip(void *surface) {
    if (!flipped) clock_gettime(CLOCK_MONOTONIC, &first_flip);
    flipped = true;
    flipping++;
    const int answer = next<int (*)(void *)>("SDL_Flip")(surface);
    flipping--;
    return answer;
}
}
