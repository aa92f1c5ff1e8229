/*
 * Gathers songs, options and a file name, and hands them to the songbook writer as one PDF. A
 * single song comes from its view's text, a book from the files listed in a modal window; both
 * paths end in the same write helper, which shows a message when the writer fails. The window
 * keeps its songs only in the list widget, so the list's order is the book's order. Two
 * replaceable handlers, shared by the whole program, can stand in for the file choosers and for
 * the modal run.
 */
#include "songbook_export.h"

#include "diagram/chord_diagram_dlg.h"
#include "platform/window/message_box.h"
#include "platform/window/printing.h"
#include "resources/resource_ids.h"
#include "songbook/songbook_writer.h"
#include "support/settings_store.h"
#include "vorlan_app.h"
#include "vorlan_doc.h"
#include "vorlan_view.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace fw {
namespace {

// Returned by reference so that the setter can assign it and the callers can test it; while it is
// empty the real file dialogs are used.
CSongbookDlg::ChooseHandler& Chooser()
{
    static CSongbookDlg::ChooseHandler handler;
    return handler;
}

CSongbookDlg::RunHandler& Runner()
{
    static CSongbookDlg::RunHandler handler;
    return handler;
}

const char* const kSongFilter = "Songs (*.crd *.chopro *.cho *.pro *.txt);;All Files (*)";

// The book as the diagram window and Print Setup have it now. The tuning is the one chosen in the
// window, not the current song's: every song of the book goes by its own Tuning line.
songbook::BookOptions CurrentOptions()
{
    songbook::BookOptions options;
    CVorlanApp& app = *CVorlanApp::Get();
    const CChordShape& shape = app.CurrentChord();
    // The shape's index is passed on one higher: index 0 goes to the writer as variation 1.
    options.shapes.variation = shape.VariationIndex() + 1;
    options.shapes.stretch = CChordShape::FretCountOfStretch(shape.StretchIndex());
    options.tuning = app.ChordDiagramDlg().ChosenTuning();
    options.leftHanded = app.ChordDiagramDlg().LeftHanded();
    options.paper = platform::SharedPrinter().pageLayout().pageSize();
    return options;
}

QString WithPdfEnding(const QString& path)
{
    // The ending counts in any letter case: "Song.PDF" stays as it is, while "Song.v2" becomes
    // "Song.v2.pdf".
    return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

void Write(const QString& path, const std::vector<songbook::SongSource>& songs,
           const songbook::BookOptions& options)
{
    QString error;
    if (!songbook::WriteSongbook(path, songs, options, error))
        platform::MessageBox(QStringLiteral("Cannot export: %1").arg(error).toStdString());
}

} // namespace

void ExportSongPdf(CVorlanView& view)
{
    CVorlanDoc* doc = view.GetDocument();
    const QString documentPath = doc != nullptr ? doc->PathName() : QString();
    // A saved song is named after its file without the last ending, so "My.Song.crd" gives
    // "My.Song"; an unsaved one takes the document's title, and a view without a document "Song".
    const QString name = documentPath.isEmpty() ? (doc != nullptr ? doc->Title() : QStringLiteral("Song"))
                                                : QFileInfo(documentPath).completeBaseName();
    const QString suggestion = documentPath.isEmpty()
                                   ? name + QStringLiteral(".pdf")
                                   : QFileInfo(documentPath).dir().filePath(name + QStringLiteral(".pdf"));
    const QString path =
        CVorlanApp::Get()->PromptForFileName(view.window(), QStringLiteral("Export PDF"), suggestion, true);
    if (path.isEmpty())
        return;
    Write(WithPdfEnding(path), {{name, view.GetWindowText()}}, CurrentOptions());
}

void ExportSongbook(QWidget* parent)
{
    CSongbookDlg dialog(parent);
    const bool accepted = Runner() ? Runner()(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // Saved as soon as the window is accepted, so the switch is remembered even when the list is
    // empty or the file name prompt is cancelled.
    dialog.RememberChoices();
    if (dialog.Songs().isEmpty())
        return;
    // A book filled from a folder is proposed under that folder's name, "/songs/Folk" giving
    // "Folk.pdf". The folder added last decides, even if songs were also added one by one.
    const QString suggestion =
        (dialog.Folder().isEmpty() ? QStringLiteral("Songbook") : QFileInfo(dialog.Folder()).fileName()) +
        QStringLiteral(".pdf");
    const QString path = CVorlanApp::Get()->PromptForFileName(
        parent, QString::fromLatin1(CSongbookDlg::kCaption), suggestion, true);
    if (path.isEmpty())
        return;
    std::vector<songbook::SongSource> songs;
    for (const QString& song : dialog.Songs()) {
        QString error;
        // The new element is filled in place. The first file that cannot be read ends the export
        // before anything is written, so no book comes out with a song missing.
        if (!songbook::ReadSongFile(song, songs.emplace_back(), error)) {
            platform::MessageBox(QStringLiteral("Cannot export: %1").arg(error).toStdString());
            return;
        }
    }
    songbook::BookOptions options = CurrentOptions();
    // The title follows the name chosen, not the one proposed: "Folk 2.pdf" titles the book "Folk
    // 2".
    options.title = QFileInfo(WithPdfEnding(path)).completeBaseName();
    options.capoAdvice = dialog.CapoAdvice();
    Write(WithPdfEnding(path), songs, options);
}

CSongbookDlg::CSongbookDlg(QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)),
      m_capoAdvice(
          new QCheckBox(QStringLiteral("Set each song to the &capo the capo advisor finds easiest"), this))
{
    setWindowTitle(QString::fromLatin1(kCaption));
    m_list->setObjectName(QString::number(res::IDC_SONGBOOK_SONGS));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* text, int id, auto handler) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::number(id));
        // Push buttons in a dialog are auto-default unless told otherwise; turned off so that
        // Enter does not press one of these editing buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button("Add &Songs...", res::IDC_SONGBOOK_ADD_SONGS, [this] { OnAddSongs(); });
    button("Add &Folder...", res::IDC_SONGBOOK_ADD_FOLDER, [this] { OnAddFolder(); });
    button("&Remove", res::IDC_SONGBOOK_REMOVE, [this] { OnRemove(); });
    button("Move &Up", res::IDC_SONGBOOK_UP, [this] { OnMove(-1); });
    button("Move &Down", res::IDC_SONGBOOK_DOWN, [this] { OnMove(1); });
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    box->addButton(QStringLiteral("&Export..."), QDialogButtonBox::AcceptRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_capoAdvice->setObjectName(QString::number(res::IDC_SONGBOOK_CAPO_ADVICE));
    m_capoAdvice->setToolTip(QStringLiteral("The songs keep their chords; the diagrams show the shapes "
                                            "from that capo up, and each header names the capo."));
    std::string remembered;
    m_capoAdvice->setChecked(GetRegistryString(kProductKey, kCapoAdviceSetting, remembered) &&
                             remembered == "1");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_capoAdvice);
    layout->addWidget(box);
    resize(560, 360);
}

