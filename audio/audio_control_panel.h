#pragma once

#include "platform/window/dialog.h"

#include <QString>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QSlider;

namespace fw {

class CMidiOutDevice;
class CRhythmPlayer;

// The audio control panel: tempo, bar length, strumming or picking, the sixteen step boxes, the
// pattern combos, instrument and bass, and the player's Play, Stop, Reset and chord stepping. Its
// Define and Add buttons write rhythm lines into the active song. Modeless and topmost, created
// hidden; hiding it does not stop the music. The player's tick shows its steps here through
// calls queued to the GUI thread.
class CAudioControlPanel : public platform::Dialog
{
public:
    CAudioControlPanel(CRhythmPlayer& player, CMidiOutDevice& device);
    // Stops the timer in every state and closes the MIDI device.
    ~CAudioControlPanel() override;

    // The song's tempo and chord length into the tempo and bar length fields, as the song view
    // hands them over after a scan. The player takes a value in its range at once; a value out of
    // its range stays in the field, and the range message appears when the panel next takes its
    // field values, the player keeping its last valid value.
    void SetSongFields(int tempo, int barLength);
    // The fields and the pattern combos into the controls.
    void ShowFields();
    // The controls into the player's fields; false when a value was refused (the last valid one
    // stays).
    bool TakeFields() { return UpdateData(true); }

    // Whether the player's ticks run at real-time priority, as the timer's thread hears it (from
    // any thread): without it a line at the foot of the panel says that the beat may waver.
    void ShowTimerPriority(bool realTime);
    // That line; none until the first warning.
    QLabel* StatusLine() const { return m_status; }

    // The dialog's events, as the controls send them.
    void OnTempoStep(int delta);
    void OnTempoKillFocus();
    void OnSliderReleased();
    void OnStrumPatternChanged();
    void OnPickPatternChanged();
    void OnInstrumentChanged();
    void OnDefineTempo();
    void OnDefineBarLength();
    void OnDefineStrum();
    void OnAddStrum();
    void OnDefinePick();
    void OnAddPick();

    QSlider* Slider() const { return m_slider; }
    QAbstractButton* StrummingRadio() const { return m_strumming; }
    QAbstractButton* PickingRadio() const { return m_picking; }

    static constexpr const char* kInstrumentItem = "Instrument %d";

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeRoomForPatternRows();
    void ShowStatus(const QString& text);
    void ConnectPlayer();
    // Runs `work` on the GUI thread: at once there, queued from any other thread, never waited for.
    void OnGuiThread(std::function<void()> work);
    void ShowPatterns(int strumSelection, int pickSelection);
    void ShowPlayedStep(int step);
    void ShowSteps();
    void SetStrumming(bool strumming);
    void RestartIfStarted();
    void Insert(const std::string& text);
    QComboBox* StrumCombo() const;
    QComboBox* PickCombo() const;
    QAbstractButton* StepBox(int step) const;

    CRhythmPlayer& m_player;
    CMidiOutDevice& m_device;
    // What the tempo and bar length fields show: the player's values, or a song's that it refused.
    int m_tempoField;
    int m_barLengthField;
    QSlider* m_slider = nullptr;
    QAbstractButton* m_strumming = nullptr;
    QAbstractButton* m_picking = nullptr;
    QLabel* m_status = nullptr;
    int m_heightWithoutStatus = 0;
    QString m_strumName;
    bool m_inKillFocus = false;
};

} // namespace fw
