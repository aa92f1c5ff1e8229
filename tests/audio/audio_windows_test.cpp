// The audio control panel and the MIDI device window offscreen, on the real player and device;
// the built-in synthesizer writes into a WAV file, message boxes are answered by script.
#include "audio/audio_control_panel.h"
#include "audio/midi_device_dlg.h"
#include "audio/midi_out_device.h"
#include "audio/player_timer.h"
#include "audio/rhythm_player.h"
#include "audio/song_chords.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "engine/directives.h"
#include "engine/song_analysis.h"
#include "platform/midi_ports.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "platform/test_files.h"
#include "platform/window/app_services.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "player_doubles.h"
#include "resources/audio_dialogs.h"
#include "support/log.h"
#include "support/settings_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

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
    ChordPlayback playback;
    test::ManualTimer timer;
    test::RecordingMidiOut midi;
    CMidiOutDevice device;
    CRhythmPlayer player{chord, playback, timer, midi};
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

// A song's tempo or chord length out of the player's range shows in the fields; the range message
// comes when the panel next takes its fields, and the player keeps its last valid values.
TEST_F(AudioWindowsTest, ASongsValuesOutOfRangeShowAndAreRefusedWhenTaken)
{
    auto* tempo = Control<QLineEdit>(IDC_TEMPO);
    auto* barLength = Control<QLineEdit>(IDC_BAR_LENGTH);
    panel.SetSongFields(96, 8);
    panel.ShowFields();
    EXPECT_EQ(player.Tempo(), 96);
    EXPECT_EQ(player.BarLength(), 8);
    EXPECT_EQ(tempo->text(), "96");

    panel.SetSongFields(300, 0);
    panel.ShowFields();
    EXPECT_EQ(tempo->text(), "300");
    EXPECT_EQ(barLength->text(), "0");
    EXPECT_EQ(player.Tempo(), 96);
    EXPECT_EQ(player.BarLength(), 8);
    EXPECT_TRUE(asked.empty());

    struct Case
    {
        const char* what;
        std::function<void()> take;
        const char* message;
    };
    const Case cases[] = {
        {"Play", [&] { Click(IDC_PLAY); }, "Please enter an integer between 25 and 250."},
        {"+", [&] { Click(IDC_TEMPO_PLUS); }, "Please enter an integer between 25 and 250."},
        {"leaving the field", [&] { panel.OnTempoKillFocus(); },
         "Please enter an integer between 25 and 250."},
    };
    for (const Case& c : cases) {
        Click(IDC_RESET);
        asked.clear();
        panel.SetSongFields(300, 0);
        panel.ShowFields();
        c.take();
        EXPECT_EQ(asked, std::vector<std::string>{c.message}) << c.what;
        EXPECT_LE(player.Tempo(), 97) << c.what;
        EXPECT_EQ(player.BarLength(), 8) << c.what;
    }
    // Played at the last valid tempo.
    EXPECT_EQ(timer.starts.front(), StepInterval(96));

    // A valid tempo and a refused bar length: the tempo is taken, the bar length is not.
    Click(IDC_RESET);
    panel.SetSongFields(300, 0);
    panel.ShowFields();
    tempo->setText("100");
    asked.clear();
    Click(IDC_PLAY);
    EXPECT_EQ(asked, std::vector<std::string>{"Please enter an integer between 1 and 32."});
    EXPECT_EQ(player.Tempo(), 100);
    EXPECT_EQ(player.BarLength(), 8);
    EXPECT_EQ(barLength->text(), "0");
    EXPECT_EQ(timer.starts.back(), StepInterval(100));
}

