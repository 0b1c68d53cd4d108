/*
 * Creates Ed25519 keys, signs byte blocks and checks signatures with OpenSSL. Private keys travel
 * as PEM text and public keys as hex of the raw 32 bytes; the helpers convert between these forms
 * and OpenSSL key objects. The functions hold no state, and the OpenSSL objects are owned by
 * unique_ptr, so early returns release them. Failures come back as false or an empty optional,
 * without a log line.
 */
#include "resources/ManifestSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "platform/engine/store/PlayerPrefs.h"

namespace resources {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Two lower-case digits per byte, high half first: 0x2f gives "2f".
std::string Hex(const unsigned char* d, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

// Accepts both letter cases and turns each digit pair into a byte: "2F" gives 2 * 16 + 15 = 47. An
// odd length or a foreign character returns false, and out may then hold the bytes decoded so far,
// so use it only on true.
bool FromHex(const std::string& h, std::vector<unsigned char>& out) {
    if (h.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < h.size(); i += 2) {
        auto v = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int a = v(h[i]), b = v(h[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<unsigned char>(a * 16 + b));
    }
    return true;
}

// The BIO reads straight from the string's memory without copying it, so pem has to outlive the
// BIO, which it does within this call. The result is null for unreadable PEM.
Key ReadPrivate(const std::string& pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    Key k(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    // PEM can carry other key types, such as RSA; they are rejected here so that callers deal with
    // Ed25519 keys alone.
    if (k && EVP_PKEY_id(k.get()) != EVP_PKEY_ED25519) k.reset();
    return k;
}

std::optional<std::string> RawPublicHex(EVP_PKEY* k) {
    unsigned char pub[32];
    // On input the size of the buffer, on output the number of bytes written.
    size_t len = sizeof pub;
    if (EVP_PKEY_get_raw_public_key(k, pub, &len) != 1 || len != 32) return std::nullopt;
    return Hex(pub, len);
}

}  // namespace

// privatePem is filled before the public key is derived, so the outputs form a pair only when the
// result is true.
bool ManifestSigner::GenerateKey(std::string& privatePem, std::string& publicHex) {
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                   &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) return false;
    Key k(raw, &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!PEM_write_bio_PrivateKey(bio.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr)) return false;
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed at
    // return.
    privatePem.assign(data, static_cast<size_t>(n));
    auto pub = RawPublicHex(k.get());
    if (!pub) return false;
    publicHex = *pub;
    return true;
}

std::optional<std::string> ManifestSigner::PublicKeyOf(const std::string& privatePem) {
    Key k = ReadPrivate(privatePem);
    if (!k) return std::nullopt;
    return RawPublicHex(k.get());
}

std::optional<std::vector<uint8_t>> ManifestSigner::Sign(const std::string& privatePem, const std::vector<uint8_t>& data) {
    Key k = ReadPrivate(privatePem);
    if (!k) return std::nullopt;
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::vector<uint8_t> sig(64);
    size_t len = sig.size();
    // Ed25519 hashes internally, so the digest argument has to be null and the whole message goes
    // in with a single EVP_DigestSign call rather than in pieces.
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig.data(), &len, data.data(), data.size()) != 1)
        return std::nullopt;
    sig.resize(len);
    return sig;
}

bool ManifestSigner::Verify(const std::string& publicHex, const std::vector<uint8_t>& data,
                            const std::vector<uint8_t>& signature) {
    std::vector<unsigned char> pub;
    // The lengths are checked before OpenSSL is called, so an empty or cut-off key or signature
    // ends here. An empty configured key therefore never verifies anything.
    if (!FromHex(publicHex, pub) || pub.size() != 32 || signature.size() != 64) return false;
    Key k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub.data(), pub.size()), &EVP_PKEY_free);
    if (!k) return false;
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
    // OpenSSL returns 1 for a match, and 0 or a negative number otherwise; a plain truth test
    // would take a negative error code for success.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

std::string ManifestSigner::ConfiguredPublicKey() { return engine::PlayerPrefs::GetString(PUBLIC_KEY_SETTING, ""); }

}  // namespace resources
