/*
 * Shows finished capo advice as a list and keeps the capo of the row selected. The constructor
 * takes over the advice and preselects its best capo, OnInitDialog fills the controls, and later
 * row changes update m_chosen. The button, a double click and OnOK all end in OnUse, after which
 * the caller reads ChosenCapo.
 */
#include "capo_advisor_dlg.h"

#include "engine/text_format.h"
#include "platform/window/fonts.h"
#include "platform/window/standard_ids.h"
#include "resources/capo_advisor.h"

#include <QLabel>
#include <QListWidget>
#include <QStyle>

namespace fw {

// The best capo is read from m_advice, not from the parameter, which has been moved from by then;
// m_advice must stay declared before m_chosen.
CCapoAdvisorDlg::CCapoAdvisorDlg(CapoAdvice advice, int songCapo, std::string tuningName, int stretchFrets)
    : platform::Dialog(res::CapoAdvisorDialog()), m_advice(std::move(advice)), m_songCapo(songCapo),
      m_tuningName(std::move(tuningName)), m_stretchFrets(stretchFrets), m_chosen(m_advice.best)
{
    OnCommand(res::IDC_CAPO_USE, [this] { OnUse(); });
}

bool CCapoAdvisorDlg::OnInitDialog()
{
    ItemAs<QLabel>(res::IDC_CAPO_INTRO)
        ->setText(QString::fromStdString(FormatText(kIntroFormat, {m_tuningName, m_stretchFrets})));
    // Columns of a fixed pitch, as the tool prints them.
    const QFont table = platform::LookAlikeFont(QStringLiteral("Courier"), 10);
    auto* header = ItemAs<QLabel>(res::IDC_CAPO_HEADER);
    header->setFont(table);
    header->setText(
        QString::fromUtf8(kCapoTableHeader.data(), static_cast<qsizetype>(kCapoTableHeader.size())));
    auto* list = ItemAs<QListWidget>(res::IDC_CAPO_POSITIONS);
    list->setFont(table);
    // The header's columns over the rows': past the list's frame and the margin of its texts.
    header->setIndent(list->frameWidth() +
                      list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (const CapoPosition& position : m_advice.positions) {
        std::string row = CapoTableRow(position, position.capo == m_advice.best);
        if (position.capo == m_songCapo)
            row += kSongCapoMark;
        auto* item = new QListWidgetItem(QString::fromStdString(row), list);
        // Rows are in order of score, so the row number does not tell the capo; it travels with
        // the item.
        item->setData(Qt::UserRole, position.capo);
    }
    // Row 0 is the best position, which m_chosen already holds, so the handler can be connected
    // afterwards.
    list->setCurrentRow(0);
    connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
        // Qt reports row -1 when no row is current; the last choice then stands.
        if (row >= 0)
            m_chosen = list->item(row)->data(Qt::UserRole).toInt();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnUse(); });
    return platform::Dialog::OnInitDialog();
}

void CCapoAdvisorDlg::OnUse()
{
    EndDialog(platform::IDOK);
}

void CCapoAdvisorDlg::OnOK()
{
    OnUse();
}

} // namespace fw
