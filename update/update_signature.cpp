/*
 * Signs update files and checks their signatures with libsodium, keys and signatures travelling as
 * base64 text. SignUpdate and CheckUpdateSignature both build their input with
 * UpdateSignedMessage, so any change to its layout makes earlier signatures fail. Checking takes
 * its key from UpdatePublicKey, which prefers the text held in TestKey to the built-in one. Secret
 * keys are accepted only through DecodeSecretKey, and the functions here wipe their raw copies
 * before returning.
 */
#include "update_signature.h"

#include "generated/update/update_key.h"

#include <sodium.h>

namespace fw {
namespace {

std::string& TestKey()
{
    static std::string key;
    return key;
}

// sodium_init gives 0 on the first success, 1 when already initialised and -1 on failure, hence
// the test for >= 0. The static keeps the first result, so a failure lasts for the whole run.
bool Started()
{
    static const bool started = sodium_init() >= 0;
    return started;
}

// Succeeds only when the text decodes to exactly `size` bytes: longer input makes the decoder
// fail, shorter input is caught by the final comparison. With no end pointer passed, trailing
// characters that are not base64 also count as failure. `out` may be partly written when this
// returns false.
bool DecodeBase64(std::string_view text, unsigned char* out, std::size_t size)
{
    std::size_t length = 0;
    const std::string copy(text);
    if (sodium_base642bin(out, size, copy.data(), copy.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    return length == size;
}

std::string EncodeBase64(const unsigned char* bytes, std::size_t size)
{
    // The length macro counts the closing NUL, so 32 bytes need 45 characters here and the text is
    // cut back to 44 below.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A secret key in base64: the seed and the public half that the seed gives.
bool DecodeSecretKey(std::string_view base64, unsigned char (&secret)[crypto_sign_SECRETKEYBYTES])
{
    if (!Started() || !DecodeBase64(base64, secret, sizeof secret))
        return false;
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char again[crypto_sign_SECRETKEYBYTES];
    // The key pair is rebuilt from the seed and compared with all 64 bytes, so a key whose public
    // half does not belong to its seed is refused.
    crypto_sign_ed25519_sk_to_seed(seed, secret);
    crypto_sign_seed_keypair(publicKey, again, seed);
    const bool whole = sodium_memcmp(again, secret, sizeof again) == 0;
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(again, sizeof again);
    return whole;
}

} // namespace

std::string UpdateSignedMessage(std::string_view version, std::string_view fileBytes)
{
    std::string message;
    const std::string size = std::to_string(fileBytes.size());
    // The 2 stands for the two line ends. Version "3.1" with a 1000-byte file gives 28 + 3 + 4 + 2
    // + 1000 = 1037 bytes.
    message.reserve(kUpdateSignatureContext.size() + version.size() + size.size() + 2 + fileBytes.size());
    message.append(kUpdateSignatureContext);
    message.append(version);
    message += '\n';
    message.append(size);
    message += '\n';
    message.append(fileBytes);
    return message;
}

std::string UpdatePublicKey()
{
    // Setting an empty test key therefore brings the built-in key back.
    return TestKey().empty() ? std::string(kBuiltInUpdatePublicKey) : TestKey();
}

bool HasUpdateKey()
{
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    const std::string keyText = UpdatePublicKey();
    // Only the base64 form and the 32-byte length are tested, not whether the key matches any
    // signature.
    return Started() && !keyText.empty() && DecodeBase64(keyText, key, sizeof key);
}

void SetUpdatePublicKeyForTests(std::string base64)
{
    TestKey() = std::move(base64);
}

SignatureCheck CheckUpdateSignature(std::string_view fileBytes, std::string_view version,
                                    std::string_view signatureBase64)
{
    // A library that fails to start is reported as NoKey too. The key is examined before the
    // signature, so without a usable key the answer is NoKey whatever the signature holds.
    if (!Started())
        return SignatureCheck::NoKey;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    const std::string keyText = UpdatePublicKey();
    if (keyText.empty() || !DecodeBase64(keyText, key, sizeof key))
        return SignatureCheck::NoKey;
    // Text of blanks alone counts as no signature; the decoder would skip them and the result
    // would be Malformed.
    if (signatureBase64.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return SignatureCheck::NoSignature;
    unsigned char signature[crypto_sign_BYTES];
    if (!DecodeBase64(signatureBase64, signature, sizeof signature))
        return SignatureCheck::Malformed;
    // The message holds a full copy of the file, so memory for a second copy is needed during the
    // check.
    const std::string message = UpdateSignedMessage(version, fileBytes);
    return crypto_sign_verify_detached(signature, Bytes(message), message.size(), key) == 0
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
    // CheckUpdateSignature never returns this value, since it is handed bytes already read; it is
    // for callers that do the reading.
    case SignatureCheck::Unreadable:
        return "Failed to update FRW: the download cannot be read, so it was not installed.";
    }
    return {};
}

UpdateKeyPair GenerateUpdateKeyPair()
{
    // Both halves come back empty when libsodium cannot start, so callers can test for that.
    if (!Started())
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    UpdateKeyPair pair{EncodeBase64(publicKey, sizeof publicKey), EncodeBase64(secretKey, sizeof secretKey)};
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

std::string SignUpdate(std::string_view secretKeyBase64, std::string_view fileBytes, std::string_view version,
                       std::string& error)
{
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    if (!DecodeSecretKey(secretKeyBase64, secret)) {
        // Wiped on this path as well, because a refused key may already have been decoded into the
        // buffer.
        sodium_memzero(secret, sizeof secret);
        error = "not an Ed25519 secret key (the base64 of 64 bytes that fretwise-tool keygen prints)";
        return {};
    }
    const std::string message = UpdateSignedMessage(version, fileBytes);
    unsigned char signature[crypto_sign_BYTES];
    // The length output is not asked for, as a detached Ed25519 signature always fills the 64
    // bytes.
    crypto_sign_detached(signature, nullptr, Bytes(message), message.size(), secret);
    sodium_memzero(secret, sizeof secret);
    return EncodeBase64(signature, sizeof signature);
}

std::string PublicKeyOf(std::string_view secretKeyBase64)
{
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    std::string result;
    // The public half is the last 32 of the 64 bytes, so the offset is 64 - 32 = 32.
    if (DecodeSecretKey(secretKeyBase64, secret))
        result = EncodeBase64(secret + crypto_sign_SECRETKEYBYTES - crypto_sign_PUBLICKEYBYTES,
                              crypto_sign_PUBLICKEYBYTES);
    sodium_memzero(secret, sizeof secret);
    return result;
}

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, Bytes(bytes), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    // High four bits first, always two digits a byte: 0xA7 gives "a7" and 0x05 gives "05".
    for (const unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    return hex;
}

} // namespace fw
