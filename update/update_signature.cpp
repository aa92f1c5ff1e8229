/*
 * Verifies a downloaded file against a detached signature and words the refusal for the user.
 * CheckUpdateSignature goes through key, signature and file in that order, and the first one that
 * fails decides the result: with both key and signature missing, the answer is NoKey.
 */
#include "update_signature.h"

#include "generated/update/update_key.h"

#include <fstream>
#include <iterator>
#include <sodium.h>
#include <vector>

namespace fw {
namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. Empty means that no test key is set.
std::string& TestKey()
{
    static std::string key;
    return key;
}

bool DecodeBase64(std::string_view text, unsigned char* out, std::size_t size)
{
    std::size_t length = 0;
    const std::string copy(text);
    // With a null end pointer, libsodium fails on text left over after the base64 instead of
    // ignoring it.
    if (sodium_base642bin(out, size, copy.data(), copy.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // The decoder accepts shorter data, so the exact length is required here: 63 decoded bytes
    // fail for a 64-byte signature.
    return length == size;
}

} // namespace

std::string UpdatePublicKey()
{
    return TestKey().empty() ? std::string(kBuiltInUpdatePublicKey) : TestKey();
}

void SetUpdatePublicKeyForTests(std::string base64)
{
    TestKey() = std::move(base64);
}

SignatureCheck CheckUpdateSignature(const std::filesystem::path& file, std::string_view signatureBase64)
{
    // sodium_init returns 1 when the library is already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0)
        return SignatureCheck::NoKey;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    const std::string keyText = UpdatePublicKey();
    if (keyText.empty() || !DecodeBase64(keyText, key, sizeof key))
        return SignatureCheck::NoKey;
    // Tested before decoding, because blank text would otherwise decode to zero bytes and be
    // reported as Malformed.
    if (signatureBase64.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return SignatureCheck::NoSignature;
    unsigned char signature[crypto_sign_BYTES];
    if (!DecodeBase64(signatureBase64, signature, sizeof signature))
        return SignatureCheck::Malformed;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return SignatureCheck::Unreadable;
    // The whole file is held in memory, since the verification takes one contiguous buffer.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    if (in.bad())
        return SignatureCheck::Unreadable;
    return crypto_sign_verify_detached(signature, bytes.data(), bytes.size(), key) == 0
               ? SignatureCheck::Valid
               : SignatureCheck::Wrong;
}

std::string SignatureFailureMessage(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Valid:
        return {};
    case SignatureCheck::NoKey:
        return "Failed to update FRW: this copy of Fretwise has no key to check new versions with, so the "
               "download was not installed.";
    case SignatureCheck::NoSignature:
        return "Failed to update FRW: the new version carries no signature, so the download was not "
               "installed.";
    case SignatureCheck::Malformed:
    case SignatureCheck::Wrong:
        return "Failed to update FRW: the download is not signed by the maker of Fretwise, so it was not "
               "installed.";
    case SignatureCheck::Unreadable:
        return "Failed to update FRW: the download cannot be read, so it was not installed.";
    }
    return {};
}

} // namespace fw
