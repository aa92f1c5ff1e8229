// The audio control panel and the MIDI device window offscreen, on the real player and device;
// the built-in synthesizer writes into a WAV file, message boxes are answered by script.
#include "audio/audio_control_panel.h"
#include "audio/midi_device_dlg.h"
#include "audio/midi_out_device.h"
#include "audio/rhythm_player.h"
#include "diagram/chord_shape.h"
#include "platform/midi_ports.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/window/app_services.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "player_doubles.h"
#include "resources/audio_dialogs.h"
#include "support/settings_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace fw {
namespace {

using namespace fw::res;

// The application's services as far as the panel uses them: the lines it inserts.
class Song : public platform::IAppServices
{
public:
    void TransposeActiveSong() override {}
    void PauseActiveSongPlayback() override {}
    void InsertIntoActiveSong(const std::string& text) override { inserted.push_back(text); }
    void ReplaceActiveSongText(const std::string&) override {}
    void ShowConnectionState(const std::string&) override {}
    std::vector<std::string> inserted;
};

class AudioWindowsTest : public testing::Test
{
protected:
    AudioWindowsTest()
    {
        platform::SetAppServices(&song);
        platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            asked.push_back(request.text);
            return platform::IDOK;
        });
        chord.SetVariationIndex(3);
        chord.SetStretchIndex(1);
        chord.Compute("G", "", "", 7);
        device.SetPlayer(&player);
        panel.Create();
        devices.Create();
    }
    ~AudioWindowsTest() override
    {
        platform::SetMessageBoxAnswerer({});
        platform::SetAppServices(nullptr);
    }

    template <typename T> T* Control(int id) { return panel.ItemAs<T>(id); }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    std::vector<test::SentMessage> Sent(int status)
    {
        std::vector<test::SentMessage> sent;
        for (const auto& m : midi.sent)
            if (m.status == status)
                sent.push_back(m);
        return sent;
    }

    // Made before the windows and the device, which read the settings.
    static bool Prepare(const test::TestEnvironment& env)
    {
        test::QtApplication();
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioDriverSetting, "file");
        SetRegistryString(kSynthKey, CMidiOutDevice::kAudioFileSetting, (env.Root() / "out.wav").string());
        return true;
    }

    test::TestEnvironment env;
    bool prepared = Prepare(env);
    Song song;
    std::vector<std::string> asked;
    CChordShape chord;
    test::ManualTimer timer;
    test::RecordingMidiOut midi;
    CMidiOutDevice device;
    CRhythmPlayer player{chord, timer, midi};
    CAudioControlPanel panel{player, device};
    CMidiDeviceDlg devices{device, player};
};

TEST_F(AudioWindowsTest, TheTempoKeepsItsRange)
{
    EXPECT_EQ(Control<QLineEdit>(IDC_TEMPO)->text(), "126");
    EXPECT_EQ(panel.Slider()->value(), 126);
    EXPECT_TRUE(panel.StrummingRadio()->isChecked());
    EXPECT_FALSE(panel.PickingRadio()->isChecked());
    EXPECT_FALSE(Control<QWidget>(IDC_DEFINE_PICK)->isVisibleTo(&panel));
    EXPECT_EQ(Control<QComboBox>(IDC_INSTRUMENT)->count(), 128);
    EXPECT_EQ(Control<QComboBox>(IDC_INSTRUMENT)->currentText(), "Instrument 25");
    EXPECT_EQ(Control<QComboBox>(IDC_STRUM_PATTERN)->currentText(), "Preset2");

    struct Case
    {
        int tempo;
        int button;
        int expected;
    };
    for (const Case& c : {Case{250, IDC_TEMPO_PLUS, 250}, Case{25, IDC_TEMPO_MINUS, 25},
                          Case{100, IDC_TEMPO_PLUS, 101}, Case{100, IDC_TEMPO_MINUS, 99}}) {
        Control<QLineEdit>(IDC_TEMPO)->setText(QString::number(c.tempo));
        Click(c.button);
        EXPECT_EQ(player.Tempo(), c.expected) << c.tempo;
        EXPECT_EQ(Control<QLineEdit>(IDC_TEMPO)->text(), QString::number(c.expected));
        EXPECT_EQ(panel.Slider()->value(), c.expected);
    }
    EXPECT_TRUE(asked.empty());

    // 300 typed and the field left: refused, and the slider stays.
    Control<QLineEdit>(IDC_TEMPO)->setText("300");
    panel.OnTempoKillFocus();
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter an integer between 25 and 250."});
    EXPECT_EQ(player.Tempo(), 99);
    EXPECT_EQ(panel.Slider()->value(), 99);

    // "+" while paused resumes at the new tempo.
    Control<QLineEdit>(IDC_TEMPO)->setText("120");
    Click(IDC_PLAY);
    Click(IDC_STOP);
    ASSERT_TRUE(player.Paused());
    Click(IDC_TEMPO_PLUS);
    EXPECT_TRUE(player.Started() && !player.Paused());
    EXPECT_EQ(timer.starts.back(), StepInterval(121));
}

