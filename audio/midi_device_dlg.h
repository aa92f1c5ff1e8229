#pragma once

#include "platform/window/dialog.h"

#include <QString>

namespace fw {

class CMidiOutDevice;
class CRhythmPlayer;

// The choice of the MIDI output port: the system's ports in their order, the one chosen kept in
// the setting "MIDI Device" (its product name) and opened at every start. Modeless and topmost,
// created hidden.
class CMidiDeviceDlg : public platform::Dialog
{
public:
    CMidiDeviceDlg(CMidiOutDevice& device, CRhythmPlayer& player);
    // Waits for an open begun in the background.
    ~CMidiDeviceDlg() override;

    // Test-opens the selected port (the mapper when none is selected) and, when that works,
    // remembers it and opens the device; otherwise "Failed to Open MIDI device" and no port.
    bool OpenSelectedDevice();
    // OpenSelectedDevice without waiting, for the start: the port opens on a thread of its own
    // (the built-in synthesizer loads its sound font meanwhile) and the device is opened here
    // when it is done. A port that does not open is reported when the device is first used,
    // which waits for an open still under way, with the wait cursor.
    void OpenSelectedDeviceInBackground();
    // Pauses a playing player, closes the device, selects the first port whose name starts with
    // `name` (from the second item on, then the first), remembers it and opens it.
    void SelectDeviceByName(const QString& name);

    int SelectedIndex() const { return m_selected; }
    const QString& RememberedName() const { return m_name; }

    static constexpr const char* kDeviceSetting = "MIDI Device";
    static constexpr const char* kOpenFailed = "Failed to Open MIDI device";

protected:
    bool OnInitDialog() override;
    // Selects the port chosen in the list by its name; with none chosen, only hides the window.
    void OnOK() override;

private:
    // The rest of OpenSelectedDevice once the test open has ended.
    bool CompleteOpen(bool opened);
    // The background open has ended: a port that opened is taken at once, one that did not
    // waits for the device's first use to be reported.
    void OnBackgroundOpenEnded();
    // The device's first use: the background open is waited for and completed.
    void FinishBackgroundOpen();

    // The first list item from `first` on (wrapping round) whose text starts with `prefix`,
    // ignoring case, made the list's selection; -1 when none.
    int SelectByPrefix(const QString& prefix, int first);

    CMidiOutDevice& m_device;
    CRhythmPlayer& m_player;
    QString m_name;
    int m_selected = -1;
};

} // namespace fw