// At the font the panel uses, the pattern rows' texts fit and no control runs into the next.
TEST_F(AudioWindowsTest, ThePatternRowsHaveRoomForTheirTexts)
{
    const QRect panelRect(QPoint(0, 0), panel.size());
    for (const auto& [radio, combo, define, add] :
         {std::tuple{panel.StrummingRadio(), IDC_STRUM_PATTERN, IDC_DEFINE_STRUM, IDC_ADD_STRUM},
          std::tuple{panel.PickingRadio(), IDC_PICK_PATTERN, IDC_DEFINE_PICK, IDC_ADD_PICK}}) {
        const QRect row[] = {radio->geometry(), Control<QWidget>(combo)->geometry(),
                             Control<QWidget>(define)->geometry(), Control<QWidget>(add)->geometry()};
        EXPECT_GE(row[0].width(), radio->sizeHint().width()) << radio->text().toStdString();
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(panelRect.contains(row[k])) << k;
            if (k > 0) {
                EXPECT_LT(row[k - 1].right(), row[k].left()) << radio->text().toStdString() << " " << k;
            }
        }
        for (int id : {define, add}) {
            auto* button = Control<QAbstractButton>(id);
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << button->text().toStdString();
        }
        EXPECT_GE(row[1].width(), Control<QWidget>(combo)->fontMetrics().horizontalAdvance("Preset1") + 20);
    }
    // The rows that reach the right edge still do.
    EXPECT_EQ(Control<QWidget>(IDC_DEFINE_TEMPO)->geometry().right(),
              Control<QWidget>(IDC_ADD_STRUM)->geometry().right());
    EXPECT_EQ(panel.Slider()->geometry().right(), Control<QWidget>(IDC_ADD_STRUM)->geometry().right());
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
    Control<QComboBox>(IDC_PICK_PATTERN)->setEditText("Arp");
    panel.OnDefinePick();
    Control<QComboBox>(IDC_PICK_PATTERN)->setEditText("Arp");
    panel.OnAddPick();
    EXPECT_EQ(song.inserted, (std::vector<std::string>{
                                 TempoLine(140), ChordLengthLine(8), StrumLine("Rock", "X///X///X///X///"),
                                 StrumUseLine("Rock"), song.inserted.at(4), PickUseLine("Arp")}));
    EXPECT_EQ(player.BarLength(), 8);

    // The song reads back what the panel wrote.
    std::string text;
    for (const std::string& line : song.inserted)
        text += line + "\r\n";
    const SongAnalysis written = ScanSong(text);
    EXPECT_EQ(written.tempo, 140);
    EXPECT_EQ(written.chordLength, 8);
    EXPECT_EQ(written.strumPatterns, (PatternTable{{"Rock", "X///X///X///X///"}}));
    EXPECT_EQ(written.strumUses, (std::vector<PatternUse>{{"Rock", text.find("StrumRock]")}}));
    // Six pick rows, one insertion, each row line a use of the pattern by its name.
    EXPECT_EQ(song.inserted.at(4).substr(0, song.inserted.at(4).find("\r\n")),
              PickLine("Arp", 1, "X       X       "));
    ASSERT_EQ(written.pickUses.size(), 7u);
    for (const PatternUse& use : written.pickUses)
        EXPECT_EQ(use.name, "Arp");
}

// Ticks on the timer's thread hand their step marks and patterns to the panel through the event
// queue. Those still queued when the player is reset are stale and must not show.
TEST_F(AudioWindowsTest, MarksAndPatternsOfTicksBeforeAResetDoNotShowAfterIt)
{
    SongAnalysis analysis =
        ScanSong("StrumA : X///X///X///X///\r\nStrumB : XXXXXXXXXXXXXXXX\r\n[StrumA] C\r\n[StrumB] G\r\n");
    CSongChords chords(analysis, chord, playback, player.Lock());
    player.SetPatternMaps(&analysis.strumPatterns, &analysis.pickPatterns);
    player.SetView(&chords, false);
    Control<QLineEdit>(IDC_BAR_LENGTH)->setText("1"); // every tick moves on to the next chord
    Click(IDC_PLAY);
    // Three ticks on another thread: C, G, C played; the last one made G current with pattern B.
    std::thread([this] { timer.Fire(3); }).join();
    Click(IDC_RESET);
    QCoreApplication::processEvents();
    for (int step = 1; step <= 16; ++step) {
        auto* box = Control<QAbstractButton>(IDC_STEP_FIRST + step - 1);
        EXPECT_TRUE(box->isEnabled()) << step;
        EXPECT_EQ(box->isChecked(), step % 4 == 1) << step; // pattern A of the first chord
    }
    EXPECT_EQ(Control<QComboBox>(IDC_STRUM_PATTERN)->currentText(), "A");

    // Paused after ticks on another thread: the panel shows the step and pattern last played.
    Click(IDC_PLAY);
    std::thread([this] { timer.Fire(2); }).join();
    Click(IDC_STOP);
    QCoreApplication::processEvents();
    ASSERT_TRUE(player.Paused());
    for (int step = 1; step <= 16; ++step) {
        auto* box = Control<QAbstractButton>(IDC_STEP_FIRST + step - 1);
        EXPECT_EQ(box->isEnabled(), step != 2) << step;
        EXPECT_EQ(box->isChecked(), step % 4 == 1) << step;
    }
    player.SetView(nullptr, false);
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

    // OK with no port chosen keeps the choice and the open device.
    devices.show();
    list->clearSelection();
    list->setCurrentRow(-1);
    midi.sent.clear();
    devices.ItemAs<QAbstractButton>(platform::IDOK)->click();
    EXPECT_FALSE(devices.isVisible());
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(midi.sent.empty());
    ASSERT_TRUE(GetRegistryString(kProductKey, CMidiDeviceDlg::kDeviceSetting, remembered));
    EXPECT_EQ(remembered, platform::kBuiltInSynthName);
    EXPECT_EQ(devices.RememberedName(), QString::fromUtf8(platform::kBuiltInSynthName));

    // A remembered name no port has: nothing is opened, and no message.
    SetRegistryString(kProductKey, CMidiDeviceDlg::kDeviceSetting, "No Such Port");
    device.Close();
    CMidiDeviceDlg other(device, player);
    other.Create();
    EXPECT_EQ(other.SelectedIndex(), -1);
    EXPECT_TRUE(other.OpenSelectedDevice());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_TRUE(asked.empty());

    // A port that does not open: the message, and no port. The log says what was tried.
    InitLogFile(kProgramLogFile);
    SetLogLevel(kLogHigh);
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), (env.Root() / "none.sf2").string()});
    devices.SelectDeviceByName(platform::kBuiltInSynthName);
    EXPECT_EQ(asked, std::vector<std::string>{"Failed to Open MIDI device"});
    EXPECT_EQ(device.DeviceIndex(), -1);
    EXPECT_FALSE(device.IsOpen());
    const std::string log = test::ReadFileBytes(env.DataFolder() / "FRW.log");
    EXPECT_NE(log.find("<0> Failed to Open MIDI device  {Built-in Synthesizer (FluidSynth): cannot load the "
                       "sound font " +
                       (env.Root() / "none.sf2").string() + "}"),
              std::string::npos)
        << log;
    // A machine without sound: every audio output was tried and none opened.
    platform::SetBuiltInSynthSettings(
        {"no-such-output", (env.Root() / "out.wav").string(), platform::BuiltInSynthSettings{}.soundFont});
    devices.SelectDeviceByName(platform::kBuiltInSynthName);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(test::ReadFileBytes(env.DataFolder() / "FRW.log")
                  .find("<0> Failed to Open MIDI device  {Built-in Synthesizer (FluidSynth): no audio output "
                        "opened (tried no-such-output)}"),
              std::string::npos);
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), platform::BuiltInSynthSettings{}.soundFont});
}

