/*
 * Holds the help texts of both commands as inline constants, so that several programs can include
 * them without duplicate definitions.
 */
#pragma once

#include <string_view>

// The usage of fretwise-tool keygen and sign-update, which fretwise-tool prints and hands over to
// fretwise-tool-qt.
namespace fw::tool {

inline constexpr std::string_view kKeygenUsage =
    "usage: fretwise-tool keygen\n"
    "Prints a new Ed25519 key pair for signing new versions, as a key file: a public-key= line\n"
    "(the base64 of 32 bytes, which the program is built with: -DFW_UPDATE_PUBLIC_KEY=...) and a\n"
    "secret-key= line (the base64 of 64 bytes: libsodium's secret key, the seed and then the public\n"
    "key). Save it where only you can read it: fretwise-tool keygen > update.key.\n";

// The message layout given here is what signer and checker must agree on. For version 3.1 and a
// file of 5 bytes, the text "Fretwise update signature 1", "3.1" and "5", each ended by a newline,
// comes before the 5 bytes.
inline constexpr std::string_view kSignUpdateUsage =
    "usage: fretwise-tool sign-update KEYFILE FILE VERSION\n"
    "Signs FILE, a new program published as VERSION, with the secret key of KEYFILE (as keygen\n"
    "prints it) and prints the configuration line that carries the signature:\n"
    "    !FRWFileSignature=BASE64\n"
    "VERSION must be exactly the text the configuration gives as FRWVersion. The signature is the\n"
    "Ed25519 signature (base64 of 64 bytes) of this message, byte for byte:\n"
    "    \"Fretwise update signature 1\\n\" VERSION \"\\n\" SIZE \"\\n\" FILE\n"
    "where SIZE is FILE's size in bytes in decimal. A copy installs the file only when the signature\n"
    "is valid for the version and size its configuration announces.\n";

} // namespace fw::tool
