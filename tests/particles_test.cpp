/*
 * Tests the particle effects: how records enter and leave the store, how bubbles and droplets are
 * spawned, moved and expired, and how they are plotted onto 16-bit surfaces. The tests share
 * global state, namely the particles array with its particle_count, a fake clock and a scripted
 * source of random numbers that counts its draws in rand_draws. A test scripts the numbers before
 * it spawns, moves the clock before it updates, then reads the slots back by index, so both the
 * order of draws and the order of slots are part of what is checked. The drawing tests fill the
 * store directly and compare pixels on the screen or on surfaces of unusual size or pitch.
 */
#include "effects/particles.h"

#include <gtest/gtest.h>

#include <vector>

#include "presentation/video.h"
#include "support.h"

namespace {
constexpr Uint32 start_ticks = 5000;

// Gives each test an empty store and a clock standing at start_ticks. The clock moves only when a
// test advances it, so ages are exact.
class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        make_test_screen();
        use_fake_clock(start_ticks);
        use_scripted_rand({});
        // Only the count is reset and old records stay in the array, so a slot means something
        // only below particle_count.
        particle_count = 0;
    }
    void TearDown() override {
        restore_platform();
        free_test_screen();
    }
};

// Builds a white record born at start_ticks, so its age is simply how far the test has advanced
// the clock. The default life of 999 outlasts the 11 ms steps used in the update tests; pass a
// smaller life to make a record expire.
Particle make_particle(uint8_t kind, double x, double y, double vx, double vy,
                       uint32_t life = 999) {
    Particle p{};
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.born = start_ticks;
    p.life = life;
    p.kind = kind;
    p.r = p.g = p.b = 255;
    return p;
}

// Counts every non-zero pixel, so the surface must be cleared to 0 first, and a particle drawn in
// black would not be seen.
int lit_pixels(SDL_Surface *surface) {
    int lit = 0;
    for (int y = 0; y < surface->h; y++) {
        for (int x = 0; x < surface->w; x++) lit += pixel_of(surface, x, y) != 0;
    }
    return lit;
}
}  // namespace

// ---- the store ----

TEST_F(ParticlesTest, FullStoreDropsNewRecords) {
    // Each record's x is its index, so slot 4999 must still read 4999 after the extra record,
    // marked by x -7 and another kind, is refused.
    for (int i = 0; i < particle_capacity; i++)
        add_particle(make_particle(particle_bubble, i, 300, 0, 0));
    ASSERT_EQ(particle_count, 5000);
    add_particle(make_particle(particle_droplet, -7, 1, 0, 0));
    EXPECT_EQ(particle_count, 5000);
    EXPECT_EQ(particles[4999].x, 4999.0);
    EXPECT_EQ(particles[4999].kind, particle_bubble);
}

TEST_F(ParticlesTest, SplashIntoNearlyFullStoreKeepsItsFirst25Droplets) {
    // 4900 records leave 100 free slots. A droplet takes four, so 25 of the 40 droplets fit
    // exactly.
    for (int i = 0; i < 4900; i++) add_particle(make_particle(particle_bubble, 1, 300, 0, 0));
    // The 25th droplet's x offset is 7 (x + 3), the 26th's is 0 (x - 4).
    std::deque<int> values{0};  // life
    for (int droplet = 1; droplet <= 40; droplet++) {
        const int offset = droplet == 25 ? 7 : 0;
        // Each droplet uses six numbers, the first being its x offset plus 4. At x 100 a 7 gives
        // 103 and a 0 gives 96, which makes the 25th block stand out from its neighbours.
        for (int v : {offset, 1, 1, 1, 1, 1}) values.push_back(v);
    }
    use_scripted_rand(values);
    spawn_splash(100, 0);
    EXPECT_EQ(particle_count, 5000);
    EXPECT_EQ(rand_draws, 1 + 40 * 6);  // every droplet is drawn even when it is dropped
    // Slots 4996..4999 hold the 25th droplet's block.
    EXPECT_EQ(particles[4996].x, 103.0);
    EXPECT_EQ(particles[4999].x, 104.0);
    EXPECT_EQ(particles[4999].kind, particle_droplet);
    // The last pixel of the 24th droplet: 100 - 4 + 1 = 97.
    EXPECT_EQ(particles[4995].x, 97.0);
}

