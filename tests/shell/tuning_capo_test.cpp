// The tunings, the left-handed diagram and the capo advisor in the real program, offscreen.
#include "diagram/capo_advisor_dlg.h"
#include "diagram/chord_diagram_picture.h"
#include "diagram/diagram_pixels.h"
#include "engine/tuning.h"
#include "resources/capo_advisor.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace fw::test {
namespace {

constexpr const char* kEFlatSong =
    "Wide River\r\n\r\nEb        Ab     Bb\r\nSome words here\r\nCm   Ab   Bb   Eb\r\n";

// The frets of a shape from the capo, low string first.
std::array<int, 6> FretRows(const CChordShape& shape)
{
    std::array<int, 6> rows{};
    for (int k = 0; k < 6; ++k)
        rows[k] = shape.FretRow(k);
    return rows;
}

class TuningAndCapoTest : public ShellTest
{
protected:
    // Runs Tools > Capo Advisor, and `act` on its window while it is shown.
    void WithAdvisor(const std::function<void(CCapoAdvisorDlg&)>& act)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* advisor = dynamic_cast<CCapoAdvisorDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(advisor, nullptr);
            shown = true;
            act(*advisor);
        });
        Command(res::ID_CAPO_ADVISOR);
        EXPECT_TRUE(shown);
        Idle();
    }

    static QStringList Rows(CCapoAdvisorDlg& advisor)
    {
        QStringList rows;
        auto* list = advisor.ItemAs<QListWidget>(res::IDC_CAPO_POSITIONS);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }

    static void ChooseCapo(CCapoAdvisorDlg& advisor, int capo)
    {
        auto* list = advisor.ItemAs<QListWidget>(res::IDC_CAPO_POSITIONS);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == capo)
                list->setCurrentRow(i);
    }

    static void Press(CCapoAdvisorDlg& advisor, int id)
    {
        advisor.findChild<QPushButton*>(QStringLiteral("control%1").arg(id))->click();
    }

    QComboBox& TuningCombo() { return *app->ChordDiagramDlg().ItemAs<QComboBox>(res::IDC_TUNING); }
    QCheckBox& LeftHandedBox() { return *app->ChordDiagramDlg().ItemAs<QCheckBox>(res::IDC_LEFT_HANDED); }
};

TEST_F(TuningAndCapoTest, TheAdvisorListsThePositionsAndUseWritesTheCapoAsOneEdit)
{
    Start({QString::fromStdString(WriteSong("eb.crd", kEFlatSong).string())});
    const std::string before = View()->GetWindowText();
    WithAdvisor([&](CCapoAdvisorDlg& advisor) {
        EXPECT_EQ(advisor.windowTitle(), QStringLiteral("Capo Advisor"));
        const QStringList rows = Rows(advisor);
        ASSERT_EQ(rows.size(), 10);
        EXPECT_EQ(rows[0], QStringLiteral("   1      8  D G A Bm  (best)"));
        EXPECT_EQ(rows[1], QStringLiteral("   8      8  G C D Em"));
        EXPECT_EQ(rows.filter(QStringLiteral("Eb Ab Bb Cm  (now)")).size(), 1)
            << rows.join('\n').toStdString();
        EXPECT_EQ(advisor.ItemAs<QListWidget>(res::IDC_CAPO_POSITIONS)->currentRow(), 0);
        EXPECT_EQ(advisor.ChosenCapo(), 1);
        ChooseCapo(advisor, 8);
        EXPECT_EQ(advisor.ChosenCapo(), 8);
        Press(advisor, res::IDC_CAPO_USE);
    });
    // The capo line goes before the first chord's line; the chords stay, fingered from the capo.
    EXPECT_EQ(
        View()->GetWindowText(),
        "Wide River\r\n\r\nCapo : 8\r\nEb        Ab     Bb\r\nSome words here\r\nCm   Ab   Bb   Eb\r\n");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(app->CurrentChord().BaseFret(), 8);
    EXPECT_EQ(app->CurrentChord().Title(), "Ebmaj");
    // The G shape of the first variation; at the fourth the window's own fingering.
    CChordShape g;
    g.SetVariationIndex(3);
    g.SetStretchIndex(1);
    g.Compute("G", "", "maj", 7);
    EXPECT_EQ(FretRows(app->CurrentChord()), FretRows(g));
    Command(platform::ID_EDIT_UNDO);
    Idle();
    EXPECT_EQ(View()->GetWindowText(), before);
    EXPECT_EQ(app->CurrentChord().BaseFret(), 0);
}

