/*
 * Checks how birds enter, cross and leave the screen by calling the spawn, update and removal
 * functions and reading the global flock array and its count directly. The fixture replaces the
 * clock, the random numbers and the screen, so positions and birth times are exact. Birds live in
 * slots below the count. Slots above it keep old data, which several tests read on purpose.
 */
#include "world/seabirds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "presentation/video.h"
#include "support.h"

namespace {
// A 640x480 screen, an empty flock, a clock at 7000 ms and scripted rand().
class SeabirdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(make_test_screen(), nullptr);
        use_fake_clock(7000);
        use_scripted_rand({});
        // Clears every slot, not just the live ones, because a spawn leaves the slot's last step
        // in place and a test expects 0 there.
        memset(seabirds, 0, sizeof seabirds);
        seabird_count = 0;
    }
    void TearDown() override {
        free_test_screen();
        restore_platform();
    }
    // Spawns one bird with the given two random numbers and answers its slot.
    static Seabird &spawn(int edge_draw, int height_draw) {
        // Loading a script also restarts the draw count, so the check for two draws holds on each
        // call.
        use_scripted_rand({edge_draw, height_draw});
        spawn_seabird();
        EXPECT_EQ(rand_draws, 2);
        // Needs room in the flock. The reference is to the slot, not the bird: it shows whatever a
        // later removal or spawn puts there.
        return seabirds[seabird_count - 1];
    }
    // Leaves the count alone, so the caller sets it to cover the slots filled.
    static void put_bird(int i, int x, double heading) {
        seabirds[i] = Seabird{x, 100, 4.0, 0.0, heading, 7000};
    }
};
}  // namespace

TEST_F(SeabirdTest, SpawnTakesEdgeThenHeightFromTwoDraws) {
    struct Case {
        int edge_draw, height_draw;
        int x, y;
        double heading;
    } cases[] = {
        {4, 150, 0, 170, 0.0},
        {3, 0, 640, 20, 180.0},
        {1, 199, 640, 219, 180.0},
        {2, 1, 0, 21, 0.0},  // an even first draw and an odd second: the order shows
    };
    for (const Case &c : cases) {
        seabird_count = 0;
        // Gives each case its own birth time, 7040, 7080 and so on, so a stale one would fail.
        advance_clock(40);
        Seabird &bird = spawn(c.edge_draw, c.height_draw);
        EXPECT_EQ(seabird_count, 1);
        EXPECT_EQ(bird.x, c.x);
        EXPECT_EQ(bird.y, c.y);
        EXPECT_EQ(bird.heading, c.heading);
        EXPECT_EQ(bird.speed, 4.0);
        EXPECT_EQ(bird.born, fake_now);
    }
}

TEST_F(SeabirdTest, FullFlockDropsASpawnWithoutDrawing) {
    for (int i = 0; i < 5; i++) spawn(i, 10 * i);
    ASSERT_EQ(seabird_count, 5);
    Seabird before[seabird_capacity];
    memcpy(before, seabirds, sizeof seabirds);

    // Restarts the draw count at 0, so a draw made before the flock is found full would show.
    use_scripted_rand({1, 50});
    spawn_seabird();
    EXPECT_EQ(seabird_count, 5);
    EXPECT_EQ(rand_draws, 0);
    EXPECT_EQ(memcmp(before, seabirds, sizeof seabirds), 0);
}

TEST_F(SeabirdTest, CrossesTheScreenAtFullFrames) {
    spawn(0, 100);  // from the left
    // 160 steps of 4 pixels end exactly on 640. A bird leaves only once it is past the edge, at
    // 644 or at -4.
    for (int frame = 1; frame <= 160; frame++) {
        update_seabirds(1.0);
        ASSERT_EQ(seabird_count, 1) << frame;
        ASSERT_EQ(seabirds[0].x, 4 * frame);
    }
    EXPECT_EQ(seabirds[0].vx, 4.0);  // alive on x = 640 itself
    update_seabirds(1.0);
    EXPECT_EQ(seabird_count, 0);
    // Removal lowers the count but leaves the position in the slot, so it can still be read.
    EXPECT_EQ(seabirds[0].x, 644);

    spawn(1, 100);  // from the right
    for (int frame = 1; frame <= 160; frame++) {
        update_seabirds(1.0);
        ASSERT_EQ(seabird_count, 1) << frame;
        ASSERT_EQ(seabirds[0].x, 640 - 4 * frame);
    }
    EXPECT_EQ(seabirds[0].vx, -4.0);  // alive on x = 0 itself
    update_seabirds(1.0);
    EXPECT_EQ(seabird_count, 0);
    EXPECT_EQ(seabirds[0].x, -4);
}