TEST_F(AudioWindowsTest, WithoutRealTimeTheFootOfThePanelSaysTheBeatMayWaver)
{
    const int height = panel.height();
    const QWidget* lowest = Control<QWidget>(IDC_INSTRUMENT);
    panel.ShowTimerPriority(true);
    EXPECT_EQ(panel.StatusLine(), nullptr);
    EXPECT_EQ(panel.height(), height);

    // Heard on the timer's thread, shown on the panel's.
    std::thread([this] { panel.ShowTimerPriority(false); }).join();
    EXPECT_EQ(panel.StatusLine(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(panel.StatusLine(), nullptr);
    EXPECT_EQ(panel.StatusLine()->text(), CPlayerTimer::kNoRealTimeText);
    EXPECT_TRUE(panel.StatusLine()->isVisibleTo(&panel));
    EXPECT_GT(panel.height(), height);
    EXPECT_GE(panel.StatusLine()->y(), lowest->geometry().bottom());
    EXPECT_LE(panel.StatusLine()->geometry().bottom(), panel.height());

    panel.ShowTimerPriority(true);
    EXPECT_FALSE(panel.StatusLine()->isVisibleTo(&panel));
    EXPECT_EQ(panel.height(), height);
}

// At the start the port opens on a thread of its own: the start goes on at once, the device opens
// when the port is ready, and a sound asked for before waits for it.
TEST_F(AudioWindowsTest, TheStartOpensThePortInTheBackgroundAndTheFirstSoundWaitsForIt)
{
    for (bool use : {false, true}) {
        SCOPED_TRACE(use ? "played at once" : "left alone");
        device.Close();
        midi.sent.clear();
        devices.OpenSelectedDeviceInBackground();
        EXPECT_FALSE(device.IsOpen());
        if (use) {
            Click(IDC_PLAY);
            EXPECT_TRUE(player.Started());
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!device.IsOpen() && std::chrono::steady_clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_TRUE(device.IsOpen());
        EXPECT_FALSE(device.OpeningInBackground());
        EXPECT_EQ(device.DeviceIndex(), devices.SelectedIndex());
        EXPECT_EQ(Sent(0x90).size(), 6u); // the test strum
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        player.Reset(true);
    }
    EXPECT_TRUE(asked.empty());
}

// A sound font that does not load says so when a sound is first asked for, not at the start.
TEST_F(AudioWindowsTest, AMissingSoundFontIsReportedAtTheFirstSoundNotAtTheStart)
{
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), (env.Root() / "none.sf2").string()});
    const std::function<void()> uses[] = {
        [this] { Click(IDC_STRUM); },
        [this] { Click(IDC_PLAY); },
        [this] {
            auto* instruments = Control<QComboBox>(IDC_INSTRUMENT);
            instruments->setCurrentIndex(30);
            emit instruments->activated(30);
        },
    };
    for (const auto& use : uses) {
        player.Reset(true);
        asked.clear();
        devices.OpenSelectedDeviceInBackground();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!device.BackgroundOpenEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCoreApplication::processEvents();
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(device.OpeningInBackground());
        use();
        EXPECT_EQ(asked, std::vector<std::string>{"Failed to Open MIDI device"});
        EXPECT_FALSE(device.IsOpen());
        EXPECT_FALSE(device.OpeningInBackground());
        EXPECT_EQ(device.DeviceIndex(), -1);
        use();
        EXPECT_EQ(asked.size(), 1u) << "reported once";
    }
    platform::SetBuiltInSynthSettings(
        {"file", (env.Root() / "out.wav").string(), platform::BuiltInSynthSettings{}.soundFont});
}

} // namespace
} // namespace fw
