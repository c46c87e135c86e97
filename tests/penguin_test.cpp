#include "world/penguin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "presentation/video.h"
#include "support.h"
#include "world/ice.h"

namespace {
// A 640x480 screen, 32x32 blocks, an empty grid and a clock at 5000 ms.
class PenguinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(make_test_screen(), nullptr);
        ice_image = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
        ASSERT_NE(ice_image, nullptr);
        use_fake_clock(5000);
        memset(ice_cells, 0, sizeof ice_cells);
        reset_penguin();
    }
    void TearDown() override {
        SDL_FreeSurface(ice_image);
        ice_image = nullptr;
        free_test_screen();
        restore_platform();
    }
    // A present block at grid row r, column c.
    static void put_block(int r, int c) {
        ice_cells[r * ice_columns + c] = IceCell{c * 32 + 16, 480 - r * 32 - 16, 5000};
    }
    static void put_penguin(int x, int y, double heading, double speed, double vx, double vy,
                            int dash_timer = 0, int blocked = 0) {
        penguin = Penguin{x, y, dash_timer, speed, vx, vy, 0.0, heading, blocked};
    }
};

constexpr double drag_1 = 0.951229424500714;  // exp(-0.05): one time unit of drag
}  // namespace

TEST_F(PenguinTest, ResetRestoresTheStartOfALevel) {
    penguin = Penguin{300, 400, 60, 3.0, -2.0, 5.0, 0.5, 200.0, 1};
    reset_penguin();
    EXPECT_EQ(penguin.x, 0);
    EXPECT_EQ(penguin.y, 120);
    EXPECT_EQ(penguin.dash_timer, 0);
    EXPECT_EQ(penguin.speed, 14.0);
    EXPECT_EQ(penguin.vx, 14.0);
    EXPECT_EQ(penguin.vy, 0.0);
    EXPECT_EQ(penguin.thrust, 0.0);
    EXPECT_EQ(penguin.heading, 0.0);
    EXPECT_EQ(penguin.blocked, 0);
}

TEST_F(PenguinTest, FallsFromTheStartIntoTheSeaAndSwims) {
    const int path[8][2] = {{14, 124}, {28, 132}, {42, 144}, {56, 160},
                            {70, 180}, {84, 204}, {98, 232}, {112, 264}};
    for (const auto &point : path) {
        update_penguin(1.0, 0);
        EXPECT_EQ(penguin.x, point[0]);
        EXPECT_EQ(penguin.y, point[1]);
    }
    EXPECT_EQ(penguin.vy, 32.0);
    EXPECT_EQ(penguin.vx, 14.0);
    EXPECT_NEAR(penguin.heading, 293.6294, 0.00005);
    EXPECT_EQ(penguin.speed, 14.0);  // untouched in the air

    update_penguin(1.0, 0);  // the first swim keeps the speed it left the water with
    EXPECT_EQ(penguin.x, 117);
    EXPECT_EQ(penguin.y, 276);
    EXPECT_EQ(penguin.vx, 5.0);
    EXPECT_EQ(penguin.vy, 12.0);
    EXPECT_EQ(penguin.speed, 7.0);
    EXPECT_EQ(penguin.blocked, 0);
}

