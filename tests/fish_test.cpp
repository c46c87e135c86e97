/*
 * Pins down how the school of fish moves, spawns, meets ice, flees the penguin and gets eaten,
 * mostly by exact numbers. The game keeps its state in globals (fish, fish_count, ice_cells,
 * penguin, particles), so a test fills these, calls one function and reads them back. Random
 * numbers come from a script that answers 1 once it runs out, which makes each chance event a
 * matter of choosing the right draw. The script has to be set before the call, and setting it
 * restarts the count in rand_draws. A second fixture adds a paused mixer to tell which sounds a
 * meal starts.
 */
#include "world/fish.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "effects/particles.h"
#include "presentation/video.h"
#include "support.h"
#include "world/ice.h"
#include "world/penguin.h"

namespace {
// Headings that come out of atan2 on the axes, in this game's degrees.
constexpr double h_left = 180.00003744794446;
// Up is positive although y grows downward: a fish with vy -8 has this heading. The small excess
// over 90 is part of the expected result.
constexpr double h_up = 90.00001872397223;
constexpr double h_down = -90.00001872397223;
// Far finer than the excess of about 0.00002 degrees in the headings above, so a plain 90 or 180
// would not pass for them.
constexpr double tight = 1e-9;

// index is the slot in ice_cells. It matters where several blocks are in reach, because the lowest
// slot is the one reported.
struct Cell {
    int index, x, y;
};

class FishTest : public ::testing::Test {
  protected:
    void SetUp() override {
        make_test_screen();
        use_fake_clock(1000);
        use_scripted_rand({});  // every draw answers 1: no wander, reversal or fright
        memset(ice_cells, 0, sizeof ice_cells);
        // Clears the whole array, not just the live part, since some tests look at records beyond
        // fish_count.
        memset(fish, 0, sizeof fish);
        fish_count = 0;
        fish_eaten = 0;
        particle_count = 0;
        penguin = Penguin{};  // at (0, 0), far from every fish below
    }
    void TearDown() override {
        restore_platform();
        free_test_screen();
    }
};

// Adds blocks without removing earlier ones, so callers that reuse the grid clear it first. The
// stamp 1 makes a cell count as ice; a stamp of 0 means empty.
void place_ice(const std::vector<Cell> &cells) {
    for (const Cell &c : cells) ice_cells[c.index] = IceCell{c.x, c.y, 1};
}

// Speed is fixed at 8, but velocity and heading are taken as given and need not agree with it or
// with each other. Several cases depend on that.
Fish make_fish(int x, int y, double vx, double vy, double heading, int blocked = 0) {
    return Fish{x, y, 8.0, vx, vy, heading, blocked};
}

// Positions and the blocked flag are whole numbers and must match exactly; velocity and heading
// come out of trigonometry and get a tolerance. Speed is checked too, as no frame may change it.
void expect_fish(const Fish &got, const Fish &want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_NEAR(got.vx, want.vx, tight);
    EXPECT_NEAR(got.vy, want.vy, tight);
    EXPECT_NEAR(got.heading, want.heading, tight);
    EXPECT_EQ(got.blocked, want.blocked);
    EXPECT_EQ(got.speed, 8.0);
}
}  // namespace

// ---- one frame of one fish ----

struct FrameCase {
    const char *name;
    // The velocity may be longer than the speed allows. In the spawn case (16, -8) first moves the
    // fish in full from (300, 400) to (316, 392), and only then is cut to length 8: the length is
    // 17.89, so vx becomes 16 * 8 / 17.89 = 7.155.
    Fish start;
    // Scales the movement and also the wander divisor, 50 * dt cut to a whole number. At 0.04 that
    // is 2 and the default draw 1 misses; at 0.02 it is 1, which every draw hits, and the turn is
    // 1 - 45 = -44 degrees.
    double dt;
    // In the case with two blocks the fish steps from y 300 to 308. The block at y 256 is 44 away
    // from the old y, the one at 350 is 42 away from the new y, and each is out of reach from the
    // other. The result 302 is 350 - 48, so the second block decided.
    std::vector<Cell> ice;
    // The distance is taken after the move: in the case "exactly 96 away" the fish has gone from
    // 300 to 308 and the penguin stands at 404. At (0, 0) the penguin is out of reach of these
    // fish.
    int penguin_x, penguin_y;
    // The order is wander, vertical reversal, horizontal reversal, fright. At dt 1 these happen
    // when the draw divides evenly by 50, 75, 150 and 3. A wander hit puts one more draw, the
    // angle, right after the first: 60 turns the fish by 60 - 45 = 15 degrees.
    std::deque<int> draws;  // then 1 for ever
    Fish want;
    // Four for a quiet frame, five with a wander turn, seven when a fright hits and makes its
    // bubble. A changed count would shift the random numbers of all fish that follow.
    long want_draws;
    int want_bubbles;
};