TEST_F(ParticlesTest, RemovingMovesTheLastRecordIntoTheSlot) {
    for (int i = 0; i < 3; i++) add_particle(make_particle(particle_bubble, i, 300, 0, 0));
    // Removal does not keep the order: x values 0, 1, 2 become 2, 1.
    remove_particle(0);
    ASSERT_EQ(particle_count, 2);
    EXPECT_EQ(particles[0].x, 2.0);
    EXPECT_EQ(particles[1].x, 1.0);
    remove_particle(1);  // the last one only shortens the store
    ASSERT_EQ(particle_count, 1);
    EXPECT_EQ(particles[0].x, 2.0);
}

// A removal during an update moves the last record forward; that record is
// then updated exactly once in the same pass, and other kinds are left alone.
TEST_F(ParticlesTest, BubbleUpdateSeesEveryRecordOnce) {
    add_particle(make_particle(particle_bubble, 0, 100, 0, 0));      // above the line: goes
    add_particle(make_particle(particle_bubble, 1, 300, 0, -2.0));   // stays, rises 2
    add_particle(make_particle(particle_droplet, 2, 200, 0, 0));     // not a bubble
    add_particle(make_particle(particle_bubble, 3, 300, 0, 0, 10));  // too old: goes
    add_particle(make_particle(particle_bubble, 4, 300, 0, -3.0));   // moved to slot 0, rises 3
    // Every record is now 11 ms old, past a life of 10 but well within 999.
    advance_clock(11);
    // Slot 0 is removed and record 4 moves into it, so the pass must look at slot 0 again before
    // going on. Skipping it would leave y at 300 instead of 297. Record 3 is by then the last one,
    // so its removal only shortens the store.
    update_bubbles(1.0);
    ASSERT_EQ(particle_count, 3);
    EXPECT_EQ(particles[0].x, 4.0);
    EXPECT_EQ(particles[0].y, 297.0);
    EXPECT_EQ(particles[1].x, 1.0);
    EXPECT_EQ(particles[1].y, 298.0);
    EXPECT_EQ(particles[2].x, 2.0);
    EXPECT_EQ(particles[2].y, 200.0);
    EXPECT_EQ(particles[2].vy, 0.0);
}

TEST_F(ParticlesTest, DropletUpdateSeesEveryRecordOnce) {
    add_particle(make_particle(particle_droplet, 0, 250, 0, 0));      // below the line: goes
    add_particle(make_particle(particle_bubble, 1, 300, 0, -5.0));    // not a droplet
    add_particle(make_particle(particle_droplet, 2, 230, 0, 0, 10));  // too old: goes
    add_particle(make_particle(particle_droplet, 3, 230, 1.0, 0));    // moved to slot 0
    advance_clock(11);
    // Record 3 takes slot 0 and is moved there once: x goes from 3 to 4, y stays at 230 because
    // the old vy of 0 is used, and only then does vy grow to 4.
    update_droplets(1.0);
    ASSERT_EQ(particle_count, 2);
    EXPECT_EQ(particles[0].x, 4.0);
    EXPECT_EQ(particles[0].y, 230.0);
    EXPECT_EQ(particles[0].vy, 4.0);
    EXPECT_EQ(particles[1].x, 1.0);
    EXPECT_EQ(particles[1].y, 300.0);
}

// ---- bubbles ----