TEST_F(PenguinTest, KeysTurnThrustAndDash) {
    struct Case {
        const char *name;
        double heading, speed;
        int dash_timer, bits;
        double dt;
        double heading_after, thrust_after;
        int dash_after;
        double speed_after;
    } cases[] = {
        {"LEFT and RIGHT: LEFT wins", 90, 5, 0, 12, 1.0, 105, 0.0, 0, 5 * drag_1},
        {"UP and DOWN: UP wins", 90, 5, 0, 3, 1.0, 90, 0.5, 0, 5 * drag_1 + 0.5},
        {"DOWN never makes speed negative", 90, 1, 0, 2, 1.0, 90, -2.5, 0, 0.0},
        {"UP is capped at 7", 90, 7, 0, 1, 1.0, 90, 0.5, 0, 7.0},
        {"LEFT past a full turn", 350, 5, 0, 4, 1.0, 5, 0.0, 0, 5 * drag_1},
        {"LEFT onto 360 gives 0", 345, 5, 0, 4, 1.0, 0, 0.0, 0, 5 * drag_1},
        {"RIGHT below 0", 5, 5, 0, 8, 1.0, 350, 0.0, 0, 5 * drag_1},
        {"RIGHT from 0", 0, 5, 0, 8, 1.0, 345, 0.0, 0, 5 * drag_1},
        {"turning scales with dt", 0, 5, 0, 4, 0.5, 7.5, 0.0, 0, 5 * 0.9753099120283326},
        {"one correction only", 0, 5, 0, 4, 50.0, 390, 0.0, 0, 5 * 0.0820849986238988},
        {"SPACE arms a dash", 90, 5, 0, 16, 1.0, 90, 0.0, 90, 5 * drag_1},
        {"SPACE does not re-arm a running dash", 90, 5, 50, 16, 1.0, 90, 0.0, 40, 14 * drag_1},
        {"a running dash swims at 14, uncapped", 90, 3, 50, 1, 1.0, 90, 0.5, 40, 14 * drag_1 + 0.5},
        {"a dash running out lets the cap back", 90, 3, 10, 0, 1.0, 90, 0.0, 0, 7.0},
        {"a short frame takes a whole 3 off", 90, 3, 100, 0, 0.25, 90, 0.0, 97,
         14 * 0.9875778004938814},
        {"the last bit of a dash goes to 0", 90, 3, 2, 0, 0.25, 90, 0.0, 0, 7.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put_penguin(320, 400, c.heading, c.speed, 0.0, 0.0, c.dash_timer);
        penguin.thrust = -1.0;
        update_penguin(c.dt, c.bits);
        EXPECT_DOUBLE_EQ(penguin.heading, c.heading_after);
        EXPECT_EQ(penguin.thrust, c.thrust_after);
        EXPECT_EQ(penguin.dash_timer, c.dash_after);
        EXPECT_DOUBLE_EQ(penguin.speed, c.speed_after);
    }
}

TEST_F(PenguinTest, DashCountsDownInWholeSteps) {
    put_penguin(320, 400, 0, 5, 0, 0);
    int expected = 100;
    for (int frame = 1; frame <= 33; frame++) {
        update_penguin(0.25, frame == 1 ? 16 : 0);
        expected -= 3;  // 10 x 0.25 cut up to a whole number
        ASSERT_EQ(penguin.dash_timer, expected) << "frame " << frame;
    }
    update_penguin(0.25, 0);
    EXPECT_EQ(penguin.dash_timer, 0);

    // Held SPACE at full frames: ten updates to run out, then it re-arms.
    put_penguin(320, 400, 0, 5, 0, 0);
    const int held[] = {90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 90};
    for (int value : held) {
        update_penguin(1.0, 16);
        EXPECT_EQ(penguin.dash_timer, value);
    }
}

TEST_F(PenguinTest, KeysDoNothingInTheAir) {
    put_penguin(100, 200, 10, 9, 5, -3, 50);
    penguin.thrust = 0.5;
    update_penguin(1.0, 31);
    EXPECT_EQ(penguin.x, 105);
    EXPECT_EQ(penguin.y, 201);
    EXPECT_EQ(penguin.vy, 1.0);
    EXPECT_EQ(penguin.vx, 5.0);
    EXPECT_DOUBLE_EQ(penguin.heading, 348.69006517301466);  // along the flight, not turned
    EXPECT_EQ(penguin.dash_timer, 50);
    EXPECT_EQ(penguin.speed, 9.0);
    EXPECT_EQ(penguin.thrust, 0.0);
}

TEST_F(PenguinTest, FlightStepsOncePerFrameWhateverTheDt) {
    put_penguin(100, 200, 0, 9, 5, -3);
    update_penguin(3.0, 0);
    EXPECT_EQ(penguin.vy, 9.0);
    EXPECT_EQ(penguin.x, 105);
    EXPECT_EQ(penguin.y, 209);
}

TEST_F(PenguinTest, WaterLineBelongsToTheAir) {
    put_penguin(100, 240, 0, 7, 5, 0);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 105);  // flew its old step and fell
    EXPECT_EQ(penguin.y, 244);
    EXPECT_EQ(penguin.vy, 4.0);

    put_penguin(100, 241, 0, 7, 5, 0);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 107);  // swam along its heading
    EXPECT_EQ(penguin.y, 241);
    EXPECT_EQ(penguin.vx, 7.0);
}

