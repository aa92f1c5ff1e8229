#pragma once

#include "shell/logic/window_layout.h"

#include <vector>

class QWidget;

namespace fw {

// The layout of the program's windows from one run to the next: where the main window was, how
// big and whether maximised, and where each tool window was and whether it was shown, one value
// per window under kWindowPlacementKey. A window with no remembered place, or one that no screen
// shows any more, goes to its default place: the main window at the top left of its screen, the
// tool windows beside it, clear of it and of each other.
class CWindowPlacement
{
public:
    struct ToolWindow
    {
        QWidget* window = nullptr;
        const char* settingName = nullptr;
        // The status window only shows while work runs: its place is kept, never its being shown.
        bool remembersShown = true;
    };

    static constexpr const char* kWindowPlacementKey = "SOFTWARE\\Quillon\\Fretwise\\Window Placement";
    static constexpr const char* kMainWindowSetting = "Main Window";
    // The frame a window manager draws around a window, as far as it is not known yet.
    static constexpr FrameMargins kAssumedFrame{4, 30, 4, 4};

    // `tools` in the order in which they take their default places.
    CWindowPlacement(QWidget& mainWindow, std::vector<ToolWindow> tools);

    // Puts the main window where it was left, or at its default place, at its present size; true
    // when it was left maximised. It stays hidden.
    bool PlaceMainWindow();
    // Moves the tool windows, hidden, where they were left, and the others to their default places
    // beside the main window. The tool windows that were shown when the program last ended.
    std::vector<QWidget*> PlaceToolWindows();
    // Remembers every window's place, and which tool windows are shown.
    void Save() const;

    // The default places of the tool windows beside a main window placed as it is now, whatever
    // was remembered; frame rectangles in the order of the tools.
    std::vector<LayoutRect> DefaultToolWindowFrames() const;

private:
    LayoutRect ScreenArea() const;
    LayoutRect MainFrameRect() const;
    FrameMargins Margins(const QWidget& window) const;

    QWidget& m_main;
    std::vector<ToolWindow> m_tools;
    bool m_mainMaximised = false;
};

} // namespace fw