TEST_F(FishTest, OneFrameOfOneFish) {
    // clang-format off
    const FrameCase cases[] = {
        {"plain move",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 0, 0, {},
         make_fish(308, 400, 8, 0, 0), 4, 0},
        {"spawn velocity moves in full, then is capped",
         make_fish(300, 400, 16, -8, 26.5650567), 1.0, {}, 0, 0, {},
         make_fish(316, 392, 7.155417527999327, -3.577708763999664, 26.565056703781107), 4, 0},
        {"rising fish turned at the water line",
         make_fish(300, 244, 0, -8, h_up), 1.0, {}, 0, 0, {},
         make_fish(300, 240, 0, 8, h_down), 4, 0},
        {"ice behind: put back on the rim ahead",
         make_fish(100, 300, 8, 0, 0), 1.0, {{0, 80, 300}}, 0, 0, {},
         make_fish(128, 300, 8, 0, 0, 1), 4, 0},
        {"ice ahead: turned and put back a pixel high",
         make_fish(100, 300, 8, 0, 0), 1.0, {{0, 120, 300}}, 0, 0, {},
         make_fish(72, 299, -8, -9.797174393178826e-16, h_left, 1), 4, 0},
        {"contact goes on: drift by floor of the velocity",
         make_fish(100, 300, 8, 0, 0, 1), 1.0, {{0, 120, 300}}, 0, 0, {},
         make_fish(92, 299, -8, -9.797174393178826e-16, h_left, 1), 4, 0},
        {"both probes touch: the y probe's cell wins",
         make_fish(300, 300, 0, 8, h_down), 1.0, {{0, 300, 256}, {1, 300, 350}}, 0, 0, {},
         make_fish(300, 302, 4.898587196589413e-16, -8, h_up, 1), 4, 0},
        {"contact at dt 0 leaves no velocity",
         make_fish(100, 300, 8, 0, 0), 0.0, {{0, 80, 300}}, 0, 0, {},
         make_fish(128, 300, 0, 0, 0, 1), 4, 0},
        {"fright: bolts away and gives off a bubble",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 350, 400, {1, 1, 1, 3},
         make_fish(308, 400, -8, -9.797174393178826e-16, h_left), 7, 1},
        {"fright from below sends the fish up and left",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 350, 430, {1, 1, 1, 3},
         make_fish(308, 400, -6.50986776965388, -4.649905549752772, 144.46235226256462), 7, 1},
        {"penguin near but the fright draw misses",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 350, 400, {1, 1, 1, 4},
         make_fish(308, 400, 8, 0, 0), 4, 0},
        {"penguin exactly 96 away is not near",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 404, 400, {1, 1, 1, 3},
         make_fish(308, 400, 8, 0, 0), 4, 0},
        {"wander turn",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 0, 0, {50, 60},
         make_fish(307, 397, 7.727406723086859, -2.0705519399406556, 15.0), 5, 0},
        {"wander at dt 0.5: speed x dt x dt per frame",
         make_fish(300, 400, 8, 0, 0), 0.5, {}, 0, 0, {25, 45},
         make_fish(302, 400, 4, 0, 0), 5, 0},
        {"slow start velocity is not capped",
         make_fish(300, 400, 0, -7, h_up), 0.5, {}, 0, 0, {},
         make_fish(300, 396, 0, -7, h_up), 4, 0},
        {"wander draw misses",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 0, 0, {49},
         make_fish(308, 400, 8, 0, 0), 4, 0},
        {"vertical reversal by chance",
         make_fish(300, 400, 6, 2, -18.43495265820501), 1.0, {}, 0, 0, {1, 75},
         make_fish(306, 402, 6, -2, 18.43495265820501), 4, 0},
        {"horizontal reversal by chance",
         make_fish(300, 400, 8, 0, 0), 1.0, {}, 0, 0, {1, 1, 150},
         make_fish(308, 400, -8, 0, -h_left), 4, 0},
        {"side ahead turns the fish, margin holds it",
         make_fish(630, 400, 8, 0, 0), 1.0, {}, 0, 0, {},
         make_fish(608, 400, -8, 0, -h_left), 4, 0},
        {"kept off the left side and the bottom",
         make_fish(20, 460, -8, 0, 180), 1.0, {}, 0, 0, {},
         make_fish(32, 448, -8, 0, -h_left), 4, 0},
        {"small step toward higher x is cut to nothing",
         make_fish(300, 400, 0.8, 0, 0), 0.1, {}, 0, 0, {},
         make_fish(300, 400, 0.8, 0, 0), 4, 0},
        {"small step toward lower x moves a whole pixel",
         make_fish(300, 400, -0.8, 0, 180), 0.1, {}, 0, 0, {},
         make_fish(299, 400, -0.8, 0, -h_left), 4, 0},
        {"dt 0.02: the wander divisor is 1",
         make_fish(300, 400, 8, 0, 0), 0.02, {}, 0, 0, {},
         make_fish(300, 400, 0.11509438581147276, 0.11114532088522601, -44.0), 5, 0},
        {"dt 0.039: still 1",
         make_fish(300, 400, 8, 0, 0), 0.039, {}, 0, 0, {},
         make_fish(300, 400, 0.22443405233237188, 0.21673337572619072, -44.0), 5, 0},
        {"dt 0.04: the divisor is 2",
         make_fish(300, 400, 8, 0, 0), 0.04, {}, 0, 0, {},
         make_fish(300, 400, 8, 0, 0), 4, 0},
        {"dt 0: no turn and no move",
         make_fish(300, 400, 8, 0, 0), 0.0, {}, 0, 0, {0},
         make_fish(300, 400, 8, 0, 0), 4, 0},
    };
    // clang-format on
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cells from the previous case would otherwise stay in the grid and stop this fish.
        memset(ice_cells, 0, sizeof ice_cells);
        place_ice(c.ice);
        penguin.x = c.penguin_x;
        penguin.y = c.penguin_y;
        particle_count = 0;
        fish[0] = c.start;
        fish_count = 1;
        // Replaces whatever the previous case left of its script and sets rand_draws back to 0.
        use_scripted_rand(c.draws);
        update_fish(c.dt);
        expect_fish(fish[0], c.want);
        EXPECT_EQ(rand_draws, c.want_draws);
        EXPECT_EQ(particle_count, c.want_bubbles);
    }
}

