#include "chord_diagram_dlg.h"

#include "chord_diagram_drawing.h"
#include "chord_diagram_picture.h"
#include "chord_shape.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace fw {
namespace {

constexpr const char* kVariationNames[] = {"1st", "2nd", "3rd", "4th",  "5th",  "6th",
                                           "7th", "8th", "9th", "10th", "11th", "12th"};
constexpr const char* kStretchNames[] = {"3 Frets", "4 Frets", "5 Frets", "6 Frets"};
static_assert(std::size(kVariationNames) == CChordShape::kVariationCount);
static_assert(std::size(kStretchNames) == CChordShape::kStretchCount);

constexpr int kBelowDiagram[] = {res::IDC_CHORD_VARIATION_LABEL, res::IDC_CHORD_VARIATION,
                                 res::IDC_FINGER_STRETCH_LABEL, res::IDC_FINGER_STRETCH};

} // namespace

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
    connect(variation, &QComboBox::activated, this, [this] { OnSelChangeVariation(); });
    connect(stretch, &QComboBox::activated, this, [this] { OnSelChangeStretch(); });

    const bool result = platform::Dialog::OnInitDialog();
    variation->setCurrentIndex(kInitialVariation);
    stretch->setCurrentIndex(kInitialStretch);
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

void CChordDiagramDlg::Repaint()
{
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
        DrawChordDiagram(painter, shape, kDiagramTop, m_topIcon, m_frettedIcon);
    }
    if (auto* title = ItemAs<QLabel>(res::IDC_CHORD_TITLE))
        title->setText(QString::fromStdString(shape.Title()));
}

} // namespace fw
