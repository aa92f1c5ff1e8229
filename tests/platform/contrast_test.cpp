/*
 * Checks the contrast ratio of two colours and the choice between dark and light backgrounds built
 * on the same idea, using known pairs and plain greys on both sides of the divide.
 */
#include "platform/contrast_logic.h"

#include <gtest/gtest.h>
#include <vector>

namespace fw::platform {
namespace {

struct ContrastCase
{
    Rgb a, b;
    double ratio;
};

// The contrast ratio's known values: the extremes, the web's usual grey steps, order does not
// matter.
TEST(Contrast, RatiosOfKnownPairs)
{
    // Black on white gives the upper limit, (1 + 0.05) / (0 + 0.05) = 21, and equal colours the
    // lower, 1.
    const std::vector<ContrastCase> cases = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},      {{255, 255, 255}, {0, 0, 0}, 21.0},
        {{128, 128, 128}, {128, 128, 128}, 1.0}, {{118, 118, 118}, {255, 255, 255}, 4.54},
        {{0, 0, 255}, {255, 255, 255}, 8.59},    {{255, 0, 0}, {255, 255, 255}, 4.0},
        {{244, 244, 222}, {0, 0, 0}, 18.84},
    };
    for (const ContrastCase& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.02) << c.a.red << "," << c.a.green << "," << c.a.blue;
}

TEST(Contrast, DarkBackgroundsAreThoseWhiteTextReadsBetterOn)
{
    // Grey 100 is the lightest that must count as dark.
    for (const Rgb dark :
         {Rgb{0, 0, 0}, Rgb{53, 53, 53}, Rgb{49, 54, 59}, Rgb{36, 31, 49}, Rgb{100, 100, 100}})
        EXPECT_TRUE(IsDarkBackground(dark)) << dark.red;
    for (const Rgb light :
         {Rgb{255, 255, 255}, Rgb{244, 244, 222}, Rgb{239, 240, 241}, Rgb{246, 245, 244}, Rgb{200, 200, 200}})
        EXPECT_FALSE(IsDarkBackground(light)) << light.red;
}

} // namespace
} // namespace fw::platform
