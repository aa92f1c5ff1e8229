#pragma once

#include "platform/window/dialog.h"

#include <QString>

namespace fw {

// The one status message window: a short text such as the progress of a search or a download,
// shown while the work runs and hidden afterwards. It has no buttons.
class CMessageDlg : public platform::Dialog
{
public:
    explicit CMessageDlg(QWidget* parent = nullptr);

    // Puts the text into the field, replacing the previous one, and shows the window.
    void ShowMessage(QString text);
    void HideMessage();
    const QString& Text() const { return m_text; }

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnCancel() override {}

private:
    QString m_text;
};

} // namespace fw