TEST_F(TuningAndCapoTest, UseChangesTheCapoLineThereAndCloseChangesNothing)
{
    Start({QString::fromStdString(WriteSong("capo.crd", "Capo : 2\r\nG C D\r\n").string())});
    WithAdvisor([&](CCapoAdvisorDlg& advisor) {
        EXPECT_TRUE(
            Rows(advisor).filter(QStringLiteral("(now)")).first().startsWith(QStringLiteral("   2 ")));
        Press(advisor, platform::IDCANCEL);
    });
    EXPECT_EQ(View()->GetWindowText(), "Capo : 2\r\nG C D\r\n");
    EXPECT_FALSE(Doc()->IsModified());
    // The best for G C D is no capo: the line says so.
    WithAdvisor([&](CCapoAdvisorDlg& advisor) {
        EXPECT_EQ(advisor.ChosenCapo(), 0);
        Press(advisor, res::IDC_CAPO_USE);
    });
    EXPECT_EQ(View()->GetWindowText(), "Capo : Open\r\nG C D\r\n");
    EXPECT_EQ(app->CurrentChord().BaseFret(), 0);
    // A double click on a row uses it too.
    WithAdvisor([&](CCapoAdvisorDlg& advisor) {
        auto* list = advisor.ItemAs<QListWidget>(res::IDC_CAPO_POSITIONS);
        ChooseCapo(advisor, 5);
        emit list->itemDoubleClicked(list->currentItem());
    });
    EXPECT_EQ(View()->GetWindowText(), "Capo : 5\r\nG C D\r\n");
}

TEST_F(TuningAndCapoTest, TheSongsTuningLineTunesTheDiagramAndThePlayer)
{
    const auto tuned = WriteSong("tuned.crd", "Tuning : Open G\r\nG C\r\n");
    const auto plain = WriteSong("plain.crd", "G C\r\n");
    Start({QString::fromStdString(tuned.string())});
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("Open G"));
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Open G"));
    EXPECT_FALSE(TuningCombo().isEnabled());
    EXPECT_EQ(TuningCombo().toolTip(), QString::fromUtf8(CChordDiagramDlg::kSongTuningTip));
    // Open G's G major at the fourth variation: 0 4 0 0 0 0, sounded D B D G B D.
    EXPECT_EQ(app->CurrentChord().StringNotes(), (std::array<int, 6>{2, 11, 14, 19, 23, 26}));

    // Another song without a line of its own: the window's tuning.
    Open(plain);
    EXPECT_EQ(app->CurrentChord().GetTuning(), StandardTuning());
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Standard"));
    EXPECT_TRUE(TuningCombo().isEnabled());

    // Typing a tuning line into the song takes effect as it is typed.
    View()->SetSongText("Tuning: D A D G A D\r\nG C\r\n");
    Idle();
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("DADGAD"));
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("DADGAD"));
    // A line that names no tuning leaves the window's.
    View()->SetSongText("Tuning: 4/4\r\nG C\r\n");
    Idle();
    EXPECT_EQ(app->CurrentChord().GetTuning(), StandardTuning());
    EXPECT_TRUE(TuningCombo().isEnabled());
}

