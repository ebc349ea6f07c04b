/*
 * Hashes bytes with a single OpenSSL call and spells the digest in hex, beside a check of such
 * text by length and alphabet.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <memory>

#include "Error.h"

namespace vellicor {

std::string Sha256Hex(std::string_view Bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(Bytes.data(), Bytes.size(), digest, &length, EVP_sha256(), nullptr))
        throw Error("the SHA-256 of the file could not be computed");
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: byte 0x4f gives "4f", and 0x0a keeps its zero as "0a".
        hex += Digits[digest[i] >> 4];
        hex += Digits[digest[i] & 15];
    }
    return hex;
}

bool IsSha256Hex(std::string_view Text) {
    return Text.size() == 64 && Text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

} // namespace vellicor
