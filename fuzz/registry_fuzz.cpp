// Arbitrary bytes as the settings file: reading never fails, and what it read, printed and read
// again, is exactly what it read, with nothing left unreadable; a value written into it reads
// back and leaves every other value as it was.
#include "platform/registry_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fw::platform::RegistryDocument;
using fw::platform::RegistryLine;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "settings file round trip failed: %s\n", what);
        std::abort();
    }
}

// Every key's values, as the registry functions give them, are the same in both documents.
void RequireSameValues(const RegistryDocument& a, const RegistryDocument& b, const char* what)
{
    for (const RegistryDocument* doc : {&a, &b})
        for (const RegistryLine& line : doc->lines)
            if (line.kind == RegistryLine::Kind::Section)
                Require(Values(a, line.text) == Values(b, line.text), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RegistryDocument doc = fw::platform::ParseRegistryText(text);
    for (const RegistryLine& line : doc.lines) {
        if (line.kind == RegistryLine::Kind::Section)
            Require(fw::platform::IsValidKeyPath(line.text), "a section's key path");
        Require(line.name.find('\0') == std::string::npos && line.data.find('\0') == std::string::npos,
                "no NUL in a name or a text");
        Require(line.text.find('\n') == std::string::npos, "no line feed in a line");
    }

    const std::string printed = fw::platform::FormatRegistryText(doc);
    const RegistryDocument again = fw::platform::ParseRegistryText(printed);
    Require(again.unreadableLines == 0, "the printed file reads whole");
    Require(again.lines == doc.lines, "parse, print and parse again gives the same lines");
    Require(fw::platform::FormatRegistryText(again) == printed, "printing is stable");
    RequireSameValues(doc, again, "parse, print and parse again gives the same values");

    // A value written into the first key (or a new one) under a name taken from the input.
    std::string key = "SOFTWARE\\Quillon\\Fretwise";
    for (const RegistryLine& line : doc.lines) {
        if (line.kind == RegistryLine::Kind::Section) {
            key = line.text;
            break;
        }
    }
    std::string name(text.substr(0, std::min<std::size_t>(size, 16)));
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    const std::string value = "\"quoted\" \\ \r\n\t\x01 \xC3\xA9";
    RegistryDocument edited = doc;
    fw::platform::SetValue(edited, key, name, value);
    const RegistryDocument read = fw::platform::ParseRegistryText(fw::platform::FormatRegistryText(edited));
    const std::string* found = fw::platform::FindValue(read, key, name);
    Require(found != nullptr && *found == value, "a written value reads back");
    RegistryDocument deleted = read;
    fw::platform::DeleteValue(deleted, key, name);
    RegistryDocument expected = again;
    fw::platform::DeleteValue(expected, key, name);
    RequireSameValues(deleted, expected, "writing a value leaves the others as they were");
    return 0;
}
