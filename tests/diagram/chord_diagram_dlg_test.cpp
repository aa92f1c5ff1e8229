#include "audio/player_doubles.h"
#include "audio/rhythm_player.h"
#include "diagram/chord_diagram_dlg.h"
#include "diagram/chord_diagram_picture.h"
#include "diagram/chord_playback.h"
#include "diagram/chord_shape.h"
#include "diagram_pixels.h"
#include "engine/tuning.h"
#include "platform/qt_application.h"
#include "platform/test_environment.h"
#include "resources/resource_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace fw {
namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The note-on numbers a shape with these frets (low E first) sounds, with its bass: strings from
// MIDI note 48 + the open pitch, the bass from 36.
std::set<int> NotesOfFrets(const std::array<int, 6>& frets, int bass)
{
    std::set<int> notes{36 + bass};
    for (int k = 0; k < 6; ++k)
        notes.insert(48 + CChordShape::kOpenStringPitches[k] + frets[k]);
    return notes;
}

QString LabelText(const CChordDiagramDlg& dlg, int id)
{
    return dlg.ItemAs<QLabel>(id)->text();
}

class ChordDiagramWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create());
        // One chord of a bar, and every step strikes, so every tick sounds the whole shape.
        playback.duration = 1;
        player.Rewind(false);
        for (int step = 1; step <= 16; ++step)
            player.SetStep(step, true);
    }

    std::set<int> NotesOfTick(std::int64_t timeMs) const
    {
        std::set<int> notes;
        for (const test::SentMessage& m : midi.sent)
            if (m.timeMs == timeMs)
                notes.insert(m.note);
        return notes;
    }

    QImage Screen() { return dlg.grab().toImage(); }

    // Settings of the test's own: the window remembers its tuning and hand.
    test::TestEnvironment env;
    QApplication& app = test::QtApplication(); // before any widget
    CChordShape shape;
    ChordPlayback playback;
    test::ManualTimer timer;
    test::RecordingMidiOut midi{&timer};
    CRhythmPlayer player{shape, playback, timer, midi};
    CChordDiagramDlg dlg{shape, player.Lock()};
};

TEST_F(ChordDiagramWindow, StartsHiddenWithCMajorOnFourthVariationAndFourFrets)
{
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Guitar Chord Diagram"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);

    auto* variation = dlg.ItemAs<QComboBox>(res::IDC_CHORD_VARIATION);
    auto* stretch = dlg.ItemAs<QComboBox>(res::IDC_FINGER_STRETCH);
    ASSERT_NE(variation, nullptr);
    ASSERT_NE(stretch, nullptr);
    QStringList variations, stretches;
    for (int i = 0; i < variation->count(); ++i)
        variations << variation->itemText(i);
    for (int i = 0; i < stretch->count(); ++i)
        stretches << stretch->itemText(i);
    EXPECT_EQ(variations.join(','), QStringLiteral("1st,2nd,3rd,4th,5th,6th,7th,8th,9th,10th,11th,12th"));
    EXPECT_EQ(stretches.join(','), QStringLiteral("3 Frets,4 Frets,5 Frets,6 Frets"));
    EXPECT_EQ(variation->currentText(), QStringLiteral("4th"));
    EXPECT_EQ(stretch->currentText(), QStringLiteral("4 Frets"));
    // Plain drop-down lists: no text can be typed that names no item.
    EXPECT_FALSE(variation->isEditable());
    EXPECT_FALSE(stretch->isEditable());
    EXPECT_EQ(LabelText(dlg, res::IDC_CHORD_VARIATION_LABEL), QStringLiteral("Chord Variation : "));
    EXPECT_EQ(LabelText(dlg, res::IDC_FINGER_STRETCH_LABEL), QStringLiteral("Finger Stretch : "));

    // The C major shape is current before any song: frets 0 3 2 0 1 3.
    EXPECT_EQ(shape.VariationIndex(), 3);
    EXPECT_EQ(shape.StretchIndex(), 1);
    EXPECT_EQ(shape.StringNotes(), (std::array<int, 6>{4, 12, 16, 19, 24, 31}));
    EXPECT_EQ(shape.Title(), "Cmaj");
}

TEST_F(ChordDiagramWindow, ShowsTheDiagramAboveItsControlsAndTheTitle)
{
    dlg.show();
    const QImage screen = Screen();
    EXPECT_EQ(test::DiscRows(screen), (std::array<int, 6>{0, 3, 2, 0, 1, 3}));
    EXPECT_EQ(LabelText(dlg, res::IDC_CHORD_TITLE), QStringLiteral("Cmaj"));
    // Nothing covers the drawing: the controls stand below it, and the window holds all of it.
    const QRect drawing(QPoint(0, kDiagramTop), ChordDiagramExtent() - QSize(0, kDiagramTop));
    EXPECT_TRUE(dlg.rect().contains(drawing));
    for (int id : {res::IDC_CHORD_VARIATION, res::IDC_FINGER_STRETCH, res::IDC_CHORD_VARIATION_LABEL,
                   res::IDC_FINGER_STRETCH_LABEL}) {
        EXPECT_FALSE(dlg.Item(id)->geometry().intersects(drawing)) << id;
        EXPECT_TRUE(dlg.rect().contains(dlg.Item(id)->geometry())) << id;
    }
}