TEST_F(ParticlesTest, BubbleDrawsLifeThenShapeThenOneNumberPerPixel) {
    // 1999 gives a life of 999 (the remainder by 1000), the even 2 chooses four pixels, and the
    // last four numbers go one to each pixel.
    use_scripted_rand({1999, 2, 4, 9, 3, 14});
    spawn_bubble(100, 300);
    EXPECT_EQ(rand_draws, 6);
    ASSERT_EQ(particle_count, 4);
    // A bubble's four pixels stand two apart and are stored left to right, upper row first.
    const double corners[4][2] = {{100, 300}, {102, 300}, {100, 302}, {102, 302}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(particles[i].x, corners[i][0]);
        EXPECT_EQ(particles[i].y, corners[i][1]);
        EXPECT_EQ(particles[i].vx, 0.0);
        EXPECT_EQ(particles[i].vy, 0.0);  // r mod 5 over 10 is 0 in integers
        EXPECT_EQ(particles[i].born, start_ticks);
        EXPECT_EQ(particles[i].life, 999u);
        EXPECT_EQ(particles[i].kind, particle_bubble);
        EXPECT_EQ(particles[i].r, 255);
        EXPECT_EQ(particles[i].g, 255);
        EXPECT_EQ(particles[i].b, 255);
    }
}

TEST_F(ParticlesTest, OddDrawMakesOnePixelBubble) {
    // 42 is the life, the odd 7 chooses a single pixel, and 4 is that pixel's own number.
    use_scripted_rand({42, 7, 4});
    spawn_bubble(50, 260);
    EXPECT_EQ(rand_draws, 3);
    ASSERT_EQ(particle_count, 1);
    EXPECT_EQ(particles[0].x, 50.0);
    EXPECT_EQ(particles[0].y, 260.0);
    EXPECT_EQ(particles[0].life, 42u);
}

TEST_F(ParticlesTest, BubbleAboveTheWaterLine) {
    // Only two numbers are drawn, since the per-pixel numbers are not asked for when no pixel
    // forms.
    use_scripted_rand({500, 2});  // four-pixel branch: nothing forms in the air
    spawn_bubble(100, 239);
    EXPECT_EQ(particle_count, 0);
    EXPECT_EQ(rand_draws, 2);

    use_scripted_rand({500, 1, 0});  // one-pixel branch: made, then gone
    spawn_bubble(100, 239);
    ASSERT_EQ(particle_count, 1);
    // The clock has not moved since the spawn, so it is the height of 239, not age, that removes
    // the bubble.
    update_bubbles(1.0);
    EXPECT_EQ(particle_count, 0);
}

TEST_F(ParticlesTest, BubbleOnTheWaterLineSurvivesItsFirstUpdate) {
    use_scripted_rand({500, 2, 0, 0, 0, 0});
    spawn_bubble(100, 240);
    ASSERT_EQ(particle_count, 4);
    // The speed is still 0, so the bubble stays at 240, and only a y less than 240 counts as out
    // of the water.
    update_bubbles(1.0);
    EXPECT_EQ(particle_count, 4);
    EXPECT_EQ(particles[0].y, 240.0);
}

TEST_F(ParticlesTest, BubbleRisesEverFasterInWholePixels) {
    use_scripted_rand({999, 1, 0});
    spawn_bubble(77, 300);
    // Each update moves by the whole part of the current vy, then takes 0.25 from it. The first
    // four use 0 to -0.75 and do not move, the next four use -1 to -1.75 and rise one pixel each,
    // and the ninth uses -2 and goes from 296 to 294.
    const double expected[9] = {300, 300, 300, 300, 299, 298, 297, 296, 294};
    for (double y : expected) {
        update_bubbles(1.0);
        ASSERT_EQ(particle_count, 1);
        EXPECT_EQ(particles[0].y, y);
        EXPECT_EQ(particles[0].x, 77.0);
    }
    EXPECT_DOUBLE_EQ(particles[0].vy, -2.25);
}

