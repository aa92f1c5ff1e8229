// The configuration file's line reader and entry rules, the reader of whole files with its limits,
// and the number and address conversions, on any bytes: nothing crashes, and the results keep the
// rules' promises.
#include "update/logic/config_file.h"
#include "update/logic/config_numbers.h"
#include "update/logic/update_address.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Both read the same leading number: the decimal is that number rounded to the nearest double,
// the whole number is its integer part, saturated. So the decimal's magnitude lies between the
// whole number's and one more (rounding may reach the next integer: "9.99999999999999999999"
// is 10), and a non-zero whole number gives the decimal its sign. Past 2^53 the double's own
// rounding widens the bounds.
void CheckDecimalAgreesWithWhole(double decimal, long long whole)
{
    Check(!std::isnan(decimal));
    if (whole != 0)
        Check(std::signbit(decimal) == (whole < 0));
    const bool saturated =
        whole == std::numeric_limits<long long>::max() || whole == std::numeric_limits<long long>::min();
    const double magnitude = std::fabs(static_cast<double>(whole));
    const double slack = magnitude > 0x1p53 ? magnitude * 0x1p-52 : 0.0;
    Check(std::fabs(decimal) >= magnitude - slack);
    if (!saturated)
        Check(std::fabs(decimal) <= magnitude + 1 + slack);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fw::SplitConfigLines(text);

    // The lines, joined by line feeds, are the text again (less a final line feed).
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Check(lines[i].find('\n') == std::string::npos);
        joined += lines[i];
        if (i + 1 < lines.size() || (!text.empty() && text.back() == '\n'))
            joined += '\n';
    }
    Check(joined == text);

    // Read in pieces of a size the input chooses, the reader gives the same lines.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 17;
    fw::ConfigLineReader reader;
    std::vector<std::string> read;
    std::string line;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        reader.Append(text.substr(at, piece));
        while (reader.NextLine(line))
            read.push_back(line);
    }
    while (reader.LastLine(line))
        read.push_back(line);
    Check(read == lines);

    for (const std::string& each : lines) {
        if (const auto entry = fw::ParseConfigEntry(each)) {
            Check(entry->name.find('=') == std::string::npos);
            Check("!" + entry->name + "=" + entry->value == each);
            fw::IsConfigWritable(entry->name);
        }
        const long long whole = fw::LeadingWholeNumber(each);
        const double decimal = fw::LeadingDecimal(each);
        CheckDecimalAgreesWithWhole(decimal, whole);
        fw::ConfigPort(each);
        fw::IsNewerVersion(each, "3.01");
        const fw::UpdateAddress address = fw::SplitUpdateAddress(each);
        Check(address.host.find('/') == std::string::npos);
        Check(address.path.empty() || address.host.empty() || address.path.front() == '/');
        fw::CorruptSizeMessage(whole, static_cast<long long>(each.size()));
    }

    // The reader of whole files keeps its rules on any bytes, and gives the same in any pieces.
    const fw::ConfigReader whole = fw::ReadConfigText(text);
    if (text.size() > fw::kMaxConfigBytes)
        Check(whole.TooLarge());
    if (whole.TooLarge())
        Check(whole.Entries().empty() && whole.Refused().empty());
    Check(whole.Entries().size() <= fw::kMaxConfigEntries);
    for (const fw::ConfigEntry& entry : whole.Entries()) {
        Check(fw::IsConfigWritable(entry.name));
        for (char c : entry.value)
            Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        if (const auto range = fw::ConfigNumberRange(entry.name)) {
            const long long number = fw::LeadingWholeNumber(entry.value);
            Check(number >= range->min && number <= range->max);
        }
    }
    fw::ConfigReader pieces;
    for (std::size_t at = 0; at < text.size() && pieces.Append(text.substr(at, piece)); at += piece) {
    }
    pieces.Finish();
    Check(pieces.TooLarge() == whole.TooLarge());
    Check(pieces.Entries().size() == whole.Entries().size());
    for (std::size_t i = 0; i < whole.Entries().size(); ++i)
        Check(pieces.Entries()[i].name == whole.Entries()[i].name &&
              pieces.Entries()[i].value == whole.Entries()[i].value);
    Check(pieces.Refused().size() == whole.Refused().size());
    Check(pieces.Dropped() == whole.Dropped());
    return 0;
}
