// The configuration file's line reader and entry rules, and the number and address conversions,
// on any bytes: nothing crashes, and the results keep the rules' promises.
#include "update/logic/config_file.h"
#include "update/logic/config_numbers.h"
#include "update/logic/update_address.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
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
        Check(!std::isnan(decimal));
        Check(std::trunc(decimal) == static_cast<double>(whole) || std::fabs(decimal) > 1e15 || whole == 0 ||
              std::isinf(decimal));
        fw::ConfigPort(each);
        fw::IsNewerVersion(each, "3.01");
        const fw::UpdateAddress address = fw::SplitUpdateAddress(each);
        Check(address.host.find('/') == std::string::npos);
        Check(address.path.empty() || address.host.empty() || address.path.front() == '/');
        fw::CorruptSizeMessage(whole, static_cast<long long>(each.size()));
    }
    return 0;
}