TEST_F(FishTest, FrightBubbleIsMadeWhereTheFishNowIs) {
    penguin.x = 350;
    penguin.y = 400;
    fish[0] = make_fish(300, 400, 8, 0, 0);
    fish_count = 1;
    use_scripted_rand({1, 1, 1, 3});
    update_fish(1.0);
    ASSERT_EQ(particle_count, 1);
    // The bubble is at the moved position 308, not at the 300 where the frame began.
    EXPECT_EQ(particles[0].x, 308.0);
    EXPECT_EQ(particles[0].y, 400.0);
    EXPECT_EQ(particles[0].kind, particle_bubble);
    update_fish(1.0);  // the new course shows from the next move on
    // The fright turned vx to -8 after the first move, so this frame takes the fish from 308 back
    // to 300.
    EXPECT_EQ(fish[0].x, 300);
}

// The fish comes from the left, yet is put on the rim at 120 - 48 = 72 with its course reversed.
// The next step of -8 therefore leads away from the block and clears the blocked flag.
TEST_F(FishTest, ContactFromTheFarSideSlipsOffTheRimNextFrame) {
    place_ice({{0, 120, 300}});
    fish[0] = make_fish(100, 300, 8, 0, 0);
    fish_count = 1;
    update_fish(1.0);
    ASSERT_EQ(fish[0].x, 72);
    ASSERT_EQ(fish[0].y, 299);
    ASSERT_EQ(fish[0].blocked, 1);
    update_fish(1.0);  // 48.01 pixels from the block now: free
    EXPECT_EQ(fish[0].x, 64);
    EXPECT_EQ(fish[0].y, 299);
    EXPECT_EQ(fish[0].blocked, 0);
}

