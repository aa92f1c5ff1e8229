#include "param_names.h"
#include "shell/logic/window_layout.h"

#include <gtest/gtest.h>
#include <ostream>

namespace fw {

void PrintTo(const LayoutRect& r, std::ostream* os)
{
    *os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

// The tool windows' frames as the program has them, in the order they take their places: Chords
// Used, chord diagram, audio panel, key window, MIDI devices, search, status.
const std::vector<LayoutRect> kToolFrames{{0, 0, 157, 285}, {0, 0, 288, 354}, {0, 0, 305, 280},
                                          {0, 0, 284, 144}, {0, 0, 287, 177}, {0, 0, 535, 325},
                                          {0, 0, 508, 132}};
constexpr FrameMargins kMargins{4, 30, 4, 4};

struct ScreenCase
{
    const char* name;
    LayoutRect screen;
};

class DefaultPlaces : public testing::TestWithParam<ScreenCase>
{};

// On screens large and small (and one that does not start at 0,0), every tool window lies on the
// screen and clear of the others (on a small screen, the five of the song and its sound); where
// the screen has room beside the main window, the first windows stay off it altogether.
TEST_P(DefaultPlaces, LieOnTheScreenClearOfEachOther)
{
    const LayoutRect screen = GetParam().screen;
    const LayoutRect main = kMargins.Around(DefaultMainWindowPlace(screen, 900, 680, kMargins));
    EXPECT_TRUE(screen.Contains(main));
    const std::vector<LayoutRect> places = DefaultToolWindowPlaces(screen, main, kToolFrames);
    ASSERT_EQ(places.size(), kToolFrames.size());
    // A small screen has no room for the search and status windows beside the others.
    const std::size_t clear = screen.width >= 1280 ? places.size() : 5;
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].width, kToolFrames[i].width);
        EXPECT_EQ(places[i].height, kToolFrames[i].height);
        EXPECT_TRUE(screen.Contains(places[i])) << i;
        for (std::size_t j = i + 1; j < clear; ++j)
            EXPECT_FALSE(places[i].Intersects(places[j])) << i << " and " << j;
    }
    if (screen.width >= 1280) {
        // Chords Used and the diagram beside the main window, on its right.
        for (std::size_t i : {0u, 1u}) {
            EXPECT_FALSE(places[i].Intersects(main)) << i;
            EXPECT_GE(places[i].x, main.Right()) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DefaultPlaces,
                         testing::Values(ScreenCase{"full_hd", {0, 0, 1920, 1080}},
                                         ScreenCase{"sxga", {0, 0, 1280, 1024}},
                                         ScreenCase{"with_a_panel_on_top", {0, 32, 1366, 736}},
                                         ScreenCase{"second_screen", {1920, 0, 1920, 1200}},
                                         ScreenCase{"xga", {0, 0, 1024, 768}}),
                         test::ParamNames<ScreenCase>([](const ScreenCase& c) { return c.name; }));

TEST(DefaultPlaces, KeepClearOfTheWindowsAlreadyPlacedAndFitTheScreenWhenNothingIsLeft)
{
    const LayoutRect screen{0, 0, 1920, 1080};
    const LayoutRect main{0, 0, 908, 714};
    const LayoutRect remembered{912, 0, 288, 354};
    for (const LayoutRect& place : DefaultToolWindowPlaces(screen, main, kToolFrames, {remembered}))
        EXPECT_FALSE(place.Intersects(remembered));

    // A screen smaller than the windows: each still lies on it as far as its size allows.
    const LayoutRect tiny{0, 0, 400, 300};
    for (const LayoutRect& place : DefaultToolWindowPlaces(tiny, {0, 0, 400, 300}, kToolFrames)) {
        EXPECT_GE(place.x, 0);
        EXPECT_GE(place.y, 0);
        EXPECT_TRUE(place.width > tiny.width || place.Right() <= tiny.Right());
        EXPECT_TRUE(place.height > tiny.height || place.Bottom() <= tiny.Bottom());
    }
}

TEST(Reachable, AWindowNeedsAPieceOfItsTopOnAScreen)
{
    const std::vector<LayoutRect> screens{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    struct Case
    {
        LayoutRect frame;
        bool reachable;
    };
    for (const Case& c : std::vector<Case>{
             {{100, 100, 300, 200}, true},
             {{2000, 500, 300, 200}, true},   // on the second screen
             {{1200, 10, 300, 200}, true},    // across both
             {{-250, 100, 300, 200}, true},   // 50 pixels of it on the left edge
             {{-280, 100, 300, 200}, false},  // 20 pixels: too little to take hold of
             {{100, -190, 300, 200}, false},  // its title bar above the screen
             {{100, 1020, 300, 200}, false},  // only 4 rows left at the bottom
             {{3300, 100, 300, 200}, false},  // right of every screen
             {{5000, 5000, 300, 200}, false}, // a screen that is gone
             {{0, 1050, 1000, 200}, false},   // below the first, left of the second
             {{1300, 1050, 300, 20}, true},   // a short window, all of its top on the second
         })
        EXPECT_EQ(IsReachable(c.frame, screens), c.reachable) << testing::PrintToString(c.frame);
}

TEST(PlacementText, RoundTripsAndRefusesWhatIsNotAPlacement)
{
    const MainWindowPlacement main{{-8, 30, 900, 680}, true};
    EXPECT_EQ(FormatMainWindowPlacement(main), "-8,30,900,680,1");
    EXPECT_EQ(ParseMainWindowPlacement("-8,30,900,680,1"), main);
    const ToolWindowPlacement tool{912, 0, false};
    EXPECT_EQ(FormatToolWindowPlacement(tool), "912,0,0");
    EXPECT_EQ(ParseToolWindowPlacement("912,0,0"), tool);
    for (const char* bad : {"", "1,2,3,4", "1,2,3,4,5,6", "1,2,0,4,0", "1,2,3,-4,0", "1,2,3,4,2",
                            "1, 2,3,4,0", "a,2,3,4,0", "1,2,3,4,0,", "99999999999,2,3,4,0"})
        EXPECT_FALSE(ParseMainWindowPlacement(bad)) << bad;
    for (const char* bad : {"", "1,2", "1,2,3", "1,2,1,1", "1,,1", "x,y,1"})
        EXPECT_FALSE(ParseToolWindowPlacement(bad)) << bad;
}

} // namespace
} // namespace fw
