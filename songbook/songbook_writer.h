#pragma once

#include "logic/book_layout.h"
#include "logic/song_sheet.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <span>
#include <string>

// The songbook as a PDF file: the pages of the book's layout painted with Qt's PDF writer, the
// song's text as real text in a monospaced font, the chord diagrams drawn as the diagram window
// draws them, as vectors; then the contents' links and the outline added to the file.
namespace fw::songbook {

// One song: its text as the engine reads it (UTF-8, each line with its own line end) and the name
// it goes by when its text names no title (a file's name).
struct SongSource
{
    QString name;
    std::string text;
};

struct BookOptions
{
    QPageSize paper{QPageSize::A4};
    LayoutOptions layout;
    ShapeChoice shapes;
    int transpose = 0; // semitones every chord is moved by before the book is made
    // The tuning of the songs without a Tuning line of their own.
    Tuning tuning = StandardTuning();
    bool leftHanded = false; // the diagrams mirrored, the high string at the left
    // Each song set to the capo the capo advisor finds easiest (MakeSongSheet).
    bool capoAdvice = false;
    // The document's title in its information; empty gives the song's title for one song and
    // "Songbook" for several.
    QString title;
};

// The file names that count as songs in a folder: the program's chord files and plain text.
bool IsSongFileName(const QString& name);
// Every song file of a folder, in name order (ignoring case, numbers by their value).
QStringList SongsOfFolder(const QString& folder);

// A song file read as the editor reads it: UTF-8 when it is valid UTF-8, else Windows-1252, and
// named by its file name without the ending. False, with a message, when it cannot be read.
bool ReadSongFile(const QString& path, SongSource& song, QString& error);

// The book's PDF; empty when it could not be made. Contents come first when there are several
// songs. Needs a Qt GUI application (offscreen is enough).
QByteArray SongbookPdf(std::span<const SongSource> songs, const BookOptions& options);

// SongbookPdf into a file, replaced whole or not at all. False, with a message, on failure.
bool WriteSongbook(const QString& path, std::span<const SongSource> songs, const BookOptions& options,
                   QString& error);

} // namespace fw::songbook
