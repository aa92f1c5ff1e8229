/*
 * Shows the product name and version in both the window title and the version label, and uses the
 * dialog's cancel action to open a web page.
 */
#include "about_dlg.h"

#include "platform/window/shell_open.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

#include <QLabel>

namespace fw {

CAboutDlg::CAboutDlg(const QString& versionText)
    : platform::Dialog(*res::Dialog(res::IDD_ABOUTBOX)), m_versionText(versionText)
{}

bool CAboutDlg::OnInitDialog()
{
    platform::Dialog::OnInitDialog();
    setWindowTitle(QStringLiteral("%1 %2").arg(QString::fromUtf8(res::kProductName), m_versionText));
    if (auto* version = ItemAs<QLabel>(res::IDC_VERSION))
        version->setText(QStringLiteral("%1 %2").arg(QString::fromUtf8(res::kProductName), m_versionText));
    return true;
}

void CAboutDlg::OnCancel()
{
    // The base class's OnCancel is deliberately not called, which is why the box stays open.
    platform::ShellOpen(QString::fromUtf8(res::kHomePage));
}

} // namespace fw
