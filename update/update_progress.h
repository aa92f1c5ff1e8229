#pragma once

#include <string>

namespace fw {

// Where the self-update shows how far a download has come: the splash window's progress label.
class IUpdateProgress
{
public:
    virtual ~IUpdateProgress() = default;
    // Makes the progress label visible, with the text it has.
    virtual void ShowProgress() = 0;
    // Sets the label's text and repaints it at once (the download blocks the event loop).
    virtual void SetProgressText(const std::string& text) = 0;
};

} // namespace fw
