#pragma once

#include <cstdint>
#include <string_view>

// The numbers the configuration carries as text, read the way the configuration step reads
// them: the leading number of the text, with whatever follows it ignored.
namespace fw {

// Leading blanks skipped, an optional sign, then digits; 0 when there are none. A number too
// large for the type gives the largest (or smallest) one.
long long LeadingWholeNumber(std::string_view text);

// The same with an optional decimal point and fraction ("3.01", "+4", ".5"); 0 when the text
// starts with no number ("Version 3.01", "beta"). Never depends on the locale.
double LeadingDecimal(std::string_view text);

// The port of a "FRWPort" text: the low 16 bits of its leading number; 0 stands for the
// protocol's default port.
std::uint16_t ConfigPort(std::string_view text);

// True when the announced version's number is strictly greater than the running one's
// (both read with LeadingDecimal, so 3.010 is not newer than 3.01).
bool IsNewerVersion(std::string_view announced, std::string_view running);

} // namespace fw
