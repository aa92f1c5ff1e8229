#pragma once

#include "platform/window/dialog.h"
#include "update_progress.h"

#include <QRect>
#include <memory>

class QLabel;

namespace fw {

class CConfigCheck;

// The borderless splash window of the start-up, with the product picture and the version. It
// is where the start-up's online work runs: once it has painted itself, it posts itself
// WM_CHECK_CONFIG, whose handler starts the configuration step (and any self-update, which shows
// its progress here), which ends the window. A click before that first paint closes it at once; a
// click or Esc while the configuration is being fetched calls the step off and closes it too.
class CSplashDlg : public platform::Dialog, public IUpdateProgress
{
public:
    CSplashDlg();
    ~CSplashDlg() override;

    void ShowProgress() override;
    void SetProgressText(const std::string& text) override;

    // True once the first paint has posted the configuration step.
    bool CheckPosted() const { return !m_firstPaint; }

    // Where a window of this size lies centred in the desktop's work area (task bars left out):
    // x = (left + right) / 2 - w / 2, y likewise, right and bottom being the edges just past
    // the area, each division dropping its remainder.
    static QPoint CentredPosition(const QRect& workArea, const QSize& window);

    static constexpr const char* kIntroFileSetting = "FRWIntroFile";
    static constexpr const char* kDefaultIntroFile = "slide.mid";

protected:
    bool OnInitDialog() override;
    void OnCheckConfig();
    void OnCancel() override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnFirstPaint();
    // A click or Esc: before the step, or while it waits for the configuration, ends the window
    // with 1; once the file has been read the step goes on.
    void CallOff();

    QLabel* m_progressLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    bool m_firstPaint = true;
    std::unique_ptr<CConfigCheck> m_check;
};

} // namespace fw
