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

    // Test-opens the selected port (the mapper when none is selected) and, when that works,
    // remembers it and opens the device; otherwise "Failed to Open MIDI device" and no port.
    bool OpenSelectedDevice();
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
    // The first list item from `first` on (wrapping round) whose text starts with `prefix`,
    // ignoring case, made the list's selection; -1 when none.
    int SelectByPrefix(const QString& prefix, int first);

    CMidiOutDevice& m_device;
    CRhythmPlayer& m_player;
    QString m_name;
    int m_selected = -1;
};

} // namespace fw
