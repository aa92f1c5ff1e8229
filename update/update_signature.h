#pragma once

#include <string>
#include <string_view>

// The integrity check of a downloaded new program: an Ed25519 signature (libsodium's detached
// signatures), given in base64 by the configuration's "FRWFileSignature" and checked against the
// maker's public key that is built into the program.
//
// The signature is made over a message that binds the file to the version it is published as,
// so that no configuration can offer a file under another version than the maker signed it for
// (an older build with its old signature, say). The message is, byte for byte:
//
//     "Fretwise update signature 1\n"
//     VERSION "\n"        the announced version exactly as "FRWVersion" carries it ("3.1")
//     SIZE "\n"           the file's size in bytes, in decimal without leading zeros
//     FILE                the file's bytes
//
// `fretwise-tool keygen` makes a key pair and `fretwise-tool sign-update` a signature with it.
namespace fw {

// The fixed text the signed message begins with.
inline constexpr std::string_view kUpdateSignatureContext = "Fretwise update signature 1\n";

// The message signed for a file of these bytes published as `version`.
std::string UpdateSignedMessage(std::string_view version, std::string_view fileBytes);

enum class SignatureCheck
{
    Valid,
    NoKey,       // the program was built without a key: no update can be trusted
    NoSignature, // the configuration gave none
    Malformed,   // not the base64 of 64 bytes
    Unreadable,  // the file cannot be read
    Wrong,       // not the maker's signature of this file as this version
};

// Checks the file's bytes, published as `version`, against the base64 signature (blanks and
// line ends in it are ignored).
SignatureCheck CheckUpdateSignature(std::string_view fileBytes, std::string_view version,
                                    std::string_view signatureBase64);

// The message that tells the user why an update was refused; empty for Valid.
std::string SignatureFailureMessage(SignatureCheck check);

// The public key in base64: the build's (the FW_UPDATE_PUBLIC_KEY cache variable), or the one a
// test put in its place.
std::string UpdatePublicKey();
// True when there is a public key that new versions can be checked with: without one no update
// is offered at all.
bool HasUpdateKey();

// Tests sign with a key pair of their own: while set (not empty), this key replaces the build's.
// Only code linked into the program can call it; nothing a user sets or sends reaches it.
void SetUpdatePublicKeyForTests(std::string base64);

// A new key pair, each half in base64: the public key (32 bytes) to build the program with, the
// secret key (64 bytes, libsodium's form: the seed, then the public key) to sign with.
struct UpdateKeyPair
{
    std::string publicKey;
    std::string secretKey;
};
UpdateKeyPair GenerateUpdateKeyPair();

// The base64 signature of the file's bytes published as `version`, made with the base64 secret
// key; empty, with `error` telling why, when the key is not one.
std::string SignUpdate(std::string_view secretKeyBase64, std::string_view fileBytes, std::string_view version,
                       std::string& error);

// The public half of a base64 secret key, in base64; empty when it is not one.
std::string PublicKeyOf(std::string_view secretKeyBase64);

// The SHA-256 of the bytes in lower-case hexadecimal (64 characters).
std::string Sha256Hex(std::string_view bytes);

} // namespace fw