TEST_F(ParticlesTest, AgeIsStrictAndSurvivesAWrappedTickCounter) {
    use_fake_clock(0xFFFFFF00u);
    use_scripted_rand({500, 1, 0});
    spawn_bubble(10, 300);
    ASSERT_EQ(particles[0].born, 0xFFFFFF00u);
    advance_clock(500);  // the counter has wrapped to 0xF4; the age is 500
    // A step of 0 keeps the bubble in place, so only its age can remove it. At an age equal to its
    // life it stays; one millisecond more and it goes.
    update_bubbles(0.0);
    EXPECT_EQ(particle_count, 1);
    advance_clock(1);
    update_bubbles(0.0);
    EXPECT_EQ(particle_count, 0);

    add_particle(make_particle(particle_droplet, 10, 230, 0, 0, 20));
    // make_particle stamps start_ticks, which does not suit this clock, so the birth is set to 16
    // ms before the wrap.
    particles[0].born = 0xFFFFFFF0u;
    update_droplets(0.0);  // now 0xF5: the age is 0xF5 + 0x10 = 261 ms
    EXPECT_EQ(particle_count, 0);
}

// ---- droplets ----

TEST_F(ParticlesTest, DropletArcsAndFallsBackIntoTheSea) {
    add_particle(make_particle(particle_droplet, 100, 235, -5, -14));
    // The move uses the old vy, which then grows by 4: steps of -14, -10, -6, -2, 2, 6, 10 and 14
    // take y from 235 up to 203 and back to 235. The ninth step is 18.
    const double expected[8] = {221, 211, 205, 203, 205, 211, 221, 235};
    for (int i = 0; i < 8; i++) {
        update_droplets(1.0);
        ASSERT_EQ(particle_count, 1) << "update " << i + 1;
        EXPECT_EQ(particles[0].y, expected[i]);
        EXPECT_EQ(particles[0].x, 100 - 5.0 * (i + 1));
    }
    update_droplets(1.0);  // y = 253, below the line
    EXPECT_EQ(particle_count, 0);
}

TEST_F(ParticlesTest, DropletOnTheWaterLineStays) {
    add_particle(make_particle(particle_droplet, 100, 240, 0, 0));
    // Half a step adds half of the 4, so vy becomes 2, and a droplet at exactly 240 is not yet
    // below the line.
    update_droplets(0.5);
    ASSERT_EQ(particle_count, 1);
    EXPECT_EQ(particles[0].vy, 2.0);
}

TEST_F(ParticlesTest, SplashDrawsInOrderAndColoursEachDroplet) {
    std::deque<int> values{1234,                     // life 234
                           7,    0, 9, 0,  63, 1,    // x+3, 239, vx 4, vy 0, s 63, plain
                           8,    7, 0, 14, 10, 50};  // x-4, 232, vx -5, vy -14, white
    // The life is drawn once and shared by the splash. After these 13 numbers, every further draw
    // returns 3.
    use_scripted_rand(values, 3);
    // Moves the clock off start_ticks, so that born is shown to come from the time of the spawn.
    advance_clock(17);
    spawn_splash(300, 12345);  // y plays no part
    EXPECT_EQ(rand_draws, 1 + 40 * 6);
    ASSERT_EQ(particle_count, 160);

    struct Block {
        double x, y, vx, vy;
        uint8_t r, g, b;
    };
    // In the first droplet, 7 - 4 gives x 303, 239 - 0 gives y, 9 - 5 gives vx 4, and shade 63 is
    // added to 32, 160, 160 to make 95, 223, 223. In the third, the 3s give x 299, y 236, vx -2,
    // vy -3 and shade 3.
    const Block blocks[3] = {
        {303, 239, 4, 0, 95, 223, 223},
        {296, 232, -5, -14, 255, 255, 255},
        {299, 236, -2, -3, 35, 163, 163},  // the fallback 3 for every draw
    };
    // A droplet is a solid 2 by 2 block that grows right and upwards from its first pixel, unlike
    // the spread-out bubble.
    const double offsets[4][2] = {{0, 0}, {1, 0}, {0, -1}, {1, -1}};
    for (int d = 0; d < 3; d++) {
        for (int k = 0; k < 4; k++) {
            SCOPED_TRACE(testing::Message() << "droplet " << d << " pixel " << k);
            const Particle &p = particles[d * 4 + k];
            EXPECT_EQ(p.x, blocks[d].x + offsets[k][0]);
            EXPECT_EQ(p.y, blocks[d].y + offsets[k][1]);
            EXPECT_EQ(p.vx, blocks[d].vx);
            EXPECT_EQ(p.vy, blocks[d].vy);
            EXPECT_EQ(p.r, blocks[d].r);
            EXPECT_EQ(p.g, blocks[d].g);
            EXPECT_EQ(p.b, blocks[d].b);
            EXPECT_EQ(p.kind, particle_droplet);
            EXPECT_EQ(p.born, start_ticks + 17);
            EXPECT_EQ(p.life, 234u);
        }
    }
}