TEST_F(TuningAndCapoTest, TheChosenTuningAndHandAreRememberedAndATypedWrongTuningRefused)
{
    Start({QString::fromStdString(WriteSong("d.crd", "D G\r\n").string())});
    CChordDiagramDlg& diagram = app->ChordDiagramDlg();
    diagram.show();
    // From the list.
    TuningCombo().setCurrentIndex(TuningCombo().findText(QStringLiteral("Drop D")));
    emit TuningCombo().activated(TuningCombo().currentIndex());
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("Drop D"));
    // Typed in.
    TuningCombo().setEditText(QStringLiteral("d a d f# a d"));
    EXPECT_TRUE(diagram.OnTuningChosen());
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Open D"));
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("Open D"));
    EXPECT_EQ(app->CurrentChord().Title(), "Dmaj");
    EXPECT_EQ(app->CurrentChord().StringNotes(), (std::array<int, 6>{2, 9, 14, 18, 21, 30}));
    // Refused: the message, and the tuning in use stays.
    TuningCombo().setEditText(QStringLiteral("D A D"));
    EXPECT_FALSE(diagram.OnTuningChosen());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::string(kTuningRefused));
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Open D"));
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("Open D"));
    // Enter with a wrong tuning keeps the window up.
    TuningCombo().setEditText(QStringLiteral("X"));
    QTest::keyClick(TuningCombo().lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(diagram.isVisible());
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Open D"));

    // Left-handed: the discs in the mirrored columns.
    const std::array<int, 6> rows = FretRows(app->CurrentChord());
    LeftHandedBox().setChecked(true);
    std::array<int, 6> mirrored{};
    std::reverse_copy(rows.begin(), rows.end(), mirrored.begin());
    EXPECT_EQ(DiscRows(diagram.grab().toImage()), mirrored);
    EXPECT_TRUE(diagram.LeftHanded());

    std::string value;
    ASSERT_TRUE(GetRegistryString(kProductKey, CChordDiagramDlg::kTuningSetting, value));
    EXPECT_EQ(value, "Open D");
    ASSERT_TRUE(GetRegistryString(kProductKey, CChordDiagramDlg::kLeftHandedSetting, value));
    EXPECT_EQ(value, "1");

    // The next start comes back with both.
    answers.assign(8, platform::IDNO);
    app.reset();
    Start({QString::fromStdString(WriteSong("g.crd", "G\r\n").string())});
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Open D"));
    EXPECT_EQ(app->CurrentChord().GetTuning(), *ParseTuning("Open D"));
    EXPECT_TRUE(LeftHandedBox().isChecked());
    EXPECT_TRUE(app->ChordDiagramDlg().LeftHanded());
    // A remembered value that names no tuning is standard tuning.
    answers.assign(8, platform::IDNO);
    app.reset();
    SetRegistryString(kProductKey, CChordDiagramDlg::kTuningSetting, "nonsense");
    SetRegistryString(kProductKey, CChordDiagramDlg::kLeftHandedSetting, "0");
    Start();
    EXPECT_EQ(TuningCombo().currentText(), QStringLiteral("Standard"));
    EXPECT_FALSE(LeftHandedBox().isChecked());
}

// The advisor fingers the song in the tuning and stretch the diagram uses.
TEST_F(TuningAndCapoTest, TheAdvisorFollowsTheDiagramsTuningAndStretch)
{
    Start({QString::fromStdString(WriteSong("tuned.crd", "Tuning : Open D\r\nD G A Bm\r\n").string())});
    const CapoAdvice expected = AdviseCapo(View()->Analysis(), 1, *ParseTuning("Open D"));
    WithAdvisor([&](CCapoAdvisorDlg& advisor) {
        EXPECT_TRUE(
            advisor.ItemAs<QLabel>(res::IDC_CAPO_INTRO)->text().contains(QStringLiteral("tuning Open D")));
        EXPECT_EQ(Rows(advisor)[0].toStdString(), CapoTableRow(expected.positions[0], true) + "  (now)");
        Press(advisor, platform::IDCANCEL);
    });
}

} // namespace
} // namespace fw::test
