#pragma once

#include "platform/window/frames.h"

namespace fw {

// The main window: menu bar, the toolbar (docked at the top, dockable at any side), the status
// bar with the message pane and the CAP, NUM and SCRL indicators, and the song windows.
class CMainFrame : public platform::MdiFrame
{
public:
    CMainFrame();

protected:
    bool OnCreate() override;
};

} // namespace fw
