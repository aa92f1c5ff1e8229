#pragma once

#include "platform/window/dialog.h"

namespace fw {

// The key dialog: the key detected for the active song, the key to transpose to and the
// semitones between them, kept in step by the key choice of the engine; Transpose transposes the
// active song. Modeless and topmost, created hidden.
class CTransposeKeyDlg : public platform::Dialog
{
public:
    CTransposeKeyDlg();

    int CurrentKey() const { return m_currentKey; }
    int NewKey() const { return m_newKey; }
    int Semitones() const { return m_semitones; }
    // "Keep chords above their words": off until the user ticks it, then remembered.
    bool KeepColumns() const { return m_keepColumns; }

    // Reads the fields into the members; false when the semitones field was refused (its last
    // valid value stays).
    bool ReadFields() { return UpdateData(true); }
    // A song's key was detected: it becomes current, the new key is one above, semitones 1.
    void AfterDetection(int detectedKey);
    // The song was transposed by `shift`: the new key becomes current and moves on by it.
    void AfterTransposition(int shift);
    // The song's chords were rewritten without a shift (lower case to upper case): its key is
    // detected afresh and becomes current, and the new key stays the semitones above it.
    void AfterReplacement(int detectedKey);

    // The dialog's events, as the controls send them.
    void OnSemitonesKillFocus();
    void OnNewKeyChanged();
    void OnCurrentKeyChanged();
    void OnTranspose();
    void OnKeepColumnsClicked();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_semitones = 0;
    int m_currentKey = 0;
    int m_newKey = 0;
    bool m_keepColumns = false;
    bool m_inKillFocus = false;
};

} // namespace fw