TEST_F(AudioWindowsTest, DefineAndAddWriteTheirLinesIntoTheSong)
{
    Control<QLineEdit>(IDC_TEMPO)->setText("140");
    Click(IDC_DEFINE_TEMPO);
    Control<QLineEdit>(IDC_BAR_LENGTH)->setText("8");
    Click(IDC_DEFINE_BAR_LENGTH);
    Control<QComboBox>(IDC_STRUM_PATTERN)->setEditText("Rock");
    for (int step = 1; step <= 16; ++step)
        Control<QAbstractButton>(IDC_STEP_FIRST + step - 1)->setChecked(step % 4 == 1);
    Click(IDC_DEFINE_STRUM);
    Control<QComboBox>(IDC_STRUM_PATTERN)->setEditText("Rock");
    Click(IDC_ADD_STRUM);
    EXPECT_EQ(song.inserted, (std::vector<std::string>{"Tempo : 140 bpm", "ChordLength : 8",
                                                       "StrumRock : X///X///X///X///", "[StrumRock]"}));
    EXPECT_EQ(player.BarLength(), 8);
}

TEST_F(AudioWindowsTest, AnInstrumentChosenWhileIdleIsPreviewedWhilePlayingOnlyChosen)
{
    auto* instruments = Control<QComboBox>(IDC_INSTRUMENT);
    auto choose = [&](int index) {
        midi.sent.clear();
        instruments->setCurrentIndex(index);
        panel.OnInstrumentChanged();
    };
    choose(24);
    ASSERT_FALSE(Sent(0xC0).empty());
    EXPECT_EQ(Sent(0xC0).front().note, 24);
    EXPECT_EQ(Sent(0x90).size(), 6u); // G on all six strings, at full velocity
    for (const auto& m : Sent(0x90))
        EXPECT_EQ(m.velocity, 127);
    EXPECT_EQ(player.Instrument(), 24);

    Click(IDC_PLAY);
    choose(30);
    EXPECT_EQ(Sent(0xC0).size(), 1u);
    EXPECT_TRUE(Sent(0x90).empty());
}

TEST_F(AudioWindowsTest, EnterPausesAndHidesTheCloseBoxOnlyHides)
{
    panel.show();
    Click(IDC_PLAY);
    EXPECT_FALSE(Control<QWidget>(IDC_PLAY)->isEnabled());
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_TRUE(player.Paused());
    EXPECT_FALSE(panel.isVisible());

    panel.show();
    Click(IDC_PLAY);
    panel.close();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(player.Started() && !player.Paused());
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_TRUE(player.Started() && !player.Paused());
}

TEST_F(AudioWindowsTest, AFirstStartOpensTheLastPortAndRemembersIt)
{
    auto* list = devices.ItemAs<QListWidget>(IDC_MIDI_DEVICES);
    ASSERT_EQ(list->count(), platform::MidiOutGetNumDevs());
    EXPECT_EQ(list->item(list->count() - 1)->text(), platform::kBuiltInSynthName);
    EXPECT_EQ(devices.SelectedIndex(), list->count() - 1);
    ASSERT_TRUE(devices.OpenSelectedDevice());
    EXPECT_TRUE(device.IsOpen());
    std::string remembered;
    ASSERT_TRUE(GetRegistryString(kProductKey, CMidiDeviceDlg::kDeviceSetting, remembered));
    EXPECT_EQ(remembered, platform::kBuiltInSynthName);
    EXPECT_EQ(Sent(0x90).size(), 6u); // the test strum
    EXPECT_TRUE(asked.empty());

    // Chosen again while playing: paused, closed, reopened with the test strum.
    Click(IDC_PLAY);
    midi.sent.clear();
    devices.show();
    list->setCurrentRow(list->count() - 1);
    devices.ItemAs<QAbstractButton>(platform::IDOK)->click();
    EXPECT_TRUE(player.Paused());
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(Sent(0x90).size(), 6u);
    EXPECT_FALSE(devices.isVisible());

    // A remembered name no port has: nothing is opened, and no message.
    SetRegistryString(kProductKey, CMidiDeviceDlg::kDeviceSetting, "No Such Port");
    device.Close();
    CMidiDeviceDlg other(device, player);
    other.Create();
    EXPECT_EQ(other.SelectedIndex(), -1);
    EXPECT_TRUE(other.OpenSelectedDevice());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(asked.empty());

    // A port that does not open: the message, and no port.
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), (env.Root() / "none.sf2").string()});
    devices.SelectDeviceByName(platform::kBuiltInSynthName);
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to Open MIDI device"});
    EXPECT_EQ(device.DeviceIndex(), -1);
    EXPECT_FALSE(device.IsOpen());
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), platform::BuiltInSynthSettings{}.soundFont});
}

} // namespace
} // namespace fw
