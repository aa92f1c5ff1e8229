#pragma once

#include <string>

// The application's services to the tool windows and components below it, which reach the song
// the user works on through this interface without knowing the application itself.
namespace fw::platform {

class IAppServices
{
public:
    virtual ~IAppServices() = default;
    // Each of these does nothing while there is no active song view.
    virtual void TransposeActiveSong() = 0;
    virtual void PauseActiveSongPlayback() = 0;
    virtual void InsertIntoActiveSong(const std::string& text) = 0;
    virtual void ReplaceActiveSongText(const std::string& text) = 0;
    // Shows a connection state in the main window's title; the socket layer passes the state's
    // text, so the application needs no table of its own.
    virtual void ShowConnectionState(const std::string& stateText) = 0;
};

// The application's services, or null before the application exists.
IAppServices* AppServices();
void SetAppServices(IAppServices* services);

} // namespace fw::platform
