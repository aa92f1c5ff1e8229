#pragma once

#include "platform/window/dialog.h"

namespace fw {

// The About box: the product picture and version; OK closes it, "Quillon Home" (the dialog's
// cancel button, also Escape and the close box) opens the maker's home page and leaves it open.
class CAboutDlg : public platform::Dialog
{
public:
    explicit CAboutDlg(const QString& versionText);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    QString m_versionText;
};

} // namespace fw
