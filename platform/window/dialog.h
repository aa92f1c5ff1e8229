#pragma once

#include "command_target.h"
#include "dialog_template.h"

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <map>

class QListWidget;
class QListWidgetItem;

namespace fw::platform {

class Dialog;

// Moves values between a dialog's controls and variables, in either direction. A value the
// control cannot give is refused with the platform's message; the variable keeps its last value
// and the exchange stops there (Failed()).
class DataExchange
{
public:
    DataExchange(Dialog& dialog, bool saving) : m_dialog(dialog), m_saving(saving) {}
    bool Saving() const { return m_saving; }
    bool Failed() const { return m_failed; }

    // A whole number: leading and trailing blanks allowed, an optional sign, digits.
    void Int(int id, int& value);
    // The same, refused outside min..max.
    void IntRange(int id, int& value, int min, int max);
    void Text(int id, QString& value);
    // The selected item of a combo box or list box (-1 for none).
    void Index(int id, int& index);
    // The text of a list box's selected item.
    void ListText(int id, QString& value);
    void Check(int id, bool& value);

    static constexpr const char* kParseInt = "Please enter an integer.";
    static constexpr const char* kParseIntRange = "Please enter an integer between %1 and %2.";

private:
    void Fail(int id, const QString& message);

    Dialog& m_dialog;
    bool m_saving;
    bool m_failed = false;
};

// A dialog made from a template: its controls at their places for the dialog's font. Modal with
// DoModal, or modeless with Create (created hidden unless told otherwise). Button clicks are
// commands of the dialog: OK and Cancel have handlers of their own (OnOK, OnCancel).
class Dialog : public QDialog, public CommandTarget
{
public:
    explicit Dialog(const DialogTemplate& dialogTemplate);
    ~Dialog() override;

    // Creates the window with its controls, then OnInitDialog. The window stays hidden.
    bool Create();
    bool HasWindow() const { return m_created; }
    int DoModal();
    // Shows a hidden window, hides a visible one; position and contents stay.
    void ToggleVisible();

    QWidget* Item(int id) const;
    template <typename T> T* ItemAs(int id) const { return dynamic_cast<T*>(Item(id)); }
    // Control values into the member variables (save) or back; false when a value was refused.
    bool UpdateData(bool save = true);

    const DialogTemplate& Template() const { return m_template; }
    // Pixels of a rectangle in dialog units.
    QRect DialogUnitsToPixels(int x, int y, int width, int height) const;

    // The bitmaps that picture controls show, by resource id.
    using BitmapProvider = std::function<QPixmap(int id)>;
    static void SetBitmapProvider(BitmapProvider provider);

    // Adds a text to a list box, in sorted place when the list box sorts (ignoring case, then by
    // case; after the entries equal to it). The item, for its data; null when there is no such
    // list box.
    QListWidgetItem* AddListString(int id, const QString& text);
    // Replaces a list box's entries with `texts` in one go, in the order AddListString would give
    // them, laid out at one size: for lists of tens of thousands of entries. A sorted list box
    // filled this way keeps its order through these two functions from then on, not through the
    // widget's own sorting.
    void SetListStrings(int id, QStringList texts);

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& /*dx*/) {}
    // OK: takes the values and ends the dialog; Cancel ends it. A modeless dialog is hidden.
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    void reject() override;
    void accept() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void OnButton(int id);

    DialogTemplate m_template;
    bool m_created = false;
    bool m_modal = false;
    int m_baseX = 6;
    int m_baseY = 13;
    std::map<int, QWidget*> m_items;
};

} // namespace fw::platform