void CSongbookDlg::SetChooseHandler(ChooseHandler handler)
{
    Chooser() = std::move(handler);
}

void CSongbookDlg::SetRunHandler(RunHandler handler)
{
    Runner() = std::move(handler);
}

bool CSongbookDlg::CapoAdvice() const
{
    return m_capoAdvice->isChecked();
}

void CSongbookDlg::RememberChoices() const
{
    SetRegistryString(kProductKey, kCapoAdviceSetting, CapoAdvice() ? "1" : "0");
}

QStringList CSongbookDlg::Songs() const
{
    QStringList songs;
    for (int i = 0; i < m_list->count(); ++i)
        songs << m_list->item(i)->data(Qt::UserRole).toString();
    return songs;
}

void CSongbookDlg::AddSongs(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Passing the list as parent appends the item and gives the list ownership of it. Paths
        // are not compared, so the same song can be listed twice.
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setData(Qt::UserRole, QFileInfo(path).absoluteFilePath());
        item->setToolTip(QFileInfo(path).absoluteFilePath());
    }
}

void CSongbookDlg::AddFolder(const QString& folder)
{
    m_folder = folder;
    AddSongs(songbook::SongsOfFolder(folder));
}

void CSongbookDlg::OnAddSongs()
{
    const QStringList paths =
        Chooser() ? Chooser()(false)
                  : QFileDialog::getOpenFileNames(this, QStringLiteral("Add Songs"), QDir::currentPath(),
                                                  QString::fromLatin1(kSongFilter));
    AddSongs(paths);
}

void CSongbookDlg::OnAddFolder()
{
    const QStringList chosen = Chooser() ? Chooser()(true)
                                         : QStringList{QFileDialog::getExistingDirectory(
                                               this, QStringLiteral("Add Folder"), QDir::currentPath())};
    // A cancelled folder dialog returns an empty string, which is skipped here; adding it would
    // clear the remembered folder.
    for (const QString& folder : chosen)
        if (!folder.isEmpty())
            AddFolder(folder);
}

void CSongbookDlg::OnRemove()
{
    // takeItem hands ownership to the caller, hence the delete. With no current song the row is
    // -1, takeItem returns null and nothing happens.
    delete m_list->takeItem(m_list->currentRow());
}

void CSongbookDlg::OnMove(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    // Refused with no current song and at either end: moving row 0 up gives -1, and moving the
    // last of three songs down gives 3.
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    // Taking the item out moves the current row elsewhere, so it is set again; repeated presses
    // then keep moving the same song.
    m_list->setCurrentRow(to);
}

} // namespace fw
