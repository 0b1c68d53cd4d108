/*
 * Derives the resource key from the build's pass phrase; key() caches what KeyFromPassPhrase
 * computes.
 */
#include "shell/ApplicationConfig.h"

#include <openssl/evp.h>

#include <stdexcept>

#ifndef BOTBLOCKS_RESOURCE_PASSPHRASE
#error "BOTBLOCKS_RESOURCE_PASSPHRASE must be set by the build"
#endif

namespace shell {

std::string ApplicationConfig::KeyFromPassPhrase(std::string_view passPhrase) {
    // Tests fixed ASCII characters, so the result does not depend on the locale. Only the ends are
    // trimmed; inner spaces count towards the key.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!passPhrase.empty() && isSpace(passPhrase.front())) passPhrase.remove_prefix(1);
    while (!passPhrase.empty() && isSpace(passPhrase.back())) passPhrase.remove_suffix(1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(passPhrase.data(), passPhrase.size(), digest, &size, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // MD5 gives 16 bytes, hence 32 digits, high half first: A7 becomes "A7".
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

const std::string& ApplicationConfig::key() {
    // Initialised once even with several threads; if the computation throws, the next call tries
    // again.
    static const std::string k = KeyFromPassPhrase(BOTBLOCKS_RESOURCE_PASSPHRASE);
    return k;
}

}  // namespace shell
