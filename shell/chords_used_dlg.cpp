#include "chords_used_dlg.h"

#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QListWidget>

namespace fw {

CChordsUsedDlg::CChordsUsedDlg() : platform::Dialog(*res::Dialog(res::IDD_CHORDS_USED)) {}

bool CChordsUsedDlg::OnInitDialog()
{
    auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST);
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateData(true); });
    return platform::Dialog::OnInitDialog();
}

void CChordsUsedDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.ListText(res::IDC_CHORDS_LIST, m_selected);
}

void CChordsUsedDlg::SetChordNames(const std::vector<std::string>& names)
{
    auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST);
    if (list == nullptr)
        return;
    // Typing that changes no chord leaves the list, and its selection, as it is.
    if (names == m_shown)
        return;
    m_shown = names;
    list->clear();
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        if (list->findItems(text, Qt::MatchFixedString).isEmpty()) // MatchFixedString ignores case
            AddListString(res::IDC_CHORDS_LIST, text);
    }
}

std::vector<std::string> CChordsUsedDlg::ChordNames() const
{
    std::vector<std::string> out;
    if (auto* list = ItemAs<QListWidget>(res::IDC_CHORDS_LIST))
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
    return out;
}

} // namespace fw
