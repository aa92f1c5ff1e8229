/*
 * Runs the chord diagram window: its controls change a shape shared with the player, and painting
 * shows a copy of that shape. Variation, stretch and tuning go into the shape under the player
 * lock, followed by a recompute and, for a choice made in the window, a repaint. The song's tuning
 * takes precedence over the chosen one, which is kept for songs that name none. The left-handed
 * switch affects the drawing only and never touches the shape.
 */
#include "chord_diagram_dlg.h"

#include "chord_diagram_drawing.h"
#include "chord_diagram_picture.h"
#include "chord_shape.h"
#include "platform/window/message_box.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <climits>

namespace fw {
namespace {

// A name's place in these lists is the index handed to the shape, so the order matters as much as
// the count, which is all the assertions below check.
constexpr const char* kVariationNames[] = {"1st", "2nd", "3rd", "4th",  "5th",  "6th",
                                           "7th", "8th", "9th", "10th", "11th", "12th"};
constexpr const char* kStretchNames[] = {"3 Frets", "4 Frets", "5 Frets", "6 Frets"};
static_assert(std::size(kVariationNames) == CChordShape::kVariationCount);
static_assert(std::size(kStretchNames) == CChordShape::kStretchCount);

constexpr int kBelowDiagram[] = {res::IDC_CHORD_VARIATION_LABEL,
                                 res::IDC_CHORD_VARIATION,
                                 res::IDC_FINGER_STRETCH_LABEL,
                                 res::IDC_FINGER_STRETCH,
                                 res::IDC_TUNING_LABEL,
                                 res::IDC_TUNING,
                                 res::IDC_LEFT_HANDED};

} // namespace

// The shape and the lock are held by reference and must outlive the window.
CChordDiagramDlg::CChordDiagramDlg(CChordShape& shape, std::recursive_mutex& playerLock)
    : platform::Dialog(*res::Dialog(res::IDD_CHORD_DIAGRAM)), m_shape(shape), m_playerLock(playerLock),
      m_topIcon(res::Icon(res::IDI_TOP)), m_frettedIcon(res::Icon(res::IDI_FRETTED))
{}

bool CChordDiagramDlg::OnInitDialog()
{
    MakeRoomForDrawing();
    auto* variation = ItemAs<QComboBox>(res::IDC_CHORD_VARIATION);
    for (const char* name : kVariationNames)
        variation->addItem(QString::fromUtf8(name));
    auto* stretch = ItemAs<QComboBox>(res::IDC_FINGER_STRETCH);
    for (const char* name : kStretchNames)
        stretch->addItem(QString::fromUtf8(name));
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so filling and
    // resetting the combos in code does not call these handlers.
    connect(variation, &QComboBox::activated, this, [this] { OnSelChangeVariation(); });
    connect(stretch, &QComboBox::activated, this, [this] { OnSelChangeStretch(); });

    // The tuning and the hand as they were left.
    auto* tuning = ItemAs<QComboBox>(res::IDC_TUNING);
    for (const BuiltInTuning& builtIn : BuiltInTunings())
        tuning->addItem(QString::fromUtf8(builtIn.name.data(), static_cast<qsizetype>(builtIn.name.size())));
    // With no stored tuning the member keeps its standard default; a stored text that no longer
    // parses gives the standard tuning too.
    std::string remembered;
    if (GetRegistryString(kProductKey, kTuningSetting, remembered))
        m_chosenTuning = ParseTuning(remembered).value_or(StandardTuning());
    m_leftHanded = GetRegistryString(kProductKey, kLeftHandedSetting, remembered) && remembered == "1";
    auto* leftHanded = ItemAs<QCheckBox>(res::IDC_LEFT_HANDED);
    // Set before toggled is connected, otherwise restoring the switch would write the setting back
    // and repaint.
    leftHanded->setChecked(m_leftHanded);
    connect(tuning, &QComboBox::activated, this, [this] { OnTuningChosen(); });
    connect(tuning->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnTuningChosen(); });
    tuning->lineEdit()->installEventFilter(this);
    connect(leftHanded, &QCheckBox::toggled, this, [this] { OnLeftHanded(); });
    // SetSongTuning may have run before the window existed, so a song's tuning can already be
    // waiting here.
    UseTuning(m_songTuning ? *m_songTuning : m_chosenTuning);
    ShowTuning();

    const bool result = platform::Dialog::OnInitDialog();
    variation->setCurrentIndex(kInitialVariation);
    stretch->setCurrentIndex(kInitialStretch);
    // The indices were set in code, so the handlers are called by hand to bring the shape in line
    // with the combos.
    OnSelChangeVariation();
    OnSelChangeStretch();
    return result;
}

// The diagram is drawn in pixels, the controls stand in dialog units of the dialog's font, and a
// look-alike font can make those units smaller than the ones the layout was made with. The window
// therefore widens to the drawing and keeps the controls under it, in their places to each other.
void CChordDiagramDlg::MakeRoomForDrawing()
{
    const QSize drawing = ChordDiagramExtent();
    int highest = INT_MAX;
    for (int id : kBelowDiagram)
        highest = std::min(highest, Item(id)->y());
    // With a drawing 260 pixels high and the highest control at 230, everything moves down by 30;
    // a control already at 260 or lower gives 0. The window grows by the same amount, which keeps
    // the space under the controls.
    const int shift = std::max(0, drawing.height() - highest);
    for (int id : kBelowDiagram)
        Item(id)->move(Item(id)->pos() + QPoint(0, shift));
    setFixedSize(std::max(width(), drawing.width()), height() + shift);

    auto* title = ItemAs<QLabel>(res::IDC_CHORD_TITLE);
    title->setGeometry(QRect(0, 0, width(), kDiagramTop));
    title->setAlignment(Qt::AlignCenter);
}

