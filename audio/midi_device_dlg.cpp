#include "midi_device_dlg.h"

#include "audio/midi_out_device.h"
#include "audio/rhythm_player.h"
#include "platform/midi_ports.h"
#include "platform/window/message_box.h"
#include "resources/audio_dialogs.h"
#include "resources/resource_ids.h"
#include "support/log.h"
#include "support/settings_store.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QMetaObject>

namespace fw {

namespace {

// The wait cursor while it lives.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CMidiDeviceDlg::CMidiDeviceDlg(CMidiOutDevice& device, CRhythmPlayer& player)
    : platform::Dialog(res::MidiDeviceDialog()), m_device(device), m_player(player)
{}

CMidiDeviceDlg::~CMidiDeviceDlg()
{
    // The open's thread tells this window when it is done: it must be over before the window goes.
    m_device.WaitForBackgroundOpen();
    m_device.SetBeforeUse({});
}

bool CMidiDeviceDlg::OnInitDialog()
{
    auto* list = ItemAs<QListWidget>(res::IDC_MIDI_DEVICES);
    list->clear();
    const int count = platform::MidiOutGetNumDevs();
    for (int port = 0; port < count; ++port) {
        platform::MidiOutCaps caps;
        platform::MidiOutGetDevCaps(port, caps);
        list->addItem(QString::fromStdString(caps.productName));
    }
    std::string remembered;
    // With nothing remembered the last port is proposed, or an empty name when there are no ports.
    if (GetRegistryString(kProductKey, kDeviceSetting, remembered))
        m_name = QString::fromStdString(remembered);
    else
        m_name = list->count() > 0 ? list->item(list->count() - 1)->text() : QString();
    m_selected = SelectByPrefix(m_name, 0);
    return platform::Dialog::OnInitDialog();
}

int CMidiDeviceDlg::SelectByPrefix(const QString& prefix, int first)
{
    auto* list = ItemAs<QListWidget>(res::IDC_MIDI_DEVICES);
    const int count = list->count();
    for (int k = 0; k < count; ++k) {
        // With three ports and first = 1 the rows are tried in the order 1, 2, 0. An empty list
        // never enters the loop, so there is no division by zero.
        const int row = (first + k) % count;
        if (list->item(row)->text().startsWith(prefix, Qt::CaseInsensitive)) {
            list->setCurrentRow(row);
            return row;
        }
    }
    list->setCurrentRow(-1);
    return -1;
}

bool CMidiDeviceDlg::OpenSelectedDevice()
{
    bool opened;
    {
        const WaitCursor wait;
        opened = m_device.OpenPortHandle(m_selected < 0 ? platform::kMidiMapper : m_selected);
    }
    return CompleteOpen(opened);
}

bool CMidiDeviceDlg::CompleteOpen(bool opened)
{
    if (!opened) {
        // What was tried, for the user who reads the log to find out why there is no sound.
        AddLogEntry(kProgramLogFile, kLogLow, kOpenFailed, platform::MidiOutLastOpenFailure());
        platform::MessageBox(kOpenFailed);
        m_device.SetDeviceIndex(-1);
        return false;
    }
    m_device.SetDeviceIndex(m_selected);
    // Written only when it changes: every start opens the remembered port, and a write replaces
    // the settings file (synced to disk) while the main window comes up.
    std::string remembered;
    if (!GetRegistryString(kProductKey, kDeviceSetting, remembered) || remembered != m_name.toStdString())
        SetRegistryString(kProductKey, kDeviceSetting, m_name.toStdString());
    m_device.Open();
    return true;
}

void CMidiDeviceDlg::OpenSelectedDeviceInBackground()
{
    m_device.SetBeforeUse([this] { FinishBackgroundOpen(); });
    m_device.BeginOpenPortHandle(m_selected < 0 ? platform::kMidiMapper : m_selected, [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnBackgroundOpenEnded(); }, Qt::QueuedConnection);
    });
}

void CMidiDeviceDlg::OnBackgroundOpenEnded()
{
    if (m_device.BackgroundOpenSucceeded())
        FinishBackgroundOpen();
}

void CMidiDeviceDlg::FinishBackgroundOpen()
{
    if (!m_device.OpeningInBackground())
        return;
    bool opened;
    if (m_device.BackgroundOpenEnded()) {
        opened = m_device.FinishBackgroundOpen();
    } else {
        const WaitCursor wait;
        opened = m_device.FinishBackgroundOpen();
    }
    CompleteOpen(opened);
}

void CMidiDeviceDlg::SelectDeviceByName(const QString& name)
{
    // Stop waits for a running tick, so nothing sends while the port closes. An open still under
    // way at the start is given up for the new choice.
    if (m_player.Started() && !m_player.Paused())
        m_player.Stop();
    {
        const WaitCursor wait;
        m_device.Close();
    }
    m_selected = SelectByPrefix(name, 1);
    m_name = name;
    m_device.SetDeviceIndex(m_selected);
    SetRegistryString(kProductKey, kDeviceSetting, name.toStdString());
    if (m_selected >= 0) {
        OpenSelectedDevice();
        hide();
    }
}

void CMidiDeviceDlg::OnOK()
{
    auto* list = ItemAs<QListWidget>(res::IDC_MIDI_DEVICES);
    QListWidgetItem* item = list->currentItem();
    // With no port chosen the empty name would match any port and be stored as the choice: the
    // previous choice stays instead, and the device as it is.
    if (item != nullptr && item->isSelected())
        SelectDeviceByName(item->text());
    EndDialog(platform::IDOK);
}

} // namespace fw