// ---- drawing ----

TEST_F(ParticlesTest, MapRgb16PacksBothSixteenBitLayouts) {
    // Each loss is the number of low bits dropped from an 8-bit channel, and each shift is where
    // the rest is placed. For 32, 160, 160 that is 4 << 11, 40 << 5 and 20, together 0x2514.
    SDL_PixelFormat f565{};
    f565.BitsPerPixel = 16;
    f565.BytesPerPixel = 2;
    f565.Rloss = 3;
    f565.Gloss = 2;
    f565.Bloss = 3;
    f565.Rshift = 11;
    f565.Gshift = 5;
    f565.Bshift = 0;
    // Going from 565 to 555, green loses one bit more and red moves down by one; blue and green's
    // shift stay the same.
    SDL_PixelFormat f555 = f565;
    f555.Gloss = 3;
    f555.Rshift = 10;

    struct Case {
        const SDL_PixelFormat *fmt;
        uint8_t r, g, b;
        uint16_t want;
    };
    const Case cases[] = {
        {&f565, 32, 160, 160, 0x2514}, {&f565, 255, 255, 255, 0xFFFF}, {&f565, 255, 0, 0, 0xF800},
        {&f555, 32, 160, 160, 0x1294}, {&f555, 255, 255, 255, 0x7FFF}, {&f555, 0, 255, 0, 0x03E0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(map_rgb16(c.fmt, c.r, c.g, c.b), c.want)
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }

    // The same packing read from real surfaces of both layouts.
    SDL_Surface *s555 = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0x7C00, 0x03E0, 0x001F, 0);
    ASSERT_NE(s555, nullptr);
    EXPECT_EQ(map_rgb16(s555->format, 32, 160, 160), 0x1294);
    EXPECT_EQ(map_rgb16(screen->format, 32, 160, 160), 0x2514);
    SDL_FreeSurface(s555);
}

TEST_F(ParticlesTest, DrawTruncatesTowardZeroAndClipsToTheScreen) {
    struct Case {
        double x, y;
        int ox, oy;
        int col, row;  // -1: not drawn
    };
    // Truncation pulls -0.5 and -0.9 onto column or row 0, where rounding down would lose them.
    // The offset is taken off before clipping, so y 500 with offset 30 is drawn at row 470, while
    // x 3 with offset 10 is not drawn.
    const Case cases[] = {
        {-0.5, 10, 0, 0, 0, 10},     {-1.0, 11, 0, 0, -1, -1},     {639.9, 12, 0, 0, 639, 12},
        {640.0, 13, 0, 0, -1, -1},   {5, -0.9, 0, 0, 5, 0},        {6, 479.99, 0, 0, 6, 479},
        {7, 480.0, 0, 0, -1, -1},    {105.7, 52.2, 5, 2, 100, 50}, {3, 3, 10, 0, -1, -1},
        {100, 500, 0, 30, 100, 470},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        SDL_FillRect(screen, nullptr, 0);
        particle_count = 0;
        Particle p = make_particle(particle_droplet, c.x, c.y, 0, 0);
        p.r = 32;
        p.g = p.b = 160;
        add_particle(p);
        draw_particles(screen, c.ox, c.oy);
        if (c.col < 0) {
            EXPECT_EQ(lit_pixels(screen), 0);
        } else {
            EXPECT_EQ(lit_pixels(screen), 1);
            EXPECT_EQ(pixel_of(screen, c.col, c.row), 0x2514);
        }
    }
}

