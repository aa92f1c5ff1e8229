/*
 * Shows a replaceable status text in a dialog built from a program resource, with DoDataExchange
 * tying the stored text to its field.
 */
#include "message_dlg.h"

#include "resources/program_resources.h"
#include "resources/resource_ids.h"

namespace fw {

CMessageDlg::CMessageDlg(QWidget* parent) : platform::Dialog(*res::Dialog(res::IDD_MESSAGE))
{
    if (parent != nullptr)
        setParent(parent, windowFlags());
}

void CMessageDlg::DoDataExchange(platform::DataExchange& dx)
{
    dx.Text(res::IDC_MESSAGE_TEXT, m_text);
}

void CMessageDlg::ShowMessage(QString text)
{
    m_text = std::move(text);
    // Without a window, the text is only stored.
    if (!HasWindow())
        return;
    UpdateData(false);
    show();
    raise();
}

void CMessageDlg::HideMessage()
{
    hide();
}

} // namespace fw
