#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

// How a chord file's bytes become the editor's lines and come back again, byte for byte.
//
// A file that is valid UTF-8 is read as UTF-8; any other file as Windows-1252 with every byte kept
// (the five bytes that code page leaves undefined stand for the control characters of the same
// number). Each line keeps its own line end. The engine sees the text as UTF-8 bytes with those
// line ends, whichever encoding the file used.
namespace fw::platform {

enum class FileEncoding
{
    Utf8,
    Windows1252,
};

// The line end after a line; the last line of a text has none. The editor starts a new line at
// a paragraph separator (U+2029) too, so that character is a line end of its own, kept as it was.
enum class LineEnd : int
{
    CrLf = 0,
    Lf = 1,
    Cr = 2,
    ParagraphSeparator = 3,
};

struct DecodedText
{
    QString text;                  // the lines joined by '\n', without carriage returns
    std::vector<LineEnd> lineEnds; // one per '\n' in `text`
    FileEncoding encoding = FileEncoding::Utf8;
    // The line end new lines get: a line feed for a file whose line ends are all line feeds.
    LineEnd newLineEnd = LineEnd::CrLf;
};

// True for bytes that are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). A byte order mark is an ordinary character.
bool IsValidUtf8(const char* data, std::size_t size);

// Reads a file's bytes. CR LF, a lone LF, a lone CR and U+2029 each end a line.
DecodedText DecodeFileText(const QByteArray& bytes);
// The engine's form of a text: UTF-8 with each line's own line end. Same line rules as above.
DecodedText DecodeEngineText(const std::string& bytes);

// The file bytes of lines joined by '\n' with the given line ends, in `encoding`. A text holding a
// character (or a line end) that Windows-1252 cannot hold is written as UTF-8 instead, so nothing
// is lost; `used` (when given) tells which encoding was written.
QByteArray EncodeFileText(const QString& text, const std::vector<LineEnd>& lineEnds, FileEncoding encoding,
                          FileEncoding* used = nullptr);

// Windows-1252 byte to character and back (-1 when the character has no byte).
char16_t Windows1252ToUnicode(unsigned char byte);
int UnicodeToWindows1252(char16_t c);

// The bytes of a line end in a file and in the engine's text (UTF-8 for U+2029).
const char* LineEndBytes(LineEnd end);

} // namespace fw::platform