// Contact at dt 0 sets the velocity to zero, and later frames without a chance event do not bring
// it back. The fish rests at 128, exactly 48 from the block at 80; reach is strict, so this is no
// contact and blocked goes back to 0.
TEST_F(FishTest, FishStoppedAtDtZeroStaysPut) {
    place_ice({{0, 80, 300}});
    fish[0] = make_fish(100, 300, 8, 0, 0);
    fish_count = 1;
    update_fish(0.0);
    for (int frame = 0; frame < 5; frame++) {
        update_fish(1.0);
        EXPECT_EQ(fish[0].x, 128);
        EXPECT_EQ(fish[0].y, 300);
    }
    EXPECT_EQ(fish[0].blocked, 0);
}

// Positions are whole numbers and lose their fraction each frame. A step of 0.8 * 0.1 = 0.08 gives
// 300.08, which is cut to 300, while a step of -0.08 gives 299.92, which is cut to 299. The loss
// does not add up over frames, so the first fish never moves.
TEST_F(FishTest, SmallStepsDriftOnlyTowardLowerCoordinates) {
    fish[0] = make_fish(300, 400, 0.8, 0, 0);
    fish[1] = make_fish(300, 400, -0.8, 0, 180);
    fish[2] = make_fish(300, 400, 0, -0.8, h_up);
    fish_count = 3;
    for (int frame = 1; frame <= 3; frame++) {
        update_fish(0.1);
        EXPECT_EQ(fish[0].x, 300);
        EXPECT_EQ(fish[1].x, 300 - frame);
        EXPECT_EQ(fish[2].y, 400 - frame);
    }
}

TEST_F(FishTest, EachFishDrawsFourNumbersOrFiveAfterAWanderTurn) {
    for (int i = 0; i < 4; i++) fish[i] = make_fish(100 + 100 * i, 400, 8, 0, 0);
    fish_count = 3;  // fish[3] is not live
    // Fish 0: no event; fish 1: wander turn by +20; fish 2: no event.
    use_scripted_rand({1, 1, 1, 1, 100, 65, 1, 1, 1, 1, 1, 1, 1});
    // Fish 1 reads the fifth draw, 100, as a wander hit and the sixth, 65, as a turn of 65 - 45 =
    // 20 degrees. The total is 4 + 5 + 4 = 13; a draw for the fourth record would show here.
    update_fish(1.0);
    EXPECT_EQ(rand_draws, 13);
    EXPECT_NEAR(fish[0].heading, 0.0, tight);
    EXPECT_NEAR(fish[1].heading, 20.0, tight);
    EXPECT_NEAR(fish[2].heading, 0.0, tight);
    EXPECT_EQ(fish[3].x, 400);  // untouched
    EXPECT_EQ(fish[3].heading, 0.0);

    fish_count = 0;
    use_scripted_rand({});
    update_fish(1.0);
    EXPECT_EQ(rand_draws, 0);
}

// ---- spawning ----

