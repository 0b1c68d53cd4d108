#pragma once
// ManifestSigner: Ed25519 signatures of the published manifests ("manifest.bin" and
// "model_manifest.bin", each with a detached 64-byte signature file "<name>.sig" beside it).
// The publisher keeps the private key (PEM); the app holds the public key as the setting
// "hot_update_public_key" (64 hexadecimal digits of the raw 32-byte key).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace resources {

class ManifestSigner {
public:
    static constexpr const char* PUBLIC_KEY_SETTING = "hot_update_public_key";
    static constexpr const char* SIGNATURE_SUFFIX = ".sig";

    // A new key pair: the private key as PEM, the public key as hex.
    static bool GenerateKey(std::string& privatePem, std::string& publicHex);
    // The public key (hex) of a private key (PEM); none when the PEM is not an Ed25519 key.
    static std::optional<std::string> PublicKeyOf(const std::string& privatePem);
    static std::optional<std::vector<uint8_t>> Sign(const std::string& privatePem, const std::vector<uint8_t>& data);
    // False for a malformed key, a signature that is not 64 bytes, or one that does not match.
    static bool Verify(const std::string& publicHex, const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature);
    // The configured public key ("" when none: no hot update then).
    static std::string ConfiguredPublicKey();
};

}  // namespace resources
