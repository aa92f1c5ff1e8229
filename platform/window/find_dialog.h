#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace fw::platform {

// The modeless Find dialog of the edit views: find what, match whole word, match case, up or down,
// Find Next. One dialog serves every editor: it searches the one it was last opened for.
class FindDialog : public QDialog
{
public:
    static FindDialog& Instance();
    static bool Exists();

    // Shows the dialog for `editor`, with its selection (when on one line) as the text to find.
    void OpenFor(QPlainTextEdit* editor);
    // Searches once more; false (with a beep) when the text is not found.
    bool FindNext();

private:
    FindDialog();

    QPointer<QPlainTextEdit> m_editor;
    QLineEdit* m_findWhat;
    QCheckBox* m_wholeWord;
    QCheckBox* m_matchCase;
    QRadioButton* m_up;
    QRadioButton* m_down;
};

} // namespace fw::platform
