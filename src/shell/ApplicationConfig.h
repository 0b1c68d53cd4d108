#pragma once
// ApplicationConfig: the resource cipher settings.
//   key()        32 uppercase hex digits: the MD5 of the build's resource pass phrase (the CMake
//                setting BOTBLOCKS_RESOURCE_PASSPHRASE) after trimming white space, computed
//                once on first use.
//   prefix       "lly", the marker at the start of enciphered resource files (prefixBytes).
//   isEncrypt()  whether downloaded resource files are checked against their MD5 digests
//                (starts true; the update server's version file may switch it off).
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

class ApplicationConfig {
public:
    static constexpr const char* prefix = "lly";
    static constexpr std::array<uint8_t, 3> prefixBytes = {0x6C, 0x6C, 0x79};

    static const std::string& key();
    static bool isEncrypt() { return _isEncrypt.load(); }
    static void SetIsEncrypt(bool value) { _isEncrypt.store(value); }

    // The key a pass phrase gives (trimmed, UTF-8, MD5, uppercase hex).
    static std::string KeyFromPassPhrase(std::string_view passPhrase);

private:
    static inline std::atomic<bool> _isEncrypt{true};
};

}  // namespace shell