void CChordDiagramDlg::OnSelChangeVariation()
{
    const int index = ItemAs<QComboBox>(res::IDC_CHORD_VARIATION)->currentIndex();
    {
        // The lock covers the shape's change and its recompute together, so the player cannot meet
        // a new index with an old fingering. It is released before the repaint, which takes it
        // again only for a copy.
        std::lock_guard lock(m_playerLock);
        m_shape.SetVariationIndex(index);
        m_shape.Recompute();
    }
    Repaint();
}

void CChordDiagramDlg::OnSelChangeStretch()
{
    const int index = ItemAs<QComboBox>(res::IDC_FINGER_STRETCH)->currentIndex();
    {
        std::lock_guard lock(m_playerLock);
        m_shape.SetStretchIndex(index);
        m_shape.Recompute();
    }
    Repaint();
}

bool CChordDiagramDlg::OnTuningChosen()
{
    // Refusing a tuning takes the focus from the combo, which reports the same text once more.
    if (m_choosingTuning || m_songTuning)
        return true;
    // The flag falls back to false on every way out, the refusal included.
    const QScopedValueRollback choosing(m_choosingTuning, true);
    const std::optional<Tuning> tuning =
        ParseTuning(ItemAs<QComboBox>(res::IDC_TUNING)->currentText().toStdString());
    if (!tuning) {
        // The tuning in use is put back before the message opens, so the refused text is gone
        // while the message is up.
        ShowTuning();
        platform::MessageBox(std::string(kTuningRefused));
        return false;
    }
    // Choosing the same tuning again writes no setting and recomputes nothing.
    if (*tuning != m_chosenTuning) {
        m_chosenTuning = *tuning;
        SetRegistryString(kProductKey, kTuningSetting, m_chosenTuning.name);
        UseTuning(m_chosenTuning);
        Repaint();
    }
    // Needed for an unchanged tuning too: it replaces what was typed with the tuning's own name.
    ShowTuning();
    return true;
}

void CChordDiagramDlg::OnLeftHanded()
{
    m_leftHanded = ItemAs<QCheckBox>(res::IDC_LEFT_HANDED)->isChecked();
    SetRegistryString(kProductKey, kLeftHandedSetting, m_leftHanded ? "1" : "0");
    Repaint();
}

void CChordDiagramDlg::SetSongTuning(std::string_view songTuning)
{
    // A text that names no tuning leaves this empty, and the tuning chosen in the window applies
    // again.
    m_songTuning = ParseTuning(songTuning);
    UseTuning(m_songTuning ? *m_songTuning : m_chosenTuning);
    // Without a window there are no controls to fill; OnInitDialog shows the tuning later.
    if (HasWindow())
        ShowTuning();
}

void CChordDiagramDlg::UseTuning(const Tuning& tuning)
{
    std::lock_guard lock(m_playerLock);
    // A rescan that finds the same tuning leaves the shape as it is.
    if (m_shape.GetTuning() == tuning)
        return;
    m_shape.SetTuning(tuning);
    m_shape.Recompute();
}

void CChordDiagramDlg::ShowTuning()
{
    auto* combo = ItemAs<QComboBox>(res::IDC_TUNING);
    const Tuning& shown = m_songTuning ? *m_songTuning : m_chosenTuning;
    const QString name = QString::fromStdString(shown.name);
    // A tuning outside the list gives index -1, which clears the edit field. The name must
    // therefore be set after the index.
    combo->setCurrentIndex(combo->findText(name));
    combo->setEditText(name);
    combo->setEnabled(!m_songTuning);
    combo->setToolTip(m_songTuning ? QString::fromUtf8(kSongTuningTip) : QString());
}

void CChordDiagramDlg::OnOK()
{
    // Enter takes a tuning typed in, as a field the window checks, before it hides the window.
    if (OnTuningChosen())
        platform::Dialog::OnOK();
}

bool CChordDiagramDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is handled here and consumed, so the key does not reach the field or the dialog a
    // second time.
    if (event->type() == QEvent::KeyPress && watched == ItemAs<QComboBox>(res::IDC_TUNING)->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOK();
            return true;
        }
    }
    return platform::Dialog::eventFilter(watched, event);
}

void CChordDiagramDlg::Repaint()
{
    // Unlike update, repaint paints before it returns, so callers must have finished changing the
    // shape and released the lock for the player's sake.
    repaint();
}

void CChordDiagramDlg::paintEvent(QPaintEvent* event)
{
    platform::Dialog::paintEvent(event);
    // Drawn from a copy, so the player's tick waits for the copy only, not for the painting.
    CChordShape shape;
    {
        std::lock_guard lock(m_playerLock);
        shape = m_shape;
    }
    {
        QPainter painter(this);
        DrawChordDiagram(painter, shape, kDiagramTop, m_topIcon, m_frettedIcon, DiagramLabels::Text,
                         m_leftHanded);
    }
    // The title comes from the same copy as the grid, so the two cannot show different chords.
    if (auto* title = ItemAs<QLabel>(res::IDC_CHORD_TITLE))
        title->setText(QString::fromStdString(shape.Title()));
}

} // namespace fw
