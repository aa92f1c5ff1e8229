#include "child_frame.h"

#include "platform/window/standard_ids.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

namespace fw {

CChildFrame::CChildFrame()
{
    setWindowIcon(res::Icon(res::IDR_FRWTYPE));
    // The platform's Find is carried out by the song view, which is asked first.
    OnCommand(platform::ID_EDIT_FIND, [] {});
}

void CChildFrame::ActivateFrame()
{
    showMaximized();
    platform::ChildFrame::ActivateFrame();
}

} // namespace fw
