// The X error handler that tells a display gone with its server (or with the
// compositor under Xwayland) from an error on a live one: on a hung-up
// connection it ends the game with its line and status 1, on a live one it
// passes the error to the handler SDL had set. Connections here are socket
// pairs; the test holds the server's end. Classic SDL 1.2 draws through a
// second connection: killing the window's first one shows there as an error
// about the window, on a connection still alive.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/x11_display.h"

namespace {
// Xlib's XErrorEvent, as its header lays it out.
struct ErrorEvent {
    int type;
    void *display;
    unsigned long resource;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
    unsigned char minor_code;
};

constexpr int bad_access = 10, bad_match = 8, bad_window = 3, bad_drawable = 9, bad_pixmap = 4,
              bad_gc = 13;

// One X connection: the game's end and the server's.
struct Connection {
    int game = -1, server = -1;
};

Connection connect_pair() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    return {ends[0], ends[1]};
}

// The display pointer the handler receives stands for the game's socket.
int fake_connection_number(void *display) { return *static_cast<int *>(display); }

struct EarlierCall {
    int calls;
    void *display;
    void *error;
};
EarlierCall earlier_call = {0, nullptr, nullptr};
int fake_sdl_handler(void *display, void *error) {
    earlier_call = {earlier_call.calls + 1, display, error};
    return 42;
}

enum class ServerEnd {
    none,
    open,
    open_with_unread_data,
    closed,
    closed_with_unread_data,
    shut_for_writing
};

void set_up_server_end(Connection &connection, ServerEnd how) {
    if (how == ServerEnd::open_with_unread_data || how == ServerEnd::closed_with_unread_data) {
        ASSERT_EQ(write(connection.server, "event", 5), 5);
    }
    if (how == ServerEnd::closed || how == ServerEnd::closed_with_unread_data) {
        close(connection.server);
        connection.server = -1;
    }
    if (how == ServerEnd::shut_for_writing) shutdown(connection.server, SHUT_WR);
}
}  // namespace

TEST(DisplayLoss, ErrorsEndTheGameOnlyWhenAConnectionHasHungUp) {
    struct LossCase {
        ServerEnd error_connection;
        ServerEnd other_window_connection;  // ServerEnd::none: the window has one
        int error_code;
        bool lost;
    };
    const LossCase cases[] = {
        // A live display: every error goes on to SDL's handler, unread events or not.
        {ServerEnd::open, ServerEnd::none, bad_access, false},
        {ServerEnd::open, ServerEnd::none, bad_match, false},
        {ServerEnd::open, ServerEnd::none, bad_drawable, false},
        {ServerEnd::open_with_unread_data, ServerEnd::none, bad_access, false},
        {ServerEnd::open_with_unread_data, ServerEnd::none, bad_window, false},
        {ServerEnd::open, ServerEnd::open, bad_drawable, false},
        {ServerEnd::open, ServerEnd::open_with_unread_data, bad_match, false},
        // A server that has gone: whatever Xlib reported first, the game ends.
        {ServerEnd::closed, ServerEnd::none, bad_drawable, true},
        {ServerEnd::closed, ServerEnd::none, bad_window, true},
        {ServerEnd::closed, ServerEnd::none, bad_access, true},
        {ServerEnd::closed, ServerEnd::none, 150, true},  // an extension's error, as MIT-SHM's
        {ServerEnd::closed_with_unread_data, ServerEnd::none, bad_drawable, true},
        {ServerEnd::closed_with_unread_data, ServerEnd::none, bad_match, true},
        {ServerEnd::shut_for_writing, ServerEnd::none, bad_drawable, true},
        {ServerEnd::closed, ServerEnd::closed, bad_drawable, true},
        // The window's other connection gone, the drawing one still alive.
        {ServerEnd::open, ServerEnd::closed, bad_drawable, true},
        {ServerEnd::open_with_unread_data, ServerEnd::closed_with_unread_data, bad_access, true},
    };
    for (const LossCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "error's connection " << static_cast<int>(c.error_connection)
                     << ", window's other " << static_cast<int>(c.other_window_connection)
                     << ", error code " << c.error_code);
        Connection connection = connect_pair();
        set_up_server_end(connection, c.error_connection);
        Connection other;
        display_watch = {fake_connection_number, fake_sdl_handler, {connection.game, -1}, 1};
        if (c.other_window_connection != ServerEnd::none) {
            other = connect_pair();
            set_up_server_end(other, c.other_window_connection);
            display_watch.window_connections[1] = other.game;
            display_watch.window_connection_count = 2;
        }
        earlier_call = {0, nullptr, nullptr};
        ErrorEvent error = {
            0, &connection.game, 0x400001, 77, static_cast<unsigned char>(c.error_code), 130, 3};
        if (c.lost) {
            EXPECT_EXIT(x_error_arrived(&connection.game, &error), testing::ExitedWithCode(1),
                        "^Brinehop: the connection to the X display was lost\\.\n$");
        } else {
            EXPECT_EQ(x_error_arrived(&connection.game, &error), 42);
            EXPECT_EQ(earlier_call.calls, 1);
            EXPECT_EQ(earlier_call.display, &connection.game);
            EXPECT_EQ(earlier_call.error, &error);
        }
        for (int end : {connection.game, connection.server, other.game, other.server})
            if (end >= 0) close(end);
    }
}