TEST_F(ParticlesTest, LaterRecordWinsAPixel) {
    Particle first = make_particle(particle_bubble, 20, 300, 0, 0);
    // Truncates to pixel 20, 300, the one the first record covers, so slot order decides the
    // colour.
    Particle second = make_particle(particle_droplet, 20.7, 300.2, 0, 0);
    second.r = 32;
    second.g = second.b = 160;
    add_particle(first);
    add_particle(second);
    add_particle(make_particle(particle_bubble, 21, 300, 0, 0));
    draw_particles(screen, 0, 0);
    EXPECT_EQ(pixel_of(screen, 20, 300), 0x2514);
    EXPECT_EQ(pixel_of(screen, 21, 300), 0xFFFF);
}

// Rows start a pitch apart, which may be more than the width in bytes.
TEST_F(ParticlesTest, DrawUsesTheSurfacePitch) {
    const int pitch = 1300;  // 640 pixels need 1280 bytes
    // SDL draws straight into this memory and does not own it, so the vector must outlive the
    // surface.
    std::vector<Uint8> buffer(pitch * 480, 0);
    SDL_Surface *padded =
        SDL_CreateRGBSurfaceFrom(buffer.data(), 640, 480, 16, pitch, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(padded, nullptr);
    ASSERT_EQ(padded->pitch, pitch);
    add_particle(make_particle(particle_bubble, 3, 2, 0, 0));
    draw_particles(padded, 0, 0);
    EXPECT_EQ(pixel_of(padded, 3, 2), 0xFFFF);
    int lit = 0;
    for (Uint8 byte : buffer) lit += byte != 0;
    // One white 16-bit pixel is two non-zero bytes. Counting the whole buffer also catches a write
    // into the padding.
    EXPECT_EQ(lit, 2);
    SDL_FreeSurface(padded);
}

// Bounds come from the screen; a target smaller than the screen still keeps
// every plot inside its own pixels instead of spilling into later rows.
TEST_F(ParticlesTest, SmallTargetIsNotWrittenOutsideItsPixels) {
    std::vector<Uint16> buffer(10 * 40, 0);  // room for a 10 x 10 target and more
    SDL_Surface *small =
        SDL_CreateRGBSurfaceFrom(buffer.data(), 10, 10, 16, 20, 0xF800, 0x07E0, 0x001F, 0);
    ASSERT_NE(small, nullptr);
    // With ten pixels to a row, an unchecked plot would land at 5 * 10 + 20 = 70, inside the
    // target but in row 7. The next record would land at 122, past the target yet still in the
    // buffer, where the count would find it.
    add_particle(make_particle(particle_bubble, 20, 5, 0, 0));  // on screen, off the target
    add_particle(make_particle(particle_bubble, 2, 12, 0, 0));
    add_particle(make_particle(particle_bubble, 9, 9, 0, 0));
    draw_particles(small, 0, 0);
    int lit = 0;
    for (Uint16 word : buffer) lit += word != 0;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(buffer[9 * 10 + 9], 0xFFFF);
    SDL_FreeSurface(small);

    // A target larger than the screen is clipped to the screen's size.
    make_test_screen(320, 240);
    SDL_Surface *big = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
    particle_count = 0;
    add_particle(make_particle(particle_bubble, 400, 100, 0, 0));
    // Column 320 and, in the next record, row 240 are the first ones outside the 320 by 240
    // screen, though both lie inside the target.
    add_particle(make_particle(particle_bubble, 320, 100, 0, 0));
    add_particle(make_particle(particle_bubble, 100, 240, 0, 0));
    add_particle(make_particle(particle_bubble, 300, 200, 0, 0));
    draw_particles(big, 0, 0);
    EXPECT_EQ(lit_pixels(big), 1);
    EXPECT_EQ(pixel_of(big, 300, 200), 0xFFFF);
    SDL_FreeSurface(big);
}
