/*
 * Runs one shared Find window that searches whichever editor it was last opened for. OpenFor
 * stores the editor and takes over its selection, and FindNext turns the check boxes and radio
 * buttons into search flags for the editor's own find. The window is made on first use and deleted
 * when the application is about to quit.
 */
#include "find_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace fw::platform {
namespace {

// Holds the single pointer behind a function, so that Instance, Exists and the quit handler share
// it. It is null before first use and again after the quit handler has run.
FindDialog*& TheDialog()
{
    static FindDialog* dialog = nullptr;
    return dialog;
}

} // namespace

FindDialog& FindDialog::Instance()
{
    if (TheDialog() == nullptr) {
        TheDialog() = new FindDialog;
        // The dialog has no parent to delete it, so it goes here, while the QApplication its
        // widgets need still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
            delete TheDialog();
            TheDialog() = nullptr;
        });
    }
    return *TheDialog();
}

bool FindDialog::Exists()
{
    return TheDialog() != nullptr;
}

FindDialog::FindDialog() : QDialog(nullptr, Qt::Tool)
{
    setWindowTitle(tr("Find"));
    m_findWhat = new QLineEdit;
    auto* label = new QLabel(tr("Fi&nd what:"));
    label->setBuddy(m_findWhat);
    m_wholeWord = new QCheckBox(tr("Match &whole word only"));
    m_matchCase = new QCheckBox(tr("Match &case"));
    auto* direction = new QGroupBox(tr("Direction"));
    // Radio buttons under the same parent exclude one another, so checking one direction clears
    // the other.
    m_up = new QRadioButton(tr("&Up"));
    m_down = new QRadioButton(tr("&Down"));
    m_down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    auto* findNext = new QPushButton(tr("&Find Next"));
    findNext->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();

    // Widgets made above without a parent get one when this layout, installed on the dialog, takes
    // them in.
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_findWhat, 0, 1, 1, 2);
    grid->addWidget(m_wholeWord, 1, 0, 1, 2);
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);
    grid->addLayout(buttons, 0, 3, 3, 1);

    connect(findNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    auto updateButton = [this, findNext] { findNext->setEnabled(!m_findWhat->text().isEmpty()); };
    connect(m_findWhat, &QLineEdit::textChanged, this, updateButton);
    // Run once by hand, since textChanged has not fired yet and the button would start enabled
    // with an empty field.
    updateButton();
}

void FindDialog::OpenFor(QPlainTextEdit* editor)
{
    m_editor = editor;
    // Qt gives line breaks in selectedText as U+2029, so a selection over several lines is
    // recognised by it and leaves the earlier search text in place.
    const QString selected = editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_findWhat->setText(selected);
    show();
    raise();
    activateWindow();
    m_findWhat->setFocus();
    m_findWhat->selectAll();
}

bool FindDialog::FindNext()
{
    // The editor pointer turns null when the editor is destroyed, so a dialog left open then finds
    // nothing, without a beep.
    if (!m_editor || m_findWhat->text().isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (m_matchCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_wholeWord->isChecked())
        flags |= QTextDocument::FindWholeWords;
    if (m_up->isChecked())
        flags |= QTextDocument::FindBackward;
    // The search starts from the editor's cursor and selects the match, so a repeated call moves
    // on to the next one. It does not wrap round at the end of the text.
    if (m_editor->find(m_findWhat->text(), flags))
        return true;
    QApplication::beep();
    return false;
}

} // namespace fw::platform
