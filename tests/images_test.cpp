// Checks the generated pictures as the game will read them: their sheet
// layouts, clean colour keys, tiles that repeat without a seam, and sprites
// that face the way their frame says.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
struct Rgb {
    int r, g, b;
};

// A picture read back as plain colours, with the opacity of every pixel.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> pixels;
    std::vector<int> alpha;
    Rgb at(int x, int y) const { return pixels[y * w + x]; }
};

Picture load(const std::string &name) {
    Picture picture;
    const std::string path = std::string(BRINEHOP_RUN_DIR) + "/data/images/" + name;
    SDL_Surface *loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        ADD_FAILURE() << "cannot load " << path << ": " << IMG_GetError();
        return picture;
    }
    SDL_Surface *model =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    SDL_Surface *plain = SDL_ConvertSurface(loaded, model->format, SDL_SWSURFACE);
    SDL_FreeSurface(model);
    SDL_FreeSurface(loaded);
    if (plain == nullptr) {
        ADD_FAILURE() << "cannot convert " << path;
        return picture;
    }
    picture.w = plain->w;
    picture.h = plain->h;
    SDL_LockSurface(plain);
    for (int y = 0; y < plain->h; y++) {
        const Uint32 *row = reinterpret_cast<const Uint32 *>(
            static_cast<const Uint8 *>(plain->pixels) + y * plain->pitch);
        for (int x = 0; x < plain->w; x++) {
            const Uint32 p = row[x];
            picture.pixels.push_back({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
            picture.alpha.push_back(int(p >> 24));
        }
    }
    SDL_UnlockSurface(plain);
    SDL_FreeSurface(plain);
    return picture;
}

constexpr Rgb key = {128, 255, 255};

bool is_key(Rgb c) { return c.r == key.r && c.g == key.g && c.b == key.b; }

// A drawn colour the eye (or the game's 5-6-5 display format) could take for
// the key: within 24 of it in every channel, or equal to it in 16 bits.
bool near_key(Rgb c) {
    const bool close =
        std::abs(c.r - key.r) <= 24 && std::abs(c.g - key.g) <= 24 && std::abs(c.b - key.b) <= 24;
    const bool same_16 =
        (c.r >> 3) == (key.r >> 3) && (c.g >> 2) == (key.g >> 2) && (c.b >> 3) == (key.b >> 3);
    return close || same_16;
}

// How each picture must be laid out. Zero means "any size".
struct Layout {
    const char *name;
    int width, height;
    int frames;  // side by side, equal widths
};

void PrintTo(const Layout &l, std::ostream *os) { *os << l.name; }

std::string case_name(const ::testing::TestParamInfo<Layout> &info) {
    std::string id;
    for (const char *c = info.param.name; *c != '.'; c++)
        if (std::isalnum(static_cast<unsigned char>(*c))) id += *c;
    return id;
}

const Layout keyed_layouts[] = {
    {"penguin-low2.png", 1536, 64, 24},
    {"fish3.png", 768, 0, 24},
    {"seabird.png", 0, 0, 4},
    {"title.png", 0, 0, 1},
    {"icon.png", 32, 32, 1},
};
const Layout opaque_layouts[] = {
    {"ice2.png", 32, 32, 1},
    {"sea3.png", 0, 0, 1},
    {"sky2.png", 0, 0, 1},
};

class LayoutTest : public ::testing::TestWithParam<Layout> {};

TEST_P(LayoutTest, HasItsSheetLayoutAndIsFullyOpaque) {
    const Layout &l = GetParam();
    const Picture p = load(l.name);
    ASSERT_GT(p.w, 0);
    if (l.width != 0) {
        EXPECT_EQ(p.w, l.width);
    }
    if (l.height != 0) {
        EXPECT_EQ(p.h, l.height);
    }
    EXPECT_EQ(p.w % l.frames, 0) << "frames of unequal width";
    // The HUD shows a fish frame without its top five rows.
    if (std::string(l.name) == "fish3.png") {
        EXPECT_GT(p.h, 5);
    }
    int translucent = 0;
    for (int a : p.alpha) translucent += a != 255;
    EXPECT_EQ(translucent, 0) << "transparency must come from the key colour only";
}

INSTANTIATE_TEST_SUITE_P(Keyed, LayoutTest, ::testing::ValuesIn(keyed_layouts), case_name);
INSTANTIATE_TEST_SUITE_P(Opaque, LayoutTest, ::testing::ValuesIn(opaque_layouts), case_name);

class KeyedTest : public ::testing::TestWithParam<Layout> {};

TEST_P(KeyedTest, EveryFrameIsDrawnInsideItsBorderWithNoFringeNearTheKey) {
    const Layout &l = GetParam();
    const Picture p = load(l.name);
    ASSERT_GT(p.w, 0);
    const int fw = p.w / l.frames;
    for (int f = 0; f < l.frames; f++) {
        int keyed = 0, drawn = 0, fringe = 0, edge = 0;
        for (int y = 0; y < p.h; y++) {
            for (int x = f * fw; x < (f + 1) * fw; x++) {
                const Rgb c = p.at(x, y);
                if (is_key(c)) {
                    keyed++;
                    continue;
                }
                drawn++;
                fringe += near_key(c);
                // Nothing may touch a frame's border, or the blit would cut it.
                edge += x == f * fw || x == (f + 1) * fw - 1 || y == 0 || y == p.h - 1;
            }
        }
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(fringe, 0) << "drawn pixels close to the key colour";
        EXPECT_EQ(edge, 0) << "drawing reaches the frame's border";
        EXPECT_GT(drawn, fw * p.h / 20) << "frame is (nearly) empty";
        EXPECT_GT(keyed, fw * p.h / 10) << "frame has no transparent surround";
    }
}

INSTANTIATE_TEST_SUITE_P(Images, KeyedTest, ::testing::ValuesIn(keyed_layouts), case_name);

int channel_gap(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Mean colour difference between column x and the column after it, wrapping.
double column_step(const Picture &p, int x) {
    double sum = 0;
    for (int y = 0; y < p.h; y++) sum += channel_gap(p.at(x, y), p.at((x + 1) % p.w, y));
    return sum / p.h;
}

TEST(TileTest, SeaAndSkyRepeatSideBySideWithoutASeam) {
    for (const char *name : {"sea3.png", "sky2.png"}) {
        SCOPED_TRACE(name);
        const Picture p = load(name);
        ASSERT_GT(p.w, 1);
        // The wrap from the last column to the first must look like any other
        // step between neighbouring columns.
        double steepest = 0, average = 0;
        for (int x = 0; x + 1 < p.w; x++) {
            steepest = std::max(steepest, column_step(p, x));
            average += column_step(p, x) / (p.w - 1);
        }
        const double seam = column_step(p, p.w - 1);
        EXPECT_LE(seam, steepest);
        EXPECT_LE(seam, 3 * average + 2);
        int worst = 0;
        for (int y = 0; y < p.h; y++)
            worst = std::max(worst, channel_gap(p.at(p.w - 1, y), p.at(0, y)));
        EXPECT_LE(worst, 40);
    }
}

TEST(TileTest, SeaDarkensWithDepth) {
    const Picture p = load("sea3.png");
    ASSERT_GT(p.h, 20);
    auto row_brightness = [&p](int y) {
        double sum = 0;
        for (int x = 0; x < p.w; x++) sum += p.at(x, y).r + p.at(x, y).g + p.at(x, y).b;
        return sum / p.w;
    };
    EXPECT_GT(row_brightness(p.h / 4), row_brightness(p.h - 1) + 30);
    EXPECT_GT(p.at(p.w / 2, p.h - 1).b, p.at(p.w / 2, p.h - 1).r) << "the deep sea should be blue";
}

double brightness(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// One picture serves every ice block, so a mark inside it (a crack, a glint)
// shows in every block of a wall, and a hard rim turns a wall into a grid of
// tiles. Inside, the block's brightness keeps to a narrow range; and no line
// across it, the joint with the next block (its own copy) included, is a hard
// step: the mean step between neighbouring columns, or rows, stays soft.
TEST(TileTest, IceBlockHasNoLoudMarkAndNoHardRim) {
    const Picture p = load("ice2.png");
    ASSERT_EQ(p.w, 32);
    ASSERT_EQ(p.h, 32);
    double low = 255, high = 0;
    for (int y = 5; y < 27; y++)
        for (int x = 5; x < 27; x++) {
            low = std::min(low, brightness(p.at(x, y)));
            high = std::max(high, brightness(p.at(x, y)));
        }
    EXPECT_LE(high - low, 40) << "the inside of the block spans " << low << " to " << high;
    for (int line = 0; line < 32; line++) {
        const int next = (line + 1) % 32;
        double across = 0, down = 0;
        for (int i = 0; i < 32; i++) {
            across += std::abs(brightness(p.at(next, i)) - brightness(p.at(line, i))) / 32;
            down += std::abs(brightness(p.at(i, next)) - brightness(p.at(i, line))) / 32;
        }
        EXPECT_LE(across, 50) << "between columns " << line << " and " << next;
        EXPECT_LE(down, 50) << "between rows " << line << " and " << next;
    }
}

TEST(TileTest, FishIconFrameLeavesTheRowsTheHudSkipsEmpty) {
    const Picture p = load("fish3.png");
    ASSERT_EQ(p.w, 768);
    for (int y = 0; y < 5; y++)
        for (int x = 6 * 32; x < 7 * 32; x++)
            EXPECT_TRUE(is_key(p.at(x, y))) << "at " << x << "," << y;
}

// Where, relative to a frame's centre, the pixels of some colour lie.
struct Spot {
    int count = 0;
    double x = 0, y = 0;
};

Spot find(const Picture &p, int frame_w, int frame, const std::function<bool(Rgb)> &match) {
    Spot s;
    for (int y = 0; y < p.h; y++)
        for (int x = frame * frame_w; x < (frame + 1) * frame_w; x++)
            if (match(p.at(x, y))) {
                s.count++;
                s.x += x - frame * frame_w - frame_w / 2.0;
                s.y += y - p.h / 2.0;
            }
    if (s.count > 0) s.x /= s.count, s.y /= s.count;
    return s;
}

bool beak_orange(Rgb c) { return c.r >= 240 && c.g >= 150 && c.g <= 200 && c.b <= 90; }
bool pure_black(Rgb c) { return c.r <= 30 && c.g <= 30 && c.b <= 30; }

// Every frame of the penguin and fish sheets: the beak (penguin) and the eye
// (fish) lie ahead of the centre along the frame's heading. The penguin turns
// clockwise from up, the fish counter-clockwise.
TEST(FacingTest, PenguinBeakAndFishEyeLeadInEveryFrame) {
    struct Sheet {
        const char *name;
        int frame_w;
        int turn;  // +1 clockwise, -1 counter-clockwise
        bool (*mark)(Rgb);
        double lead;  // how far ahead of the centre the mark must be
    };
    const Sheet sheets[] = {{"penguin-low2.png", 64, 1, beak_orange, 20},
                            {"fish3.png", 32, -1, pure_black, 5}};
    for (const Sheet &sheet : sheets) {
        const Picture p = load(sheet.name);
        ASSERT_GT(p.w, 0);
        for (int f = 0; f < 24; f++) {
            SCOPED_TRACE(std::string(sheet.name) + " frame " + std::to_string(f));
            const double a = sheet.turn * f * 15.0 * M_PI / 180.0;
            const double dx = std::sin(a), dy = -std::cos(a);  // screen y grows down
            const Spot s = find(p, sheet.frame_w, f, sheet.mark);
            ASSERT_GT(s.count, 0);
            EXPECT_GE(s.x * dx + s.y * dy, sheet.lead) << "mark not ahead";
            EXPECT_LE(std::abs(s.x * dy - s.y * dx), 6) << "mark off the axis";
        }
    }
}

bool belly_white(Rgb c) { return c.r >= 180 && c.g >= 180 && c.b >= 180; }
bool dark(Rgb c) { return std::max({c.r, c.g, c.b}) < 110; }

// The penguin's frames are one body turning: the white belly's offset across
// the body (towards the right-hand side of the upright frame 0, turned with
// the frame) changes only a little from each frame to the next, the last
// frame and the first included. A sheet that mirrors half its frames throws
// the belly from one flank to the other between two neighbours.
TEST(PenguinTurnTest, BellyShiftsLittleBetweenNeighbouringFrames) {
    const Picture p = load("penguin-low2.png");
    ASSERT_EQ(p.w, 24 * 64);
    double across[24];
    for (int f = 0; f < 24; f++) {
        const double a = f * 15.0 * M_PI / 180.0;
        const Spot s = find(p, 64, f, belly_white);
        ASSERT_GT(s.count, 50) << "frame " << f << " shows hardly any belly";
        across[f] = s.x * std::cos(a) + s.y * std::sin(a);
    }
    for (int f = 0; f < 24; f++) {
        const int next = (f + 1) % 24;
        EXPECT_LE(std::abs(across[next] - across[f]), 3.0)
            << "the belly jumps from " << across[f] << " to " << across[next] << " between frames "
            << f << " and " << next;
    }
}

// Heading right or left, the belly is the penguin's underside, and under the
// middle of it nothing dark hangs below the white (a far flipper drawn there
// shows as a stray spike). The ends of the belly are left out: the throat and
// the tail are dark underneath.
TEST(PenguinTurnTest, NothingDarkHangsBelowTheBellyWhenSideways) {
    const Picture p = load("penguin-low2.png");
    ASSERT_EQ(p.w, 24 * 64);
    for (int f : {6, 18}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        std::vector<int> lowest(64, -1);  // the lowest belly row of each column
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < p.h; y++)
                if (belly_white(p.at(f * 64 + x, y))) lowest[x] = y;
        int first = 0, last = 63;
        while (first < 64 && lowest[first] < 0) first++;
        while (last >= 0 && lowest[last] < 0) last--;
        ASSERT_LT(first, last) << "no belly";
        const int span = last - first;
        int stray = 0;
        for (int x = first + span / 5; x <= last - span / 5; x++)
            for (int y = lowest[x] + 3; lowest[x] >= 0 && y < p.h; y++)
                stray += dark(p.at(f * 64 + x, y));
        EXPECT_EQ(stray, 0) << "dark pixels below the belly";
        // The belly is underneath: its lowest rows lie below the frame's centre.
        EXPECT_GT(lowest[(first + last) / 2], p.h / 2);
    }
}

// The fish's dark back and its pale belly, as the sheet shades them.
bool fish_back(Rgb c) { return c.r >= 180 && c.r <= 228 && c.g <= 115 && c.b <= 45; }
bool fish_belly(Rgb c) { return c.r >= 240 && c.g >= 185 && c.b >= 80 && c.b <= 180; }

// The fish's frames are one body turning too: the dark back's offset across
// the body (towards the right-hand side of the upright frame 0, turned with
// the frame, counter-clockwise as the fish sheet turns) changes only a little
// from each frame to the next, the last and the first included. A sheet that
// mirrors the frames heading left throws the back from one flank to the other
// at straight up and straight down.
TEST(FishTurnTest, BackShiftsLittleBetweenNeighbouringFrames) {
    const Picture p = load("fish3.png");
    ASSERT_EQ(p.w, 24 * 32);
    double across[24];
    for (int f = 0; f < 24; f++) {
        const double a = f * 15.0 * M_PI / 180.0;
        const Spot s = find(p, 32, f, fish_back);
        ASSERT_GT(s.count, 20) << "frame " << f << " shows hardly any back";
        across[f] = s.x * std::cos(a) - s.y * std::sin(a);
    }
    for (int f = 0; f < 24; f++) {
        const int next = (f + 1) % 24;
        EXPECT_LE(std::abs(across[next] - across[f]), 2.0)
            << "the back jumps from " << across[f] << " to " << across[next] << " between frames "
            << f << " and " << next;
    }
}

// Heading left (frame 6) or right (frame 18) the fish swims upright: its back
// above the frame's centre, its belly below.
TEST(FishTurnTest, SidewaysTheBackIsOnTop) {
    const Picture p = load("fish3.png");
    ASSERT_EQ(p.w, 24 * 32);
    for (int f : {6, 18}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Spot back = find(p, 32, f, fish_back), belly = find(p, 32, f, fish_belly);
        ASSERT_GT(back.count, 20);
        ASSERT_GT(belly.count, 10);
        EXPECT_LT(back.y, -1.0);
        EXPECT_GT(belly.y, 1.0);
    }
}

TEST(FacingTest, SeabirdFacesItsWayAndBeatsItsWings) {
    const Picture p = load("seabird.png");
    ASSERT_EQ(p.w % 4, 0);
    const int fw = p.w / 4;
    auto yellow = [](Rgb c) { return c.r >= 220 && c.g >= 170 && c.b <= 100; };
    auto drawn = [](Rgb c) { return !is_key(c); };
    for (int f = 0; f < 4; f++) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Spot beak = find(p, fw, f, yellow);
        ASSERT_GT(beak.count, 0);
        if (f < 2) {
            EXPECT_LT(beak.x, -fw / 4.0) << "should fly left";
        } else {
            EXPECT_GT(beak.x, fw / 4.0) << "should fly right";
        }
    }
    // The first frame of each pair has the wings up, the second down.
    for (int f : {0, 2}) {
        SCOPED_TRACE("frames " + std::to_string(f) + " and " + std::to_string(f + 1));
        EXPECT_LT(find(p, fw, f, drawn).y, find(p, fw, f + 1, drawn).y - 2);
    }
}
}  // namespace