TEST_F(ChordDiagramWindow, AComboChangeRecomputesAndRepaintsAtOnceWhileThePlayerTicks)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    PaintCounter counter;
    dlg.installEventFilter(&counter);
    player.Play();
    timer.Fire();
    EXPECT_EQ(NotesOfTick(0), NotesOfFrets({0, 3, 2, 0, 1, 3}, 0));

    struct Change
    {
        int combo;
        int index;
        std::array<int, 6> frets;
    };
    const Change changes[] = {
        {res::IDC_FINGER_STRETCH, 3, {0, 3, 5, 0, 5, 0}},   // "6 Frets", "4th"
        {res::IDC_CHORD_VARIATION, 11, {0, 3, 5, 5, 1, 3}}, // "12th", "6 Frets"
        {res::IDC_FINGER_STRETCH, 0, {3, 3, 2, 0, 1, 0}},   // "3 Frets", "12th"
    };
    for (const Change& change : changes) {
        auto* combo = dlg.ItemAs<QComboBox>(change.combo);
        const int paintsBefore = counter.paints;
        combo->setCurrentIndex(change.index);
        emit combo->activated(change.index);
        // Repainted before the event loop runs again.
        EXPECT_GT(counter.paints, paintsBefore) << combo->currentText().toStdString();
        // The next tick sounds the new shape.
        const std::int64_t next = timer.nowMs;
        timer.Fire();
        EXPECT_EQ(NotesOfTick(next), NotesOfFrets(change.frets, 0)) << combo->currentText().toStdString();
        EXPECT_EQ(test::DiscRows(Screen()), change.frets) << combo->currentText().toStdString();
    }
    EXPECT_EQ(shape.VariationIndex(), 11);
    EXPECT_EQ(shape.StretchIndex(), 0);
    player.Close();
}

TEST_F(ChordDiagramWindow, OffersTheTuningsAndALeftHandedSwitchBelowTheDiagram)
{
    auto* tuning = dlg.ItemAs<QComboBox>(res::IDC_TUNING);
    auto* leftHanded = dlg.ItemAs<QCheckBox>(res::IDC_LEFT_HANDED);
    ASSERT_NE(tuning, nullptr);
    ASSERT_NE(leftHanded, nullptr);
    QStringList tunings;
    for (int i = 0; i < tuning->count(); ++i)
        tunings << tuning->itemText(i);
    EXPECT_EQ(tunings.join(','),
              QStringLiteral("Standard,Drop D,Half step down,Whole step down,DADGAD,Open G,"
                             "Open D,Open E,Open C"));
    // Six notes may be typed in as well.
    EXPECT_TRUE(tuning->isEditable());
    EXPECT_EQ(tuning->currentText(), QStringLiteral("Standard"));
    EXPECT_EQ(LabelText(dlg, res::IDC_TUNING_LABEL), QStringLiteral("Tuning : "));
    EXPECT_EQ(leftHanded->text(), QStringLiteral("Left-handed"));
    EXPECT_FALSE(leftHanded->isChecked());
    EXPECT_EQ(shape.GetTuning(), StandardTuning());

    dlg.show();
    const QRect drawing(QPoint(0, kDiagramTop), ChordDiagramExtent() - QSize(0, kDiagramTop));
    for (int id : {res::IDC_TUNING_LABEL, res::IDC_TUNING, res::IDC_LEFT_HANDED}) {
        EXPECT_FALSE(dlg.Item(id)->geometry().intersects(drawing)) << id;
        EXPECT_TRUE(dlg.rect().contains(dlg.Item(id)->geometry())) << id;
    }
    // Under the combos, in the order of the template.
    EXPECT_GT(dlg.Item(res::IDC_TUNING)->y(), dlg.Item(res::IDC_FINGER_STRETCH)->y());
    EXPECT_GT(dlg.Item(res::IDC_LEFT_HANDED)->y(), dlg.Item(res::IDC_TUNING)->y());

    // A tuning recomputes the shape at once and the next tick sounds it; so does the song's.
    player.Play();
    timer.Fire();
    tuning->setCurrentIndex(tuning->findText(QStringLiteral("Open C")));
    emit tuning->activated(tuning->currentIndex());
    EXPECT_EQ(shape.GetTuning(), *ParseTuning("Open C"));
    std::int64_t next = timer.nowMs;
    timer.Fire();
    // Open C (C G C G C E) fingers C major 0 0 4 0 0 0 at the fourth variation.
    EXPECT_EQ(NotesOfTick(next), (std::set<int>{36, 48, 55, 64, 67, 72, 76}));
    dlg.SetSongTuning("Drop D");
    EXPECT_FALSE(tuning->isEnabled());
    EXPECT_EQ(tuning->currentText(), QStringLiteral("Drop D"));
    EXPECT_EQ(shape.GetTuning(), *ParseTuning("Drop D"));
    EXPECT_EQ(dlg.ChosenTuning(), *ParseTuning("Open C"));
    dlg.SetSongTuning("");
    EXPECT_TRUE(tuning->isEnabled());
    EXPECT_EQ(shape.GetTuning(), *ParseTuning("Open C"));
    player.Close();

    // Left-handed: the same discs, mirrored.
    const std::array<int, 6> rows = test::DiscRows(Screen());
    leftHanded->setChecked(true);
    EXPECT_EQ(test::DiscRows(Screen()),
              (std::array<int, 6>{rows[5], rows[4], rows[3], rows[2], rows[1], rows[0]}));
}

TEST_F(ChordDiagramWindow, EnterHidesIt)
{
    dlg.show();
    auto* variation = dlg.ItemAs<QComboBox>(res::IDC_CHORD_VARIATION);
    variation->setFocus();
    QTest::keyClick(variation, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    // Shown again as it was.
    dlg.ToggleVisible();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(variation->currentText(), QStringLiteral("4th"));
}

} // namespace
} // namespace fw
