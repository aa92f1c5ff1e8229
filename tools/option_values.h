#pragma once

#include "command.h"
#include "engine/tuning.h"

#include <string>
#include <string_view>

namespace fw::tool {

// The one FILE argument of a command that takes no options ("-" is standard input); a
// UsageError naming the command otherwise.
std::string_view SingleFile(Args args, std::string_view command);

// The value after an option: args[i + 1], moving i on; a UsageError when there is none.
std::string_view OptionValue(Args args, std::size_t& i);

// A whole decimal number from lo to hi given for an option; a UsageError otherwise.
int IntegerOption(std::string_view option, std::string_view value, int lo, int hi);

// The tuning given for --tuning: a built-in name (with or without its blanks: "Drop D", DropD) or
// six note names ("D A D F# A D"); a UsageError naming the choices otherwise.
Tuning TuningOption(std::string_view option, std::string_view value);

} // namespace fw::tool
