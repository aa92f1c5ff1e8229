#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The integrity check of a downloaded new program: an Ed25519 signature over the whole file
// (libsodium's detached signatures), given in base64 by the configuration's "FRWFileSignature"
// and checked against the maker's public key that is built into the program.
namespace fw {

enum class SignatureCheck
{
    Valid,
    NoKey,       // the program was built without a key: no update can be trusted
    NoSignature, // the configuration gave none
    Malformed,   // not the base64 of 64 bytes
    Unreadable,  // the file cannot be read
    Wrong,       // not the maker's signature of this file
};

// Checks `file` against the base64 signature (blanks and line ends in it are ignored).
SignatureCheck CheckUpdateSignature(const std::filesystem::path& file, std::string_view signatureBase64);

// The message that tells the user why an update was refused; empty for Valid.
std::string SignatureFailureMessage(SignatureCheck check);

// The public key in base64: the build's (the FW_UPDATE_PUBLIC_KEY cache variable), or the one a
// test put in its place.
std::string UpdatePublicKey();

// Tests sign with a key pair of their own: while set (not empty), this key replaces the build's.
// Only code linked into the program can call it; nothing a user sets or sends reaches it.
void SetUpdatePublicKeyForTests(std::string base64);

} // namespace fw
