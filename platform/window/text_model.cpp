/*
 * Converts between file bytes and an editing text in which a line break is a single '\n'. Decoding
 * picks UTF-8 or Windows-1252 by validating the bytes, then SplitLines records the original ending
 * of each break in a list parallel to the '\n' characters. EncodeFileText walks text and list
 * together to put the endings back, so the nth entry must belong to the nth '\n'. It falls back to
 * UTF-8 when Windows-1252 can't hold the text.
 */
#include "text_model.h"

#include <array>

namespace fw::platform {
namespace {

// 0x80 to 0x9F; the undefined five map to the C1 control of the same number.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kParagraphSeparator = 0x2029;

// Splits decoded text at CR LF, LF, lone CR and U+2029 into the '\n'-joined form.
void SplitLines(const QString& decoded, DecodedText& out)
{
    out.text.clear();
    out.text.reserve(decoded.size());
    out.lineEnds.clear();
    const qsizetype n = decoded.size();
    const QChar* p = decoded.constData();
    bool allLf = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'\r') {
            if (i + 1 < n && p[i + 1].unicode() == u'\n') {
                out.lineEnds.push_back(LineEnd::CrLf);
                // Steps over the LF of the pair, which would otherwise count as a second line
                // break.
                ++i;
            } else {
                out.lineEnds.push_back(LineEnd::Cr);
            }
            allLf = false;
            out.text.append(QLatin1Char('\n'));
        } else if (c == u'\n') {
            out.lineEnds.push_back(LineEnd::Lf);
            out.text.append(QLatin1Char('\n'));
        } else if (c == kParagraphSeparator) {
            out.lineEnds.push_back(LineEnd::ParagraphSeparator);
            allLf = false;
            out.text.append(QLatin1Char('\n'));
        } else {
            out.text.append(p[i]);
        }
    }
    // New lines get LF only if the text has breaks and all are LF: "a\nb\n" gives Lf, while
    // "a\nb\r\n" and a text without breaks give CrLf.
    out.newLineEnd = allLf && !out.lineEnds.empty() ? LineEnd::Lf : LineEnd::CrLf;
}

// UTF-8 to text, keeping a byte order mark as the character it is.
QString FromUtf8(const char* data, qsizetype size)
{
    // QString::fromUtf8 drops a leading byte order mark, so its three bytes are cut off and U+FEFF
    // is put in front by hand. Encoding to UTF-8 then writes the mark back.
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
        return QChar(0xFEFF) + QString::fromUtf8(data + 3, size - 3);
    return QString::fromUtf8(data, size);
}

} // namespace

const char* LineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::ParagraphSeparator:
        // U+2029 in UTF-8; the Windows-1252 pass of EncodeFileText gives up before asking for
        // these bytes.
        return "\xE2\x80\xA9";
    case LineEnd::CrLf:
        break;
    }
    return "\r\n";
}

char16_t Windows1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int UnicodeToWindows1252(char16_t c)
{
    // U+0080 to U+009F are left to the table search, since bytes in that range mostly mean other
    // characters: U+20AC is found at index 0 and gives 0x80, while U+0085 isn't found and gives
    // -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

bool IsValidUtf8(const char* data, std::size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned min;
        unsigned value;
        // The lead byte gives the number of continuation bytes, the smallest value that needs this
        // length, and the top bits of the value.
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off at the end of the data is refused
            // without reading past it.
            if (i + static_cast<std::size_t>(k) >= size || (s[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (s[i + k] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values beyond Unicode. C0 AF decodes to 0x2F,
        // below the minimum of 0x80 for two bytes, and ED A0 80 decodes to 0xD800.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

DecodedText DecodeFileText(const QByteArray& bytes)
{
    DecodedText out;
    // Plain ASCII and empty input pass as UTF-8; a single malformed sequence sends the whole input
    // to Windows-1252, where each byte has a character and decoding can't fail.
    if (IsValidUtf8(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        out.encoding = FileEncoding::Utf8;
        SplitLines(FromUtf8(bytes.constData(), bytes.size()), out);
    } else {
        out.encoding = FileEncoding::Windows1252;
        QString decoded(bytes.size(), Qt::Uninitialized);
        QChar* d = decoded.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            d[i] = QChar(Windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
        SplitLines(decoded, out);
    }
    return out;
}

DecodedText DecodeEngineText(const std::string& bytes)
{
    DecodedText out;
    // Always read as UTF-8, without the Windows-1252 fallback; malformed bytes become replacement
    // characters.
    SplitLines(FromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), out);
    return out;
}

QByteArray EncodeFileText(const QString& text, const std::vector<LineEnd>& lineEnds, FileEncoding encoding,
                          FileEncoding* used)
{
    if (encoding == FileEncoding::Windows1252) {
        QByteArray out;
        out.reserve(text.size() + static_cast<qsizetype>(lineEnds.size()));
        std::size_t line = 0;
        bool representable = true;
        for (QChar ch : text) {
            if (ch == QLatin1Char('\n')) {
                // Breaks beyond the end of the list are written as CR LF.
                const LineEnd end = line < lineEnds.size() ? lineEnds[line] : LineEnd::CrLf;
                if (end == LineEnd::ParagraphSeparator) {
                    // Windows-1252 has no paragraph separator. Leaving the loop discards the bytes
                    // built so far, and the whole text is encoded again below.
                    representable = false;
                    break;
                }
                out.append(LineEndBytes(end));
                ++line;
                continue;
            }
            const int b = UnicodeToWindows1252(ch.unicode());
            if (b < 0) {
                representable = false;
                break;
            }
            out.append(static_cast<char>(b));
        }
        if (representable) {
            if (used)
                *used = FileEncoding::Windows1252;
            return out;
        }
    }
    // Reached when UTF-8 was asked for or Windows-1252 failed, so a caller that passes `used`
    // learns of the switch.
    if (used)
        *used = FileEncoding::Utf8;
    QByteArray out;
    out.reserve(text.size() + static_cast<qsizetype>(lineEnds.size()));
    std::size_t line = 0;
    qsizetype from = 0;
    // Runs one step past the last character to flush the final piece: for "a\nb", i = 1 writes "a"
    // and its ending, and i = 3 writes "b" with none. Converting whole pieces keeps surrogate
    // pairs together.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\n')) {
            out.append(QStringView(text).mid(from, i - from).toUtf8());
            if (i < text.size()) {
                out.append(LineEndBytes(line < lineEnds.size() ? lineEnds[line] : LineEnd::CrLf));
                ++line;
            }
            from = i + 1;
        }
    }
    return out;
}

} // namespace fw::platform
