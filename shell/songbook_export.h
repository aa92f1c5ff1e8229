#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QListWidget;
class QWidget;

// File > Export PDF (the current song as a one-song book) and File > Export Songbook (songs chosen
// in the songbook window), written with the songbook's PDF writer. The diagrams use the chord
// diagram window's variation and stretch, its remembered tuning (for songs without a Tuning line)
// and hand, the paper the printer's (Print Setup).
namespace fw {

class CVorlanView;

// Asks for the PDF's name and writes the view's song as it is in the editor; a message says why
// when it cannot be written.
void ExportSongPdf(CVorlanView& view);

// Shows the songbook window, then asks for the PDF's name and writes the book of its songs.
void ExportSongbook(QWidget* parent);

// The songbook window: the songs of the book in order, added as chosen in a file dialog or as the
// song files of a folder in name order, removed and moved up and down; and the switch that sets
// each song to the capo advisor's capo, as it was left at the last export.
class CSongbookDlg : public QDialog
{
public:
    explicit CSongbookDlg(QWidget* parent = nullptr);

    QStringList Songs() const;
    bool CapoAdvice() const;
    // The switch remembered for the next time the window opens.
    void RememberChoices() const;
    void AddSongs(const QStringList& paths);
    // Every song file of the folder, in name order.
    void AddFolder(const QString& folder);
    // The folder the last one came from: the book's name when the songs are a folder's.
    const QString& Folder() const { return m_folder; }

    // While set, the dialog's file and folder choosers ask this instead of the user: it gets
    // true for a folder and returns the paths chosen.
    using ChooseHandler = std::function<QStringList(bool folder)>;
    static void SetChooseHandler(ChooseHandler handler);
    // While set, ExportSongbook runs this on the window instead of showing it modally; it returns
    // whether the user pressed Export.
    using RunHandler = std::function<bool(CSongbookDlg&)>;
    static void SetRunHandler(RunHandler handler);

    static constexpr const char* kCaption = "Export Songbook";
    // The setting under the product key that remembers the capo advice switch: "1" when on.
    static constexpr const char* kCapoAdviceSetting = "Songbook Capo Advice";

private:
    void OnAddSongs();
    void OnAddFolder();
    void OnRemove();
    void OnMove(int by);

    QListWidget* m_list;
    QCheckBox* m_capoAdvice;
    QString m_folder;
};

} // namespace fw
