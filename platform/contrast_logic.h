#pragma once

// How well two colours stand apart on the screen, by the relative luminance of sRGB colours and
// the contrast ratio of the Web Content Accessibility Guidelines (1:1 for equal colours, 21:1 for
// black on white). 4.5:1 is the usual floor for text, 3:1 for large text and icons.
namespace fw::platform {

struct Rgb
{
    int red = 0, green = 0, blue = 0; // 0 to 255 each
};

// 0 for black to 1 for white.
double RelativeLuminance(Rgb colour);

// From 1 (no contrast) to 21, the same whichever colour is given first.
double ContrastRatio(Rgb a, Rgb b);

// A background on which dark text would be hard to read: a dark theme's.
bool IsDarkBackground(Rgb background);

inline constexpr double kTextContrast = 4.5;
inline constexpr double kIconContrast = 3.0;

} // namespace fw::platform