// Before the window exists, only the error's own connection is watched.
TEST(DisplayLoss, WithoutAWindowTheErrorsConnectionDecides) {
    Connection connection = connect_pair();
    display_watch = {fake_connection_number, fake_sdl_handler, {-1, -1}, 0};
    earlier_call = {0, nullptr, nullptr};
    ErrorEvent error = {0, &connection.game, 0x400001, 77, bad_match, 130, 3};
    EXPECT_EQ(x_error_arrived(&connection.game, &error), 42);
    EXPECT_EQ(earlier_call.calls, 1);
    close(connection.server);
    EXPECT_EXIT(x_error_arrived(&connection.game, &error), testing::ExitedWithCode(1),
                "^Brinehop: the connection to the X display was lost\\.\n$");
    close(connection.game);
}

TEST(DisplayLoss, ConnectionHangUpSeenOnlyWhenThePeerHasGone) {
    struct HangUpCase {
        ServerEnd server;
        bool hung_up;
    };
    const HangUpCase cases[] = {
        {ServerEnd::open, false},
        {ServerEnd::open_with_unread_data, false},  // events waiting are no hang-up
        {ServerEnd::closed, true},
        {ServerEnd::closed_with_unread_data, true},
        {ServerEnd::shut_for_writing, true},
    };
    for (const HangUpCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.server));
        Connection connection = connect_pair();
        set_up_server_end(connection, c.server);
        EXPECT_EQ(connection_hung_up(&connection.game, 1, 0), c.hung_up);
        // Beside a live connection and an unwatched one, the answer is the same.
        Connection live = connect_pair();
        const int three[] = {live.game, -1, connection.game};
        EXPECT_EQ(connection_hung_up(three, 3, 0), c.hung_up);
        for (int end : {connection.game, connection.server, live.game, live.server})
            if (end >= 0) close(end);
    }
    const int none[] = {-1, -1};
    EXPECT_FALSE(connection_hung_up(none, 2, 0));  // no socket to watch
}

// Errors about a window, drawable, pixmap or GC that has gone can come just
// before the hang-up of a server closing down: worth a wait of seconds (at a
// load of 14 on two cores a dying Xwayland took over one), bounded, since a
// live server's error goes on to the earlier handler only after it. Others
// are answered at once.
TEST(DisplayLoss, OnlyErrorsAboutVanishedResourcesWaitForAHangUp) {
    for (int code : {bad_window, bad_drawable, bad_pixmap, bad_gc}) {
        EXPECT_GE(hang_up_wait_ms(code), 3000) << code;
        EXPECT_LE(hang_up_wait_ms(code), 10000) << code;
    }
    for (int code : {1, 2, bad_match, bad_access, 11, 14, 16, 17, 150})
        EXPECT_EQ(hang_up_wait_ms(code), 0) << code;
}

// With Xlib loaded (SDL loads it), the game's handlers replace SDL's and keep
// SDL's error handler to pass live errors on to, however often they are
// installed: installed over themselves, they must not pass errors to
// themselves for ever.
TEST(DisplayLoss, HandlersReplaceSdlsAndKeepItToPassErrorsOn) {
    void *xlib = dlopen("libX11.so.6", RTLD_NOW);
    ASSERT_NE(xlib, nullptr) << dlerror();
    using ErrorHandler = int (*)(void *, void *);
    auto set_error_handler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    ASSERT_NE(set_error_handler, nullptr);
    display_watch = {nullptr, nullptr, {-1, -1}, 0};

    set_error_handler(fake_sdl_handler);
    end_game_when_display_lost();
    end_game_when_display_lost();
    EXPECT_EQ(display_watch.earlier_error_handler, fake_sdl_handler);
    EXPECT_NE(display_watch.connection_number, nullptr);
    EXPECT_EQ(set_error_handler(fake_sdl_handler), x_error_arrived);

    // SDL's video restarted: it set its own handler again, and the game's
    // goes back over it.
    end_game_when_display_lost();
    EXPECT_EQ(display_watch.earlier_error_handler, fake_sdl_handler);
    EXPECT_EQ(set_error_handler(nullptr), x_error_arrived);
    dlclose(xlib);
}
