#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the program's windows go on the screen: the default places of the main window and the tool
// windows, the test of whether a remembered place can still be reached, and the text form in which
// places are remembered. Plain geometry in screen pixels, no window calls.
namespace fw {

struct LayoutRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }   // one past the last column
    int Bottom() const { return y + height; } // one past the last row
    bool Intersects(const LayoutRect& other) const
    {
        return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
    }
    bool Contains(const LayoutRect& other) const
    {
        return other.x >= x && other.y >= y && other.Right() <= Right() && other.Bottom() <= Bottom();
    }
    bool operator==(const LayoutRect&) const = default;
};

// The window manager's frame around a window's contents (title bar, borders).
struct FrameMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    LayoutRect Around(const LayoutRect& contents) const
    {
        return {contents.x - left, contents.y - top, contents.width + left + right,
                contents.height + top + bottom};
    }
    LayoutRect Inside(const LayoutRect& frame) const
    {
        return {frame.x + left, frame.y + top, frame.width - left - right, frame.height - top - bottom};
    }
};

// Pixels left free between two windows placed side by side.
inline constexpr int kWindowGap = 4;

// The main window's first place: its preferred contents size (made smaller to fit) at the top left
// corner of the screen's available area, framed by `margins`. Contents rectangle.
LayoutRect DefaultMainWindowPlace(const LayoutRect& screen, int width, int height,
                                  const FrameMargins& margins);

// The default places of windows of these frame sizes (width and height), in this order, beside a
// main window whose frame is `mainFrame`, on the available area `screen`, clear of the windows
// already placed (`taken`, frame rectangles). Each goes where it covers neither the main window
// nor another window, as near the main window's top right corner as can be; where no such place is
// left, clear of the other windows over the main window's right half, then anywhere over the main
// window, as near its bottom right corner as can be; where not even that is left, over the others. Every
// place lies on the screen as far as the window's size allows. Frame rectangles, in the order of `sizes`.
std::vector<LayoutRect> DefaultToolWindowPlaces(const LayoutRect& screen, const LayoutRect& mainFrame,
                                                const std::vector<LayoutRect>& sizes,
                                                std::vector<LayoutRect> taken = {});

// Whether a window at `frame` (its frame, or its contents where the frame is not known) can be
// reached on one of these available areas: a piece of its top of at least a small size lies on one
// of them.
bool IsReachable(const LayoutRect& frame, const std::vector<LayoutRect>& screens);

// The remembered place of the main window: "x,y,width,height,maximised" (the contents rectangle of
// its normal state, maximised 1 or 0).
struct MainWindowPlacement
{
    LayoutRect normal;
    bool maximised = false;
    bool operator==(const MainWindowPlacement&) const = default;
};
std::string FormatMainWindowPlacement(const MainWindowPlacement& placement);
// Empty for a text that is not five whole numbers separated by commas, a width or height under 1, or
// a state other than 0 and 1.
std::optional<MainWindowPlacement> ParseMainWindowPlacement(std::string_view text);

// The remembered place of a tool window: "x,y,shown" (the top left corner of its contents, shown 1
// or 0). Tool windows keep the size their layout gives them.
struct ToolWindowPlacement
{
    int x = 0;
    int y = 0;
    bool shown = false;
    bool operator==(const ToolWindowPlacement&) const = default;
};
std::string FormatToolWindowPlacement(const ToolWindowPlacement& placement);
std::optional<ToolWindowPlacement> ParseToolWindowPlacement(std::string_view text);

} // namespace fw