TEST_F(FishTest, SpawnFillsAllTwentySlotsWithFourDrawsEach) {
    // A count of 2 and a used record in the last slot show that spawning ignores both: all twenty
    // slots are refilled, and the count stays as the caller set it.
    fish_count = 2;
    fish[19] = Fish{1, 2, 3.0, 4.0, 5.0, 6.0, 1};
    // The draws are x, y, vx and vy. 1000 wraps at 640 to x 360; 479 halves to 239 and gives y 240
    // + 239 = 479. A draw of 2 gives vx (2 - 1) * 16 = 16 and vy 2 - 8 = -6.
    use_scripted_rand({1000, 479, 2, 2, 5, 100, 0, 0});
    spawn_fish();
    EXPECT_EQ(rand_draws, 80);
    expect_fish(fish[0], make_fish(360, 479, 16, -6, 20.55604949614813));
    expect_fish(fish[1], make_fish(5, 290, -16, -8, 153.43498074416337));
    for (int i = 2; i < 20; i++) {
        SCOPED_TRACE(i);
        // From the third fish on the script is empty, and four draws of 1 give x 1, y 240 + 0, vx
        // 0 and vy 1 - 8 = -7.
        expect_fish(fish[i], make_fish(1, 240, 0, -7, h_up));
    }
    EXPECT_EQ(fish_count, 2);
}

TEST_F(FishTest, SpawnRetriesASlotUntilItIsClearOfIce) {
    place_ice({{7, 100, 300}});
    use_scripted_rand({100, 120, 2, 2,    // (100, 300): on the block
                       100, 246, 2, 2,    // (100, 363): 63 away, still too near
                       100, 248, 0, 1});  // (100, 364): exactly 64 away, clear
    spawn_fish();
    // A rejected place still costs all four draws, so the first fish takes three tries of four.
    // The other nineteen land at (1, 240), well clear of the block, at the first try.
    EXPECT_EQ(rand_draws, 12 + 19 * 4);
    expect_fish(fish[0], make_fish(100, 364, -16, -7, 156.37065480133418));
}

TEST_F(FishTest, SpawnedSchoolIsClearOfEveryLevelsIce) {
    SDL_Surface *block = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 16, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(block, nullptr);
    // The global only borrows this surface while the grids are built. It is set back to null
    // before the surface is freed, so no dangling pointer is left for a later test.
    ice_image = block;
    // A fixed seed gives the same school on each run, so a failure can be repeated.
    std::minstd_rand numbers(7);
    for (int n = 2; n <= 20; n += 2) {
        SCOPED_TRACE(n);
        build_ice_grid(n);
        std::deque<int> values;
        for (int i = 0; i < 200000; i++) values.push_back(static_cast<int>(numbers() >> 1));
        use_scripted_rand(values);
        spawn_fish();
        EXPECT_EQ(rand_draws % 4, 0);
        // Fewer draws than the list holds means that these numbers placed the fish. Had they run
        // out, the default 1 would have put the remaining fish in one spot.
        EXPECT_LT(rand_draws, 200000);
        for (const Fish &f : fish) {
            // The same radius of 64 as in the retry test, where a distance of exactly 64 counts as
            // clear.
            EXPECT_EQ(circle_hits_ice(f.x, f.y, 64.0f), 0);
            EXPECT_GE(f.x, 0);
            EXPECT_LT(f.x, 640);
            EXPECT_GE(f.y, 240);
            EXPECT_LT(f.y, 480);
        }
    }
    ice_image = nullptr;
    SDL_FreeSurface(block);
}

// ---- geometric tests ----

TEST_F(FishTest, IceContactReportsTheFirstPresentCellStrictlyInReach) {
    // -7 is no block's coordinate, so it shows whether the call wrote to the outputs. They must
    // stay untouched when there is no contact.
    int cx = -7, cy = -7;
    place_ice({{3, 140, 300}, {9, 100, 330}});
    // The block in slot 9 is nearer, 30 pixels against 40, but the search goes by slot and not by
    // distance.
    EXPECT_EQ(ice_contact(100, 300, 48.0f, &cx, &cy), 1);  // both in reach: index 3
    EXPECT_EQ(cx, 140);
    EXPECT_EQ(cy, 300);

    memset(ice_cells, 0, sizeof ice_cells);
    place_ice({{9, 100, 330}});
    cx = cy = -7;
    EXPECT_EQ(ice_contact(100, 282, 48.0f, &cx, &cy), 0);  // exactly 48 away
    EXPECT_EQ(cx, -7);
    EXPECT_EQ(cy, -7);
    EXPECT_EQ(ice_contact(100, 283, 48.0f, &cx, &cy), 1);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 330);

    // Empty cells sit at (0, 0); a stamp of 2^31 or more reads as negative: not ice.
    memset(ice_cells, 0, sizeof ice_cells);
    // This cell lies right at the point asked about. Without the stamp check, empty slots would
    // act as a block in the top left corner.
    ice_cells[0] = IceCell{0, 0, 0};
    ice_cells[1] = IceCell{10, 10, 0x80000000u};
    EXPECT_EQ(ice_contact(0, 0, 48.0f, &cx, &cy), 0);
    // The largest stamp that is still positive as a signed 32-bit number, so the cell counts as
    // ice again.
    ice_cells[1].placed_at = 0x7FFFFFFFu;
    EXPECT_EQ(ice_contact(0, 0, 48.0f, &cx, &cy), 1);
    EXPECT_EQ(cx, 10);
}

