#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <string>

// Reading a chord diagram back from its pixels: which disc stands where, and whether a text is
// drawn in a given colour. Positions are in the window's pixels; `scale` device pixels to one.
namespace fw::test {

enum class Disc
{
    None,
    Green, // icon 146, at the nut
    Red,   // icon 145, on a fret line
};

inline bool IsGreen(const QColor& c)
{
    return c.green() >= 60 && c.red() < 60 && c.blue() < 60;
}

inline bool IsRed(const QColor& c)
{
    return c.red() >= 60 && c.green() < 60 && c.blue() < 60;
}

inline bool IsYellow(const QColor& c)
{
    return c.red() > 180 && c.green() > 180 && c.blue() < 120;
}

inline bool IsDark(const QColor& c)
{
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

// The disc in the 32 x 32 square at (x, y), seen just inside its upper edge and in its lower half,
// away from the label.
inline Disc DiscAt(const QImage& image, int x, int y, int scale = 1)
{
    const QColor upper = image.pixelColor((x + 16) * scale, (y + 7) * scale);
    const QColor lower = image.pixelColor((x + 16) * scale, (y + 26) * scale);
    if (IsGreen(upper) && IsGreen(lower))
        return Disc::Green;
    if (IsRed(upper) && IsRed(lower))
        return Disc::Red;
    return Disc::None;
}

template <typename Test> int CountPixels(const QImage& image, const QRect& r, int scale, Test test)
{
    int count = 0;
    for (int y = r.top() * scale; y < (r.bottom() + 1) * scale; ++y)
        for (int x = r.left() * scale; x < (r.right() + 1) * scale; ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

constexpr int kTop = 32;
constexpr int StringLeft(int string)
{
    return 44 + 32 * string;
}

// The disc each string shows, looked for at the nut and on each of the six fret lines below it:
// row 0 for green at the nut, row n for red n lines down, -1 when the string shows no single disc
// where it should.
inline std::array<int, 6> DiscRows(const QImage& image, int scale = 1)
{
    std::array<int, 6> rows{};
    for (int k = 0; k < 6; ++k) {
        int found = -1;
        int discs = 0;
        for (int row = 0; row <= 6; ++row) {
            const Disc disc = DiscAt(image, StringLeft(k), kTop + 32 * row, scale);
            if (disc == Disc::None)
                continue;
            ++discs;
            if ((row == 0 && disc == Disc::Green) || (row > 0 && disc == Disc::Red))
                found = row;
        }
        rows[k] = discs == 1 ? found : -1;
    }
    return rows;
}

// The label square of string k: from x + 4 to x + 32 beside its disc at `row`.
inline QRect LabelRect(int string, int row)
{
    return QRect(StringLeft(string) + 4, kTop + 32 * row, 28, 32);
}

} // namespace fw::test
