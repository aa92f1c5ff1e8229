/*
 * Keeps a current key, a new key and the semitones between them in agreement. A change to one of
 * them in the window reads the controls into the members, replays the values into a fresh
 * KeyChoice, copies the results back and refreshes the controls; no KeyChoice outlives a call. The
 * updates that follow a detection, replacement or transposition can come before the window exists,
 * so they refresh the controls only when it does.
 */
#include "transpose_key_dlg.h"

#include "engine/key.h"
#include "platform/window/app_services.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "song_view_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace fw {

CTransposeKeyDlg::CTransposeKeyDlg()
    : platform::Dialog(*res::Dialog(res::IDD_TRANSPOSE_KEY)), m_keepColumns(KeepChordColumns())
{}

bool CTransposeKeyDlg::OnInitDialog()
{
    // Both lists are filled in key number order, so that a list index is itself the key, 0 to 11.
    for (int id : {res::IDC_CURRENT_KEY, res::IDC_NEW_KEY}) {
        auto* combo = ItemAs<QComboBox>(id);
        for (int key = 0; key < 12; ++key)
            combo->addItem(
                QString::fromUtf8(KeyName(key).data(), static_cast<qsizetype>(KeyName(key).size())));
    }
    // Wraps round the twelve keys: current key 10 and 3 semitones give 13 % 12 = 1.
    m_newKey = (m_semitones + m_currentKey) % 12;
    // The activated signal comes from the user's choice, not from a program change of the index,
    // so refreshing the fields does not set off these handlers again.
    connect(ItemAs<QComboBox>(res::IDC_NEW_KEY), &QComboBox::activated, this, [this] { OnNewKeyChanged(); });
    connect(ItemAs<QComboBox>(res::IDC_CURRENT_KEY), &QComboBox::activated, this,
            [this] { OnCurrentKeyChanged(); });
    ItemAs<QLineEdit>(res::IDC_SEMITONES)->installEventFilter(this);
    OnCommand(res::IDC_TRANSPOSE, [this] { OnTranspose(); });
    connect(ItemAs<QCheckBox>(res::IDC_KEEP_COLUMNS), &QCheckBox::clicked, this,
            [this] { OnKeepColumnsClicked(); });
    return platform::Dialog::OnInitDialog();
}

void CTransposeKeyDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Index(res::IDC_CURRENT_KEY, m_currentKey);
    dx.Index(res::IDC_NEW_KEY, m_newKey);
    dx.Int(res::IDC_SEMITONES, m_semitones);
    dx.Check(res::IDC_KEEP_COLUMNS, m_keepColumns);
}

bool CTransposeKeyDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == Item(res::IDC_SEMITONES))
        OnSemitonesKillFocus();
    return platform::Dialog::eventFilter(watched, event);
}

void CTransposeKeyDlg::OnSemitonesKillFocus()
{
    // The refusal message takes the focus away from the field once more: answer only the first.
    if (m_inKillFocus)
        return;
    m_inKillFocus = true;
    if (UpdateData(true)) {
        KeyChoice choice;
        choice.AfterDetection(m_currentKey);
        choice.SemitonesEntered(m_semitones);
        m_semitones = choice.Semitones();
        m_newKey = choice.NewKey();
        UpdateData(false);
    }
    m_inKillFocus = false;
}

void CTransposeKeyDlg::OnNewKeyChanged()
{
    if (!UpdateData(true))
        return;
    KeyChoice choice;
    choice.AfterDetection(m_currentKey);
    choice.NewKeyChosen(m_newKey);
    // The new key is already what the user picked, so only the semitones are taken back.
    m_semitones = choice.Semitones();
    UpdateData(false);
}

void CTransposeKeyDlg::OnCurrentKeyChanged()
{
    if (!UpdateData(true))
        return;
    KeyChoice choice;
    // The 0 is only a starting value. The semitones go in before the current key, so that choosing
    // the key works out the new key from both.
    choice.AfterDetection(0);
    choice.SemitonesEntered(m_semitones);
    choice.CurrentKeyChosen(m_currentKey);
    m_newKey = choice.NewKey();
    UpdateData(false);
}

void CTransposeKeyDlg::OnTranspose()
{
    if (platform::IAppServices* services = platform::AppServices())
        services->TransposeActiveSong();
}

void CTransposeKeyDlg::OnKeepColumnsClicked()
{
    // Stored at the click rather than on closing, so the choice holds at once.
    m_keepColumns = ItemAs<QCheckBox>(res::IDC_KEEP_COLUMNS)->isChecked();
    SetKeepChordColumns(m_keepColumns);
}

void CTransposeKeyDlg::AfterDetection(int detectedKey)
{
    KeyChoice choice;
    choice.AfterDetection(detectedKey);
    m_currentKey = choice.CurrentKey();
    m_newKey = choice.NewKey();
    m_semitones = choice.Semitones();
    if (HasWindow())
        UpdateData(false);
}

void CTransposeKeyDlg::AfterReplacement(int detectedKey)
{
    KeyChoice choice;
    choice.AfterDetection(0);
    choice.SemitonesEntered(m_semitones);
    choice.CurrentKeyChosen(detectedKey);
    m_currentKey = detectedKey;
    m_newKey = choice.NewKey();
    if (HasWindow())
        UpdateData(false);
}

// Starts from the new key, which the song has just reached. The semitones member is not written,
// so the same step stands ready for the next transposition.
void CTransposeKeyDlg::AfterTransposition(int shift)
{
    KeyChoice choice;
    choice.AfterDetection(0);
    choice.NewKeyChosen(m_newKey);
    choice.AfterTransposition(shift);
    m_currentKey = choice.CurrentKey();
    m_newKey = choice.NewKey();
    if (HasWindow())
        UpdateData(false);
}

} // namespace fw
