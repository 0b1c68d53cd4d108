#pragma once
// EncryptUtil: the resource cipher and the MD5 texts that manifests and download checks compare.
//   AES: AES-256-ECB with PKCS#7 padding; the key is the 32 UTF-8 bytes of a 32-digit text.
//   MD5 texts: 32 uppercase hexadecimal digits, no separators.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

using Bytes = std::vector<uint8_t>;

class EncryptUtil {
public:
    // Deciphers the whole of `data`; none (after logging) when the key is not 32 bytes or the
    // padding is wrong.
    static std::optional<Bytes> AESDecrypt(std::string_view key, const Bytes& data);
    // Why `cipher` (an enciphered file without its "lly" mark) did not decipher, in words for
    // the log.
    static std::string DecipherFailureReason(const Bytes& cipher);
    // The inverse, for the resource packer and tests.
    static std::optional<Bytes> AESEncrypt(std::string_view key, const Bytes& data);

    static std::string Bytes2MD5(const Bytes& bytes);
    static std::string Bytes2MD5(const uint8_t* data, size_t size);
    // MD5 of `content` after trimming white space at both ends (UTF-8).
    static std::string String2MD5(std::string_view content);
    // MD5 of a file's bytes, read in blocks; none when it cannot be read.
    static std::optional<std::string> File2MD5(const std::string& path, std::string* error = nullptr);
};

}  // namespace resources
