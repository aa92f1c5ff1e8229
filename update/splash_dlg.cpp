/*
 * Carries the start-up window from its first paint to the end of the configuration step. The first
 * paint centres the window and posts a message back to it, which event() hands to OnCheckConfig to
 * create and begin the CConfigCheck. That object is given this window and a callback that ends the
 * dialog with its code. m_firstPaint and m_check together tell which stage has been reached, and
 * CallOff decides from them whether a click or Esc still ends the window.
 */
#include "splash_dlg.h"

#include "config_check.h"
#include "platform/window/posted_message.h"
#include "resources/product.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "support/settings_store.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace fw {

CSplashDlg::CSplashDlg() : platform::Dialog(*res::Dialog(res::IDD_SPLASH))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

// Defined here because destroying m_check needs the complete CConfigCheck, which the header only
// forward-declares.
CSplashDlg::~CSplashDlg() = default;

QPoint CSplashDlg::CentredPosition(const QRect& workArea, const QSize& window)
{
    // QRect::right() would give left + width - 1, so the edge is computed by hand. A work area
    // from 0, 1920 wide, and a window 400 wide give x = 960 - 200 = 760.
    const int right = workArea.left() + workArea.width();
    const int bottom = workArea.top() + workArea.height();
    return QPoint((workArea.left() + right) / 2 - window.width() / 2,
                  (workArea.top() + bottom) / 2 - window.height() / 2);
}

bool CSplashDlg::OnInitDialog()
{
    // The intro music's setting is only made to exist.
    std::string introFile;
    if (!GetRegistryString(kProductKey, kIntroFileSetting, introFile))
        SetRegistryString(kProductKey, kIntroFileSetting, kDefaultIntroFile);

    platform::Dialog::OnInitDialog();
    m_progressLabel = ItemAs<QLabel>(res::IDC_PROGRESS);
    m_versionLabel = ItemAs<QLabel>(res::IDC_VERSION);
    if (m_versionLabel != nullptr) {
        m_versionLabel->setAlignment(Qt::AlignCenter);
        m_versionLabel->setText(QStringLiteral("Version %1").arg(QString::fromUtf8(res::kVersionNumber)));
    }
    if (m_progressLabel != nullptr)
        m_progressLabel->setAutoFillBackground(true);
    return true;
}

void CSplashDlg::ShowProgress()
{
    if (m_progressLabel != nullptr && !m_progressLabel->isVisible()) {
        m_progressLabel->show();
        m_progressLabel->repaint();
    }
}

void CSplashDlg::SetProgressText(const std::string& text)
{
    if (m_progressLabel == nullptr)
        return;
    m_progressLabel->setText(QString::fromStdString(text));
    m_progressLabel->repaint();
}

void CSplashDlg::paintEvent(QPaintEvent* event)
{
    platform::Dialog::paintEvent(event);
    if (m_firstPaint)
        OnFirstPaint();
}

void CSplashDlg::OnFirstPaint()
{
    if (const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen())
        move(CentredPosition(where->availableGeometry(), frameGeometry().size()));
    // Cleared so that later paints neither move the window again nor post a second step.
    m_firstPaint = false;
    // After the paint has finished, the configuration step.
    platform::PostMessage(this, res::WM_CHECK_CONFIG);
}

bool CSplashDlg::event(QEvent* event)
{
    if (event->type() == platform::PostedMessage::TypeOf(res::WM_CHECK_CONFIG)) {
        OnCheckConfig();
        return true;
    }
    return platform::Dialog::event(event);
}

void CSplashDlg::OnCheckConfig()
{
    // A repeated message must not replace, and so destroy, a check that already exists.
    if (m_check)
        return;
    m_check = std::make_unique<CConfigCheck>(*this, [this](int code) { EndDialog(code); });
    m_check->Begin();
}

void CSplashDlg::CallOff()
{
    // Once the step is posted, it starts before any later click is seen; while it waits for the
    // configuration, a click ends it.
    if (m_firstPaint || (m_check && m_check->CallOff()))
        EndDialog(1);
}

void CSplashDlg::OnCancel()
{
    // The base class's OnCancel is not called, so Esc leaves the window open when CallOff
    // declines.
    CallOff();
}

void CSplashDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        CallOff();
    platform::Dialog::mousePressEvent(event);
}

} // namespace fw
