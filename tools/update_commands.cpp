/*
 * Makes update signing keys and signs new programs with them. The key file printed by one command
 * is the input of the other, which looks its lines up by the same field names. Bad arguments end
 * in UsageError and later problems in Failure, both thrown before anything reaches standard
 * output.
 */
#include "command.h"
#include "standard_output.h"
#include "update/logic/config_numbers.h"
#include "update/program_replacement.h"
#include "update/update_signature.h"
#include "update_usage.h"

#include <algorithm>
#include <string>

// `fretwise-tool keygen` and `fretwise-tool sign-update`: what a maintainer needs to publish a new
// version that installed copies accept. They run in fretwise-tool-qt, which fretwise-tool hands
// them to, so that fretwise-tool itself starts without libsodium.
namespace fw::tool {
namespace {

constexpr std::string_view kPublicKeyField = "public-key=";
constexpr std::string_view kSecretKeyField = "secret-key=";

int RunKeygen(Args args)
{
    if (!args.empty())
        throw UsageError("keygen: unexpected argument '" + std::string(args[0]) + "'");
    const UpdateKeyPair pair = GenerateUpdateKeyPair();
    if (pair.secretKey.empty())
        throw Failure("keygen: libsodium does not start");
    // The explanatory lines start with '#', so Field, which compares from the start of a line,
    // passes over them.
    WriteStandardOutput(
        "# Fretwise update signing key, made by fretwise-tool keygen. Keep this file secret:\n"
        "# whoever holds it can sign new versions that every copy built with its public key\n"
        "# installs. Build the program with -DFW_UPDATE_PUBLIC_KEY=<public-key>, and sign with\n"
        "# fretwise-tool sign-update THIS-FILE FILE VERSION.\n" +
        std::string(kPublicKeyField) + pair.publicKey + "\n" + std::string(kSecretKeyField) + pair.secretKey +
        "\n");
    return 0;
}

// The value of the line that starts with `field`, empty when there is none.
std::string Field(const std::string& text, std::string_view field)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // A view into `text`, so nothing is copied until the line matches. The first matching line
        // wins.
        std::string_view line(text.data() + at, end - at);
        // A key file saved with CRLF line ends would otherwise give a key with a trailing '\r'.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with(field))
            return std::string(line.substr(field.size()));
        at = end + 1;
    }
    return {};
}

// Reads a whole operand of at most `maxBytes`; `what` names the operand in the error.
std::string ReadOperand(std::string_view path, std::uint64_t maxBytes, const char* what)
{
    std::string bytes;
    long long size = -1;
    std::string reason;
    if (!ReadWholeFile(std::string(path), maxBytes, bytes, size, reason))
        throw Failure(std::string("sign-update: ") + what + ": " + reason);
    return bytes;
}

int RunSignUpdate(Args args)
{
    if (args.size() < 3)
        throw UsageError("sign-update: missing KEYFILE, FILE or VERSION");
    if (args.size() > 3)
        throw UsageError("sign-update: unexpected argument '" + std::string(args[3]) + "'");
    // Checked before any file is read. The signed message separates version, size and file by
    // newlines, and ConfigReader refuses values with control characters, so such a version could
    // never be announced. The cast keeps bytes from 0x80 up, as in UTF-8, from comparing as
    // negative and counting as control characters.
    const std::string version(args[2]);
    const bool control = std::any_of(version.begin(), version.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (version.empty() || control || LeadingDecimal(version) <= 0)
        throw UsageError(
            "sign-update: VERSION must be the version the configuration announces as FRWVersion, "
            "such as 3.1");

    const std::string keyText = ReadOperand(args[0], 64 * 1024, "KEYFILE");
    const std::string secretKey = Field(keyText, kSecretKeyField);
    if (secretKey.empty())
        throw Failure("sign-update: KEYFILE holds no " + std::string(kSecretKeyField) +
                      " line (make one with fretwise-tool keygen)");
    // The public-key line may be missing. When present it must match, or the signature would fail
    // in the copies built with that key.
    const std::string publicKey = Field(keyText, kPublicKeyField);
    if (!publicKey.empty() && PublicKeyOf(secretKey) != publicKey)
        throw Failure("sign-update: the KEYFILE's public key is not the public half of its secret key");

    const std::string file = ReadOperand(args[1], kMaxProgramBytes, "FILE");
    std::string error;
    const std::string signature = SignUpdate(secretKey, file, version, error);
    if (signature.empty())
        throw Failure("sign-update: KEYFILE: " + error);
    WriteStandardOutput("!FRWFileSignature=" + signature + "\n");
    return 0;
}

} // namespace

// A const object at namespace scope has internal linkage by default; `extern` makes the command
// visible to other source files.
extern const Command kKeygenCommand{"keygen", kKeygenUsage, RunKeygen};
extern const Command kSignUpdateCommand{"sign-update", kSignUpdateUsage, RunSignUpdate};

} // namespace fw::tool
