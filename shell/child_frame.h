#pragma once

#include "platform/window/frames.h"

namespace fw {

// A song window. It is always shown maximised, so every song fills the main window.
class CChildFrame : public platform::ChildFrame
{
public:
    CChildFrame();
    void ActivateFrame() override;
};

} // namespace fw
