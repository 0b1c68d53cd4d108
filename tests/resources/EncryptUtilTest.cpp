/*
 * Checks the MD5 text helpers and the AES encryption of EncryptUtil. The AES result is compared
 * with what the openssl program makes of the same key and text, so the format is held to an
 * outside implementation and the test needs that program on the path. The refusal cases rely on
 * AESDecrypt returning an empty optional.
 */
#include "resources/EncryptUtil.h"

#include <cstdio>
#include <fstream>

#include "support/TestEnv.h"

using resources::Bytes;
using resources::EncryptUtil;

namespace {
// AES-256 needs 32 bytes, and here each character counts as one byte; the text is not decoded as
// hex.
const std::string kKey = "0123456789ABCDEF0123456789ABCDEF";

// The openssl -K option takes hex digits, so the 32 key bytes become 64. The loop variable is
// unsigned because a negative char would print as ffffff.. and be cut to the wrong two digits.
std::string HexOf(const std::string& s) {
    std::string out;
    char b[3];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}
}  // namespace

TEST(EncryptUtilTest, Md5TextsAreUppercaseAndTrimmed) {
    EXPECT_EQ(EncryptUtil::String2MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(EncryptUtil::String2MD5(" abc "), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(EncryptUtil::String2MD5("\t abc\r\n"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(EncryptUtil::Bytes2MD5(Bytes{}), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(EncryptUtilTest, AesRoundTripAgreesWithOpensslCommandLine) {
    bbtest::TempDir dir;
    std::string plain = "print('hello')\n-- 你好, a script of some length that spans blocks";
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // openssl opens the file.
        std::ofstream(dir / "plain.txt", std::ios::binary) << plain;
    }
    std::string cmd = "openssl enc -aes-256-ecb -K " + HexOf(kKey) + " -in " + (dir / "plain.txt").string() +
                      " -out " + (dir / "cipher.bin").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto theirs = bbtest::ReadBytes(dir / "cipher.bin");
    auto ours = EncryptUtil::AESEncrypt(kKey, Bytes(plain.begin(), plain.end()));
    ASSERT_TRUE(ours);
    EXPECT_EQ(*ours, Bytes(theirs.begin(), theirs.end()));
    auto back = EncryptUtil::AESDecrypt(kKey, Bytes(theirs.begin(), theirs.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), plain);
}

TEST(EncryptUtilTest, AesRefusesBadKeyAndBadPadding) {
    EXPECT_FALSE(EncryptUtil::AESDecrypt("short", Bytes(16, 1)));
    EXPECT_FALSE(EncryptUtil::AESDecrypt(kKey, Bytes(15, 1)));  // not a whole block
    // Three bytes fill only part of a block, so the ciphertext is a single 16-byte block that also
    // carries the padding. Changing one byte of it garbles the whole block on decryption.
    auto c = EncryptUtil::AESEncrypt(kKey, Bytes{1, 2, 3});
    ASSERT_TRUE(c);
    (*c)[c->size() - 1] ^= 0x55;  // breaks the padding block
    EXPECT_FALSE(EncryptUtil::AESDecrypt(kKey, *c));
}