TEST_F(PenguinTest, WrapsAtTheSidesAndStopsAtTopAndBottom) {
    struct Case {
        int x, y;
        double vx, vy;
        int x_after, y_after;
        double vy_after;
    } cases[] = {
        {626, 200, 14, -4, 0, 200, 0.0},      // lands on 640
        {625, 200, 14, -4, 639, 200, 0.0},    // 639 is still on screen
        {2, 200, -5, -4, 639, 200, 0.0},      // lands on -3
        {5, 200, -5, -4, 0, 200, 0.0},        // 0 is still on screen
        {300, 3, 0, -12, 300, 0, 0.0},        // lands on y = -5
        {300, 240, 0, 241, 300, 479, 0.0},    // lands on y = 485
        {300, 240, 0, 235, 300, 479, 239.0},  // lands on 479 itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        put_penguin(c.x, c.y, 0, 7, c.vx, c.vy);
        update_penguin(1.0, 0);
        EXPECT_EQ(penguin.x, c.x_after);
        EXPECT_EQ(penguin.y, c.y_after);
        EXPECT_EQ(penguin.vy, c.vy_after);
    }

    // Swimming down into the bottom: the recorded step is dropped as well.
    put_penguin(300, 478, 270, 8, 0, 7);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.y, 479);
    EXPECT_EQ(penguin.vy, 0.0);
}

TEST_F(PenguinTest, ScreenSizeComesFromTheSurface) {
    ASSERT_NE(make_test_screen(320, 200), nullptr);
    reset_penguin();
    EXPECT_EQ(penguin.y, 50);

    put_penguin(316, 101, 0, 7, 0, 0);  // under a water line at 100
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 0);  // 323 is off a 320-wide screen
    EXPECT_EQ(penguin.vx, 7.0);

    put_penguin(100, 100, 0, 7, 0, 120);  // on the line: in the air
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.y, 199);
    EXPECT_EQ(penguin.vy, 0.0);
}

TEST_F(PenguinTest, SwimmingIntoIceSideways) {
    put_block(3, 10);  // centre (336, 368)
    put_penguin(292, 372, 30, 7, 6, -3);
    update_penguin(1.0, 0);     // the step (6, -3) would end 38 px from the block
    EXPECT_EQ(penguin.x, 286);  // stepped back
    EXPECT_EQ(penguin.y, 372);
    EXPECT_DOUBLE_EQ(penguin.heading, 153.43498074416337);  // (6, -3) turned to (-6, -3)
    EXPECT_EQ(penguin.vx, -5.0);
    EXPECT_EQ(penguin.vy, -2.0);
    EXPECT_DOUBLE_EQ(penguin.speed, 5.6 * drag_1);
    EXPECT_EQ(penguin.blocked, 1);

    update_penguin(1.0, 0);  // a free move clears the latch
    EXPECT_EQ(penguin.x, 282);
    EXPECT_EQ(penguin.y, 370);
    EXPECT_EQ(penguin.blocked, 0);
}

TEST_F(PenguinTest, SwimmingIntoIceFromAbove) {
    build_ice_grid(20);  // the bottom row alone
    put_penguin(100, 420, 270, 8, 0, 7);
    update_penguin(1.0, 0);  // (100, 427) is 38.9 px from the block at (112, 464)
    EXPECT_EQ(penguin.x, 100);
    EXPECT_EQ(penguin.y, 413);
    EXPECT_DOUBLE_EQ(penguin.heading, 90.00001872397223);
    EXPECT_EQ(penguin.vx, 0.0);
    EXPECT_EQ(penguin.vy, -6.0);
    EXPECT_DOUBLE_EQ(penguin.speed, 6.4 * drag_1);
    EXPECT_EQ(penguin.blocked, 1);
}