TEST_F(SeabirdTest, ShortFramesFloorTheStep) {
    struct Case {
        double dt;
        int right_step, left_step;
    } cases[] = {
        {0.0, 0, 0}, {0.1, 0, -1}, {0.24, 0, -1}, {0.25, 1, -1}, {0.42, 1, -2}, {1.0, 4, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dt);
        seabird_count = 2;
        put_bird(0, 300, 0.0);
        put_bird(1, 300, 180.0);
        // Each frame's step is floored by itself, so the loss adds up. At 0.42 the step is 1.68:
        // ten frames move 10 pixels right, but 20 left, since -1.68 floors to -2.
        for (int frame = 1; frame <= 10; frame++) update_seabirds(c.dt);
        EXPECT_EQ(seabird_count, 2);
        EXPECT_EQ(seabirds[0].x, 300 + 10 * c.right_step);
        EXPECT_EQ(seabirds[1].x, 300 + 10 * c.left_step);
        EXPECT_EQ(seabirds[0].vx, c.right_step);
        EXPECT_EQ(seabirds[1].vx, c.left_step);
    }
}

TEST_F(SeabirdTest, ShortFramesKeepBirdsOnTheLeftEdge) {
    for (int i = 0; i < 5; i++) spawn(0, 0);
    // A step of 0.4 floors to 0, so the birds never leave and their slots stay taken.
    for (int frame = 0; frame < 100; frame++) update_seabirds(0.1);
    EXPECT_EQ(seabird_count, 5);
    for (const Seabird &bird : seabirds) EXPECT_EQ(bird.x, 0);
    use_scripted_rand({1, 0});
    spawn_seabird();
    EXPECT_EQ(seabird_count, 5);
    EXPECT_EQ(rand_draws, 0);
}

TEST_F(SeabirdTest, RemovalMovesTheLastBirdInUnmoved) {
    seabird_count = 3;
    put_bird(0, 640, 0.0);  // leaves this frame
    put_bird(1, 100, 0.0);
    put_bird(2, 300, 180.0);  // copied into slot 0, not moved this frame
    update_seabirds(1.0);
    ASSERT_EQ(seabird_count, 2);
    EXPECT_EQ(seabirds[0].x, 300);
    EXPECT_EQ(seabirds[0].heading, 180.0);
    EXPECT_EQ(seabirds[1].x, 104);
    // The bird copied into slot 0 now takes its first step, from 300 to 296.
    update_seabirds(1.0);
    EXPECT_EQ(seabirds[0].x, 296);
    EXPECT_EQ(seabirds[1].x, 108);

    remove_seabird(1);  // the last live bird: only the count drops
    EXPECT_EQ(seabird_count, 1);
    EXPECT_EQ(seabirds[0].x, 296);
    EXPECT_EQ(seabirds[1].x, 108);
}

TEST_F(SeabirdTest, NewBirdKeepsTheSlotsLastStep) {
    Seabird &fresh = spawn(1, 50);  // from the right into a slot never used
    EXPECT_EQ(fresh.vx, 0.0);
    update_seabirds(1.0);
    EXPECT_EQ(seabirds[0].vx, -4.0);

    // A slot left by a bird that flew right keeps its step for the newcomer.
    seabirds[0].x = 644;
    seabirds[0].vx = 4.0;
    seabird_count = 0;
    // Same slot as before: the old step of 4.0 stays, though this bird heads left, until an update
    // writes a new one.
    Seabird &reused = spawn(1, 50);
    EXPECT_EQ(reused.vx, 4.0);
}

TEST_F(SeabirdTest, ScreenSizeComesFromTheSurface) {
    ASSERT_NE(make_test_screen(800, 600), nullptr);
    Seabird &bird = spawn(1, 0);
    EXPECT_EQ(bird.x, 800);
    EXPECT_EQ(bird.y, 50);
    EXPECT_EQ(bird.heading, 180.0);

    seabird_count = 1;
    // Overwrites the spawned bird: 796 steps to 800 and stays, then to 804 and leaves.
    put_bird(0, 796, 0.0);
    update_seabirds(1.0);
    EXPECT_EQ(seabird_count, 1);  // on 800, still on an 800-wide screen
    update_seabirds(1.0);
    EXPECT_EQ(seabird_count, 0);
}
