/*
 * Computes window places by plain geometry and turns remembered places into text and back. For
 * each tool window in turn, DefaultToolWindowPlaces lists candidate corners, sorts the usable ones
 * into groups by preference and takes the nearest of the first group that has any; each chosen
 * place then counts as taken for the next window, so the order of the sizes matters. The parsers
 * return nothing for malformed text, and IsReachable tests whether a place can still be used on
 * the present screens.
 */
#include "window_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace fw {
namespace {

// The smallest piece of a window's top that must lie on a screen for the user to take hold of it.
constexpr int kReachableWidth = 48;
constexpr int kReachableHeight = 16;

// Right and bottom edges are exclusive, so rectangles that merely touch give the empty rectangle.
// For example {0,0,100,50} and {80,40,100,100} meet in {80,40,20,10}.
LayoutRect Intersection(const LayoutRect& a, const LayoutRect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.Right(), b.Right());
    const int bottom = std::min(a.Bottom(), b.Bottom());
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

// The rectangle moved onto the screen as far as its size allows (its top left corner stays on it).
LayoutRect KeptOn(const LayoutRect& screen, LayoutRect r)
{
    // The outer max has the last word, so a window wider than the screen starts at the left edge.
    // On a screen from 0 to 1000, a width of 300 at x 900 moves to 700, while a width of 1200
    // gives -200 and ends at 0.
    r.x = std::max(screen.x, std::min(r.x, screen.Right() - r.width));
    r.y = std::max(screen.y, std::min(r.y, screen.Bottom() - r.height));
    return r;
}

// The corners at which a window of this size may go: flush with the screen's edges, the main
// window's edges and the edges of the windows already placed, a gap apart.
std::vector<LayoutRect> Candidates(const LayoutRect& screen, const LayoutRect& main,
                                   const std::vector<LayoutRect>& taken, int width, int height)
{
    std::vector<int> xs{screen.x,
                        screen.Right() - width,
                        main.x,
                        main.Right() + kWindowGap,
                        main.x - kWindowGap - width,
                        main.Right() - width};
    std::vector<int> ys{screen.y,
                        screen.Bottom() - height,
                        main.y,
                        main.Bottom() + kWindowGap,
                        main.y - kWindowGap - height,
                        main.Bottom() - height};
    for (const LayoutRect& t : taken) {
        xs.insert(xs.end(), {t.x, t.Right() + kWindowGap, t.x - kWindowGap - width, t.Right() - width});
        ys.insert(ys.end(), {t.y, t.Bottom() + kWindowGap, t.y - kWindowGap - height, t.Bottom() - height});
    }
    std::vector<LayoutRect> out;
    // Every x is paired with every y: 36 places with nothing taken, 100 with one window taken.
    // Some lie off the screen or over other windows; the caller filters them.
    out.reserve(xs.size() * ys.size());
    for (int x : xs)
        for (int y : ys)
            out.push_back({x, y, width, height});
    return out;
}

bool Clear(const LayoutRect& r, const std::vector<LayoutRect>& others)
{
    return std::none_of(others.begin(), others.end(), [&](const LayoutRect& o) {
        // Each window is grown by 3 pixels on every side before the test. One spanning 100 to 150
        // counts as 97 to 153, so a candidate placed the full gap away, at 154, is clear and one
        // at 152 is not.
        const LayoutRect spaced{o.x - kWindowGap + 1, o.y - kWindowGap + 1, o.width + 2 * (kWindowGap - 1),
                                o.height + 2 * (kWindowGap - 1)};
        return r.Intersects(spaced);
    });
}

// How far a place beside the main window is from its top right corner, the tool windows' home.
std::int64_t DistanceBeside(const LayoutRect& r, const LayoutRect& main)
{
    const std::int64_t dx = r.x - main.Right();
    const std::int64_t dy = r.y - main.y;
    // Squared distances are enough for comparing, and 64 bits hold squares that would overflow an
    // int beyond 46340 pixels.
    return dx * dx + dy * dy;
}

// How far a place over the main window is from its bottom right corner, the part of the window
// that a song's text, which starts at the top left, reaches last.
std::int64_t DistanceOver(const LayoutRect& r, const LayoutRect& main)
{
    const std::int64_t dx = r.Right() - main.Right();
    const std::int64_t dy = r.Bottom() - main.Bottom();
    return dx * dx + dy * dy;
}

using Distance = std::int64_t (*)(const LayoutRect&, const LayoutRect&);

std::optional<LayoutRect> Nearest(const std::vector<LayoutRect>& candidates, const LayoutRect& main,
                                  Distance distance)
{
    std::optional<LayoutRect> best;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const LayoutRect& c : candidates) {
        const std::int64_t d = distance(c, main);
        // Strictly less, so the earliest candidate wins a tie. An empty list leaves the result
        // empty, which sends the caller on to its next group.
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// Whole numbers separated by commas, exactly `count` of them.
std::optional<std::vector<int>> ParseNumbers(std::string_view text, std::size_t count)
{
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        int value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        // This also refuses empty text, a trailing comma, a leading space or plus sign, and a
        // number too large for an int. Minus signs are accepted, since a window can lie left of or
        // above the origin.
        if (error != std::errc() || next == p)
            return std::nullopt;
        numbers.push_back(value);
        p = next;
        if (p == end)
            break;
        if (*p != ',')
            return std::nullopt;
        ++p;
    }
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

} // namespace

LayoutRect DefaultMainWindowPlace(const LayoutRect& screen, int width, int height,
                                  const FrameMargins& margins)
{
    const LayoutRect inside = margins.Inside(screen);
    // The lower bound of 1 keeps the size positive even where the margins use up the screen. With
    // margins of 30 at the top and 1 elsewhere, 900 by 680 on an 800 by 600 screen becomes
    // {1,30,798,569}.
    return {inside.x, inside.y, std::max(1, std::min(width, inside.width)),
            std::max(1, std::min(height, inside.height))};
}

std::vector<LayoutRect> DefaultToolWindowPlaces(const LayoutRect& screen, const LayoutRect& mainFrame,
                                                const std::vector<LayoutRect>& sizes,
                                                std::vector<LayoutRect> taken)
{
    std::vector<LayoutRect> places;
    for (const LayoutRect& size : sizes) {
        const std::vector<LayoutRect> candidates =
            Candidates(screen, mainFrame, taken, size.width, size.height);
        std::vector<LayoutRect> beside;
        std::vector<LayoutRect> overMainRight;
        std::vector<LayoutRect> overMain;
        std::vector<LayoutRect> withMain = taken;
        withMain.push_back(mainFrame);
        for (const LayoutRect& c : candidates) {
            if (!screen.Contains(c))
                continue;
            // The first test includes the main window and the second leaves it out, so what passes
            // only the second lies over the main window or too close to it.
            if (Clear(c, withMain))
                beside.push_back(c);
            else if (Clear(c, taken))
                (c.x >= mainFrame.x + mainFrame.width / 2 ? overMainRight : overMain).push_back(c);
        }
        // With a 1920 by 1040 screen, a main frame {0,0,902,711} and two windows of 300 by 200,
        // the first goes to 906,0. The second goes below it at 906,204, because 4 and 204 pixels
        // from the home corner beat 308 and 0.
        std::optional<LayoutRect> place = Nearest(beside, mainFrame, DistanceBeside);
        if (!place)
            place = Nearest(overMainRight, mainFrame, DistanceOver);
        if (!place)
            place = Nearest(overMain, mainFrame, DistanceOver);
        if (!place) {
            // No room left: down the screen's right edge, over the others, one title bar apart.
            const int step = 24 * static_cast<int>(places.size());
            // The step grows with the windows placed in this call: the third one, 300 wide on a
            // 1920 screen, starts at 1572,48.
            place = KeptOn(screen,
                           {screen.Right() - size.width - step, screen.y + step, size.width, size.height});
        }
        places.push_back(*place);
        taken.push_back(*place);
    }
    return places;
}

bool IsReachable(const LayoutRect& frame, const std::vector<LayoutRect>& screens)
{
    // Only the top 32 pixels count, and one screen alone must show 48 by 16 of them, or the full
    // extent of a smaller window. At x 1872 on a 1920 screen a wide window just passes; at 1900 it
    // shows 20 columns and fails.
    const LayoutRect top{frame.x, frame.y, frame.width, std::min(frame.height, kReachableHeight * 2)};
    for (const LayoutRect& screen : screens) {
        const LayoutRect piece = Intersection(top, screen);
        if (piece.width >= std::min(frame.width, kReachableWidth) &&
            piece.height >= std::min(top.height, kReachableHeight))
            return true;
    }
    return false;
}

std::string FormatMainWindowPlacement(const MainWindowPlacement& placement)
{
    const LayoutRect& r = placement.normal;
    // The field order must match the indexes in ParseMainWindowPlacement; {1,30,900,680}, not
    // maximised, becomes "1,30,900,680,0".
    return std::to_string(r.x) + ',' + std::to_string(r.y) + ',' + std::to_string(r.width) + ',' +
           std::to_string(r.height) + ',' + (placement.maximised ? '1' : '0');
}

std::optional<MainWindowPlacement> ParseMainWindowPlacement(std::string_view text)
{
    const auto numbers = ParseNumbers(text, 5);
    if (!numbers)
        return std::nullopt;
    const std::vector<int>& n = *numbers;
    if (n[2] < 1 || n[3] < 1 || (n[4] != 0 && n[4] != 1))
        return std::nullopt;
    return MainWindowPlacement{{n[0], n[1], n[2], n[3]}, n[4] == 1};
}

std::string FormatToolWindowPlacement(const ToolWindowPlacement& placement)
{
    return std::to_string(placement.x) + ',' + std::to_string(placement.y) + ',' +
           (placement.shown ? '1' : '0');
}

std::optional<ToolWindowPlacement> ParseToolWindowPlacement(std::string_view text)
{
    const auto numbers = ParseNumbers(text, 3);
    if (!numbers)
        return std::nullopt;
    const std::vector<int>& n = *numbers;
    if (n[2] != 0 && n[2] != 1)
        return std::nullopt;
    return ToolWindowPlacement{n[0], n[1], n[2] == 1};
}

} // namespace fw
