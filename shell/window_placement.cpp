/*
 * Carries the layout of the program's windows over from one run to the next. Places are kept as
 * strings in the settings and reckoned as LayoutRect, with Qt's rectangles converted on the way in
 * and out. Remembered places and setGeometry concern a window's contents, whereas default places
 * are worked out for whole frames, so Margins turns one into the other. PlaceMainWindow has to run
 * before PlaceToolWindows, which arranges the tools around the main window.
 */
#include "window_placement.h"

#include "support/settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <string>

namespace fw {
namespace {

LayoutRect ToLayout(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect ToQt(const LayoutRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

std::vector<LayoutRect> AvailableAreas()
{
    std::vector<LayoutRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(ToLayout(screen->availableGeometry()));
    return areas;
}

std::string Remembered(const char* name)
{
    std::string text;
    GetRegistryString(CWindowPlacement::kWindowPlacementKey, name, text);
    return text;
}

} // namespace

CWindowPlacement::CWindowPlacement(QWidget& mainWindow, std::vector<ToolWindow> tools)
    : m_main(mainWindow), m_tools(std::move(tools))
{}

FrameMargins CWindowPlacement::Margins(const QWidget& window) const
{
    // Known only once the window manager has framed a shown window; never smaller than assumed,
    // so that windows placed side by side before then do not overlap.
    const QRect frame = window.frameGeometry();
    const QRect contents = window.geometry();
    // QRect's right and bottom lie one pixel inside the edge in both rectangles, so their
    // difference is still exact. A window not yet framed gives 0 on each side and gets 4 at the
    // left and 30 at the top.
    return {std::max(kAssumedFrame.left, contents.left() - frame.left()),
            std::max(kAssumedFrame.top, contents.top() - frame.top()),
            std::max(kAssumedFrame.right, frame.right() - contents.right()),
            std::max(kAssumedFrame.bottom, frame.bottom() - contents.bottom())};
}

LayoutRect CWindowPlacement::ScreenArea() const
{
    const QScreen* screen = QGuiApplication::screenAt(m_main.geometry().center());
    // The window's centre can lie outside all screens. The fixed size below serves only when there
    // is no screen at all.
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? ToLayout(screen->availableGeometry()) : LayoutRect{0, 0, 1024, 768};
}

LayoutRect CWindowPlacement::MainFrameRect() const
{
    // The stored flag counts as well, because a main window still hidden does not yet report
    // itself as maximised.
    if (m_mainMaximised || m_main.isMaximized())
        return ScreenArea();
    return Margins(m_main).Around(ToLayout(m_main.geometry()));
}

bool CWindowPlacement::PlaceMainWindow()
{
    const FrameMargins margins = Margins(m_main);
    const auto remembered = ParseMainWindowPlacement(Remembered(kMainWindowSetting));
    // The frame is only assumed before the window manager draws it: the contents must be reachable.
    if (remembered && IsReachable(remembered->normal, AvailableAreas())) {
        // A screen smaller than before takes the window at the size that fits it.
        m_main.setGeometry(ToQt(remembered->normal));
        // Must follow setGeometry, as ScreenArea goes by the window's new centre. On an area of
        // 1280 by 720 with the assumed frame, a remembered 1600 by 1000 shrinks to 1272 by 686.
        const LayoutRect inside = margins.Inside(ScreenArea());
        m_main.resize(std::min(remembered->normal.width, inside.width),
                      std::min(remembered->normal.height, inside.height));
        m_mainMaximised = remembered->maximised;
        return m_mainMaximised;
    }
    m_main.setGeometry(ToQt(DefaultMainWindowPlace(ScreenArea(), m_main.width(), m_main.height(), margins)));
    m_mainMaximised = false;
    return false;
}

std::vector<LayoutRect> CWindowPlacement::DefaultToolWindowFrames() const
{
    std::vector<LayoutRect> sizes;
    // Only the size matters, so each window is taken at the origin: with the assumed frame,
    // contents of 300 by 200 make a frame of 308 by 234.
    for (const ToolWindow& tool : m_tools)
        sizes.push_back(Margins(*tool.window).Around(ToLayout(QRect(QPoint(), tool.window->size()))));
    return DefaultToolWindowPlaces(ScreenArea(), MainFrameRect(), sizes);
}

std::vector<QWidget*> CWindowPlacement::PlaceToolWindows()
{
    const std::vector<LayoutRect> screens = AvailableAreas();
    // The remembered places first: the default places keep clear of them.
    std::vector<LayoutRect> taken;
    std::vector<std::size_t> unplaced;
    std::vector<QWidget*> shown;
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        const ToolWindow& tool = m_tools[i];
        const auto remembered = ParseToolWindowPlacement(Remembered(tool.settingName));
        const FrameMargins margins = Margins(*tool.window);
        const LayoutRect contents{remembered ? remembered->x : 0, remembered ? remembered->y : 0,
                                  tool.window->width(), tool.window->height()};
        if (remembered && IsReachable(contents, screens)) {
            tool.window->setGeometry(ToQt(contents));
            taken.push_back(margins.Around(contents));
        } else {
            unplaced.push_back(i);
        }
        // Independent of the place: a window that was shown but can no longer be reached is still
        // returned, and goes to its default place.
        if (remembered && remembered->shown && tool.remembersShown)
            shown.push_back(tool.window);
    }
    std::vector<LayoutRect> sizes;
    for (std::size_t i : unplaced)
        sizes.push_back(
            Margins(*m_tools[i].window).Around(ToLayout(QRect(QPoint(), m_tools[i].window->size()))));
    const std::vector<LayoutRect> places =
        DefaultToolWindowPlaces(ScreenArea(), MainFrameRect(), sizes, taken);
    for (std::size_t k = 0; k < unplaced.size(); ++k) {
        QWidget& window = *m_tools[unplaced[k]].window;
        // The lists run in the same order, so places[k] belongs to the tool at unplaced[k]. It is
        // a frame, and setGeometry wants the contents inside it.
        window.setGeometry(ToQt(Margins(window).Inside(places[k])));
    }
    return shown;
}

void CWindowPlacement::Save() const
{
    // A maximised window is stored with the size it would return to, not the screen's. Both
    // rectangles leave the frame out, as setGeometry does, so the window does not creep by its
    // title bar from run to run.
    const QRect normal = m_main.isMaximized() ? m_main.normalGeometry() : m_main.geometry();
    SetRegistryString(kWindowPlacementKey, kMainWindowSetting,
                      FormatMainWindowPlacement({ToLayout(normal), m_main.isMaximized()}));
    for (const ToolWindow& tool : m_tools) {
        const QPoint at = tool.window->geometry().topLeft();
        SetRegistryString(kWindowPlacementKey, tool.settingName,
                          FormatToolWindowPlacement({at.x(), at.y(), tool.window->isVisible()}));
    }
}

} // namespace fw
