/*
 * Turns command-line words into checked values, and throws UsageError with a message naming the
 * command or option when a word does not fit. An option loop first calls OptionValue, which takes
 * the next word and steps past it, and can then pass that word to IntegerOption or TuningOption.
 */
#include "option_values.h"

#include <charconv>

namespace fw::tool {

std::string_view SingleFile(Args args, std::string_view command)
{
    // A lone "-" has size 1 and passes as the file, while "-x" is refused before a missing FILE is
    // reported.
    for (std::string_view arg : args)
        if (arg.size() > 1 && arg.front() == '-')
            throw UsageError(std::string(command) + ": unknown option '" + std::string(arg) + "'");
    if (args.empty())
        throw UsageError(std::string(command) + ": missing FILE");
    if (args.size() > 1)
        throw UsageError(std::string(command) + ": unexpected argument '" + std::string(args[1]) + "'");
    return args[0];
}

std::string_view OptionValue(Args args, std::size_t& i)
{
    if (i + 1 >= args.size())
        throw UsageError(std::string(args[i]) + " needs a value");
    return args[++i];
}

int IntegerOption(std::string_view option, std::string_view value, int lo, int hi)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that does not belong to the number: "12x" reads 12,
    // but end falls short of the value's end. An empty value or one too large for int sets error.
    if (error != std::errc() || end != value.data() + value.size() || number < lo || number > hi)
        throw UsageError(std::string(option) + " must be a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not '" + std::string(value) + "'");
    return number;
}

Tuning TuningOption(std::string_view option, std::string_view value)
{
    if (auto tuning = ParseTuning(value))
        return *std::move(tuning);
    std::string names;
    for (const BuiltInTuning& builtIn : BuiltInTunings())
        names += (names.empty() ? "" : ", ") + std::string(builtIn.name);
    throw UsageError(std::string(option) + " '" + std::string(value) + "' is not a tuning: name one of " +
                     names + ", or give six note names from the low string up, such as \"D A D F# A D\"");
}

} // namespace fw::tool