TEST_F(FishTest, NearPenguinIsStrict) {
    penguin.x = 100;
    penguin.y = 300;
    // 95 pixels is inside and the 96 of the next line is not: the comparison is strict.
    EXPECT_EQ(near_penguin(195, 300, 96.0f), 1);
    EXPECT_EQ(near_penguin(196, 300, 96.0f), 0);
    EXPECT_EQ(near_penguin(100, 204, 96.0f), 0);
    EXPECT_EQ(near_penguin(40, 375, 96.0f), 0);  // 60, 75: 9225 = 96^2
    // 59 and 75 give 3481 + 5625 = 9106, which is below 96 * 96 = 9216.
    EXPECT_EQ(near_penguin(41, 375, 96.0f), 1);
}

// ---- eating ----

TEST_F(FishTest, EatingIsStrict) {
    struct Case {
        int x, y;
        bool eaten;
    };
    // Reach is the straight distance, not a box. (112, 316) is off by 12 and 16, exactly 20, and
    // survives; (111, 316) gives 121 + 256 = 377, below 400, and is eaten.
    const Case cases[] = {{119, 300, true}, {120, 300, false}, {112, 316, false}, {81, 300, true},
                          {100, 281, true}, {100, 320, false}, {111, 316, true},  {88, 284, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        fish[0] = make_fish(c.x, c.y, 8, 0, 0);
        fish_count = 1;
        // Starting from 5 tells adding one from setting the counter to one.
        fish_eaten = 5;
        eat_fish_near(100, 300, 20);
        EXPECT_EQ(fish_count, c.eaten ? 0 : 1);
        EXPECT_EQ(fish_eaten, c.eaten ? 6 : 5);
    }
}

// The last live record fills the gap, and the pass goes on with the next slot without looking at
// this one again. Eating both fish in one call would change the count and the sounds of a frame.
TEST_F(FishTest, FishMovedIntoAnEatenSlotWaitsForTheNextCall) {
    fish[0] = make_fish(100, 300, 8, 0, 0);  // in reach
    fish[1] = make_fish(400, 300, 8, 0, 0);  // far
    fish[2] = make_fish(105, 300, 8, 0, 0);  // in reach, moved into slot 0
    fish_count = 3;
    eat_fish_near(100, 300, 20);
    ASSERT_EQ(fish_count, 2);
    EXPECT_EQ(fish_eaten, 1);
    EXPECT_EQ(fish[0].x, 105);
    EXPECT_EQ(fish[1].x, 400);
    // Now slot 0 holds the fish at 105. It is eaten, and the far fish moves down from slot 1.
    eat_fish_near(100, 300, 20);
    ASSERT_EQ(fish_count, 1);
    EXPECT_EQ(fish_eaten, 2);
    EXPECT_EQ(fish[0].x, 400);
}

TEST_F(FishTest, EatingTheLastLiveSlotOnlyShortensTheSchool) {
    fish[0] = make_fish(400, 300, 8, 0, 0);
    fish[1] = make_fish(100, 310, 8, 0, 0);
    fish_count = 2;
    eat_fish_near(100, 300, 20);
    ASSERT_EQ(fish_count, 1);
    EXPECT_EQ(fish[0].x, 400);
    EXPECT_EQ(fish[1].x, 100);  // the record itself is left as it was
    EXPECT_EQ(fish_eaten, 1);

    // The record at (400, 300) is still in slot 0, right where the next call looks. Only
    // fish_count keeps it from being eaten again.
    fish_count = 0;
    eat_fish_near(400, 300, 20);
    EXPECT_EQ(fish_eaten, 1);
}

namespace {
// Writes a short silent stereo 16-bit WAV at 22050 Hz.
void write_silence(const std::string &path) {
    // Five seconds make 110250 frames. A frame is two channels of two bytes, so the data is 441000
    // bytes long.
    const uint32_t rate = 22050, frames = rate * 5, data_bytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    // WAV numbers are little-endian. Writing them byte by byte gives the same file on any machine.
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header has 44 bytes, and 44 - 8 = 36 are
    // added to the data.
    u32(36 + data_bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(rate);
    // Bytes per second, then bytes per frame and bits per sample. They have to agree with the two
    // channels above.
    u32(rate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(data_bytes);
    // In signed 16-bit samples zero is the middle level, hence silence.
    out << std::string(data_bytes, '\0');
}

// The real mixer on the dummy driver, with silent samples under the game's
// sound names, held paused so a started effect stays "playing".
class EatingSoundTest : public FishTest {
  protected:
    void SetUp() override {
        FishTest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable array and
        // not a string literal.
        char pattern[] = "/tmp/brinehop-eat-XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/data/sounds");
        for (const char *name : {"music.it", "burp.wav", "gulp.wav", "splash.wav"})
            write_silence(dir + "/data/sounds/" + name);
        // Remembered before the change of directory, which lets init_audio find data/sounds by
        // relative path. TearDown needs it to get out again.
        original = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        // Has to be set before the audio subsystem starts, as SDL picks its driver then.
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real device in a test
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(init_audio(), 0) << Mix_GetError();
        // A paused device no longer consumes samples, so a started effect cannot run out before
        // the test asks for it. Channels then fall silent only through Mix_HaltChannel.
        SDL_PauseAudio(1);
        audio_open = true;
    }
    void TearDown() override {
        // A failed ASSERT leaves SetUp early, but TearDown still runs; the flag keeps it from
        // closing a mixer that never opened. The mixer is closed before its subsystem, and the
        // directory is left before it is removed.
        if (audio_open) shutdown_audio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::filesystem::current_path(original);
        remove_tree(dir);
        FishTest::TearDown();
    }
    std::string dir;
    std::filesystem::path original;
    bool audio_open = false;
};
}  // namespace

// The burp belongs to the fish that empties the school. The first call leaves one fish alive and
// only gulps; the second takes the last one and starts both sounds.
TEST_F(EatingSoundTest, TwoFishInReachGulpThenGulpAndBurp) {
    fish[0] = make_fish(100, 300, 8, 0, 0);
    fish[1] = make_fish(110, 300, 8, 0, 0);
    fish_count = 2;
    ASSERT_EQ(Mix_Playing(-1), 0);

    eat_fish_near(100, 300, 20);
    EXPECT_EQ(fish_count, 1);
    EXPECT_EQ(fish_eaten, 1);
    EXPECT_EQ(fish[0].x, 110);
    EXPECT_EQ(Mix_Playing(gulp), 1);
    EXPECT_EQ(Mix_Playing(burp), 0);

    // The paused gulp would still count as playing, so it is halted to let the next check see only
    // new sounds.
    Mix_HaltChannel(-1);
    eat_fish_near(100, 300, 20);
    EXPECT_EQ(fish_count, 0);
    EXPECT_EQ(fish_eaten, 2);
    EXPECT_EQ(Mix_Playing(gulp), 1);
    EXPECT_EQ(Mix_Playing(burp), 1);

    Mix_HaltChannel(-1);
    eat_fish_near(100, 300, 20);  // nothing left: silent
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(EatingSoundTest, MissedFishMakeNoSound) {
    // Exactly 20 away, which is out of reach, so neither the count nor the mixer may change.
    fish[0] = make_fish(120, 300, 8, 0, 0);
    fish_count = 1;
    eat_fish_near(100, 300, 20);
    EXPECT_EQ(fish_count, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}
