#include "message_box.h"

#include "standard_ids.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace fw::platform {
namespace {

std::string& Caption()
{
    static std::string caption;
    return caption;
}

MessageBoxAnswerer& Answerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

} // namespace

void SetMessageBoxCaption(std::string caption)
{
    Caption() = std::move(caption);
}

const std::string& MessageBoxCaption()
{
    return Caption();
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    Answerer() = std::move(answerer);
}

int MessageBox(const std::string& text, unsigned type)
{
    if (Answerer())
        return Answerer()(MessageBoxRequest{Caption(), text, type});

    // Over the modal window the program waits in (a box may follow another before the window
    // manager has given the focus back), else over the active one. A box over a window that stays
    // on top stays on top too: a window manager keeps the box above it only so.
    QWidget* over = QApplication::activeModalWidget();
    if (over == nullptr)
        over = QApplication::activeWindow();
    QMessageBox box(over);
    if (over != nullptr && over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(QString::fromStdString(Caption()));
    // Every text is shown as it stands: a text from outside (a server's message, a file name)
    // never turns into markup or a link.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        // A box without an icon of its own, as the platform shows reports and confirmations.
        break;
    }
    const unsigned buttons = type & 0x0F;
    int escapeAnswer = IDOK;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        escapeAnswer = IDNO;
        if (buttons == MB_YESNOCANCEL) {
            box.addButton(QMessageBox::Cancel);
            escapeAnswer = IDCANCEL;
        }
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.addButton(QMessageBox::Ok);
        if (buttons == MB_OKCANCEL) {
            box.addButton(QMessageBox::Cancel);
            escapeAnswer = IDCANCEL;
        }
        box.setDefaultButton(QMessageBox::Ok);
    }
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return escapeAnswer;
    }
}

} // namespace fw::platform