TEST_F(PenguinTest, BlockedWithNoSideToBounceOff) {
    put_block(3, 10);
    put_penguin(304, 400, 45, 7, 4, -4);
    update_penguin(1.0, 0);  // only the diagonal end point is near the block
    EXPECT_EQ(penguin.x, 304);
    EXPECT_EQ(penguin.y, 400);
    EXPECT_EQ(penguin.heading, 45.0);
    EXPECT_DOUBLE_EQ(penguin.speed, 7 * drag_1);
    EXPECT_EQ(penguin.blocked, 1);
}

TEST_F(PenguinTest, LatchedPenguinIsOnlyPushedOut) {
    put_block(3, 10);
    // Free of the latch, the same spot bounces.
    put_penguin(310, 368, 0, 7, 7, 0);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 303);
    EXPECT_DOUBLE_EQ(penguin.heading, 179.99996255205554);
    EXPECT_DOUBLE_EQ(penguin.speed, 5.6 * drag_1);
    EXPECT_EQ(penguin.vx, -5.0);

    // Latched: no bounce, but 26 px from the block it backs out two steps.
    put_penguin(310, 368, 0, 7, 7, 0, 0, 1);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 296);
    EXPECT_EQ(penguin.y, 368);
    EXPECT_EQ(penguin.heading, 0.0);
    EXPECT_DOUBLE_EQ(penguin.speed, 7 * drag_1);  // drag only
    EXPECT_EQ(penguin.vx, 7.0);
    EXPECT_EQ(penguin.blocked, 1);
}

TEST_F(PenguinTest, IceInTheAir) {
    put_block(7, 10);  // centre (336, 240), on the water line

    put_penguin(336, 190, 0, 10, 0, 10);
    update_penguin(1.0, 0);  // falls towards it: bounces up
    EXPECT_EQ(penguin.y, 176);
    EXPECT_EQ(penguin.vy, -14.0);
    EXPECT_EQ(penguin.speed, 8.0);
    EXPECT_DOUBLE_EQ(penguin.heading, 90.00001872397223);
    EXPECT_EQ(penguin.blocked, 1);

    put_penguin(336, 190, 0, 10, 0, 10, 0, 1);
    update_penguin(1.0, 0);  // latched: stays, gravity still pulls
    EXPECT_EQ(penguin.x, 336);
    EXPECT_EQ(penguin.y, 190);
    EXPECT_EQ(penguin.vy, 14.0);
    EXPECT_EQ(penguin.speed, 10.0);
    EXPECT_DOUBLE_EQ(penguin.heading, 269.99998127602777);

    put_penguin(290, 230, 0, 10, 10, -6);
    update_penguin(1.0, 0);  // flies into its side: bounces back
    EXPECT_EQ(penguin.x, 280);
    EXPECT_EQ(penguin.y, 230);
    EXPECT_EQ(penguin.vx, -10.0);
    EXPECT_EQ(penguin.vy, -2.0);
    EXPECT_EQ(penguin.speed, 8.0);
    EXPECT_DOUBLE_EQ(penguin.heading, 168.69010262095912);
}

TEST_F(PenguinTest, BouncesAfterAStandstill) {
    // Sideways with a (0, 0) step: atan2(-0.0, -0.0) is -pi, -180.0000374 degrees.
    put_block(3, 10);
    put_penguin(310, 368, 45, 0, 0, 0);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.x, 310);
    EXPECT_EQ(penguin.y, 368);
    EXPECT_DOUBLE_EQ(penguin.heading, 179.99996255205554);
    EXPECT_EQ(penguin.blocked, 1);

    // Vertically with a (0, 0) step: atan2(0.0, 0.0) is 0.
    memset(ice_cells, 0, sizeof ice_cells);
    build_ice_grid(20);
    put_penguin(100, 420, 270, 8, 0, 0);
    update_penguin(1.0, 0);
    EXPECT_EQ(penguin.y, 413);
    EXPECT_EQ(penguin.heading, 0.0);
    EXPECT_EQ(penguin.vx, 6.0);
    EXPECT_EQ(penguin.vy, 0.0);
}
