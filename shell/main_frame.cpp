#include "main_frame.h"

#include "resources/resource_ids.h"
#include "resources/strings.h"

namespace fw {

CMainFrame::CMainFrame()
{
    // Never above other programs' windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // The platform's Find and Search Internet have nothing to do while no song window is open.
    OnCommand(platform::ID_EDIT_FIND, [] {});
    OnCommand(res::ID_SEARCH_INTERNET, [] {});
    OnCommand(res::ID_SEARCH_INTERNET_MENU, [] {});
}

bool CMainFrame::OnCreate()
{
    resize(900, 680);
    if (!CreateToolBar(res::IDR_MAINFRAME, platform::AFX_IDW_TOOLBAR))
        return false;
    if (!CreateStatusBar(
            platform::AFX_IDW_STATUS_BAR, res::LoadString(platform::AFX_IDS_IDLEMESSAGE),
            {platform::ID_INDICATOR_CAPS, platform::ID_INDICATOR_NUM, platform::ID_INDICATOR_SCRL}))
        return false;
    SetDocumentMenu(res::IDR_FRWTYPE);
    return true;
}

} // namespace fw
