/*
 * Enciphers and deciphers byte buffers and turns data into MD5 texts. Both cipher directions run
 * through RunCipher and differ only in a flag; a failure comes back as nullopt. The MD5 functions
 * share Hex, so the digest of a buffer, a text and a file can be compared directly. Nothing is
 * kept between calls, and the OpenSSL contexts are freed by their unique_ptr on every return.
 */
#include "resources/EncryptUtil.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "shell/DebugUtil.h"

namespace resources {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::optional<Bytes> RunCipher(std::string_view key, const Bytes& data, bool encrypt) {
    if (key.size() != 32) {
        shell::DebugUtil::MyLogError("AES key must be 32 bytes, got {0}", static_cast<int>(key.size()));
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // Padding adds 1 to 16 bytes, so 16 plain bytes become 32; the extra 32 leave room for that
    // and for what Final writes.
    Bytes out(data.size() + 32);
    int len1 = 0, len2 = 0;
    // When deciphering, Update holds back the last block; Final checks and strips its padding, so
    // damaged data usually shows up there. Its output goes after the len1 bytes already written.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len1, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + len1, &len2) != 1) {
        shell::DebugUtil::MyLogError("AES {0} failed: bad data or padding", encrypt ? "encrypt" : "decrypt");
        return std::nullopt;
    }
    // Drops the spare room: enciphering 20 bytes gives len1 = 16 and len2 = 16, so 32 bytes stay.
    out.resize(static_cast<size_t>(len1 + len2));
    return out;
}

std::string Hex(const unsigned char* d, unsigned n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s(n * 2, '0');
    for (unsigned i = 0; i < n; ++i) {
        s[2 * i] = digits[d[i] >> 4];
        s[2 * i + 1] = digits[d[i] & 15];
    }
    return s;
}

}  // namespace

std::optional<Bytes> EncryptUtil::AESDecrypt(std::string_view key, const Bytes& data) {
    return RunCipher(key, data, false);
}

std::string EncryptUtil::DecipherFailureReason(const Bytes& cipher) {
    // Tested first because 0 is a multiple of 16 and would otherwise fall through to the last
    // reason.
    if (cipher.empty()) return "it holds the \"lly\" mark and no cipher text";
    if (cipher.size() % 16 != 0)
        return "its cipher text is " + std::to_string(cipher.size()) +
               " bytes, not a whole number of 16-byte blocks (cut short or damaged)";
    return "it does not decipher with the app's key (damaged, or enciphered with another key)";
}

std::optional<Bytes> EncryptUtil::AESEncrypt(std::string_view key, const Bytes& data) {
    return RunCipher(key, data, true);
}

std::string EncryptUtil::Bytes2MD5(const Bytes& bytes) { return Bytes2MD5(bytes.data(), bytes.size()); }

std::string EncryptUtil::Bytes2MD5(const uint8_t* data, size_t size) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(data, size, md, &n, EVP_md5(), nullptr);
    return Hex(md, n);
}

std::string EncryptUtil::String2MD5(std::string_view content) {
    // Just these six ASCII characters are trimmed, whatever the locale; the bytes of multi-byte
    // UTF-8 characters are 0x80 or above and never match.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!content.empty() && isSpace(content.front())) content.remove_prefix(1);
    while (!content.empty() && isSpace(content.back())) content.remove_suffix(1);
    return Bytes2MD5(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

std::optional<std::string> EncryptUtil::File2MD5(const std::string& path, std::string* error) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
    std::vector<unsigned char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) EVP_DigestUpdate(ctx.get(), buf.data(), n);
    // fread returns 0 at the end of the file and on an error alike; without this test a partial
    // read would pass as the file's digest.
    if (std::ferror(f.get())) {
        if (error) *error = "read error in " + path;
        return std::nullopt;
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), md, &len);
    return Hex(md, len);
}

}  // namespace resources
