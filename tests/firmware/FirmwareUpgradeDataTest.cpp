/*
 * Checks how a firmware package's version.txt is found, parsed and cached, and how its entries are
 * split by language. The class under test keeps its data and its text loader in static state, so
 * the fixture installs a loader that serves text from a map and records each path asked for, then
 * takes it out again. A test fills in the text for the current machine type, queries, and compares
 * values, entries and the record of reads. The last test drops the substitute loader and compares
 * the packaged files with their stated sizes and CRCs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/FirmwareUpgradeData.h"
#include "protocol/MessageConf.h"
#include "shell/CRCUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using firmware::FirmwareLanguageType;
using firmware::FirmwareUpgradeData;

namespace {

class FirmwareUpgradeDataTest : public bbtest::LoopTest {
protected:
    std::map<std::string, std::string> files;
    // One element per load attempt, so its size tells a cached answer from a fresh read. Attempts
    // for absent files count too, because the path is pushed before the lookup.
    std::vector<std::string> reads;
    void SetUp() override {
        LoopTest::SetUp();
        FirmwareUpgradeData::Clear();
        // The lambda holds this fixture's address, so TearDown has to replace the loader before
        // the fixture goes away. A path absent from the map yields empty text, which stands for a
        // missing file.
        FirmwareUpgradeData::SetTextLoader([this](const std::string& p) {
            reads.push_back(p);
            auto it = files.find(p);
            return it == files.end() ? std::string() : it->second;
        });
        // The directory name is the machine type as two upper-case hex digits: 8 gives
        // extenddatas/cerida/08, 107 gives extenddatas/cerida/6B.
        protocol::MessageConf::SetMachineType(8);
    }
    void TearDown() override {
        FirmwareUpgradeData::SetTextLoader(nullptr);
        FirmwareUpgradeData::Clear();
        LoopTest::TearDown();
    }
    // Keeps the list's order, so the comparisons check order as well as membership.
    static std::vector<std::string> Names(const std::vector<firmware::FirmwareUpgradeStruct>& list) {
        std::vector<std::string> v;
        for (auto& s : list) v.push_back(s.fileName);
        return v;
    }
};

// Three key lines, then three resource lines of the form path:crc|size. The last line has no line
// end and must still be read.
const char* kSixLines =
    "version:4.8.1.0\r\nbin_path:extenddatas/cerida/08/fw.bin\r\ncn_res_version:12\r\n"
    "extenddatas/cerida/08/cn/a.mp3:305419896|2048\r\nextenddatas/cerida/08/en/b.mp3:1|10\r\n"
    "extenddatas/cerida/08/common.bin:2|20";

}  // namespace

TEST_F(FirmwareUpgradeDataTest, TheSixLineVersionFile) {
    files["extenddatas/cerida/08/version.txt"] = kSixLines;
    EXPECT_EQ(FirmwareUpgradeData::GetValue("cn_res_version"), "12");
    EXPECT_EQ(FirmwareUpgradeData::GetValue("en_res_version"), "");
    EXPECT_EQ(FirmwareUpgradeData::GetValue("bin_path"), "extenddatas/cerida/08/fw.bin");
    // An entry under cn/ or en/ belongs to that language; common.bin lies directly in the package
    // directory and so appears in both lists, after the language's own file as in the text.
    EXPECT_EQ(Names(FirmwareUpgradeData::GetFirmwareUpgradeFiles(int(FirmwareLanguageType::Chinese))),
              (std::vector<std::string>{"a.mp3", "common.bin"}));
    EXPECT_EQ(Names(FirmwareUpgradeData::GetFirmwareUpgradeFiles(int(FirmwareLanguageType::English))),
              (std::vector<std::string>{"b.mp3", "common.bin"}));
    // Index 0 gives the Chinese list. The reference points into that list, so it is read before
    // anything clears or reloads the data.
    const auto& a = FirmwareUpgradeData::GetFirmwareUpgradeFiles(0).front();
    EXPECT_EQ(a.path, "extenddatas/cerida/08/cn/a.mp3");
    EXPECT_EQ(a.crc, 305419896u);
    EXPECT_EQ(a.fileSize, 2048u);
    EXPECT_EQ(a.firmwareLanguageType, FirmwareLanguageType::Chinese);
    EXPECT_EQ(FirmwareUpgradeData::Entries().size(), 3u);
    EXPECT_EQ(reads.size(), 1u) << "read once while the machine type stays";
}

TEST_F(FirmwareUpgradeDataTest, LineEnds) {
    // Without any CR LF in the text a lone CR ends a line. The empty pieces left by the two
    // trailing CRs are skipped, not rejected for having no colon.
    files["extenddatas/cerida/08/version.txt"] = "version:4.8.1.0\rcn_res_version:5\r\r";
    EXPECT_EQ(FirmwareUpgradeData::GetValue("cn_res_version"), "5");
    // The machine type stays the same, so without Clear the next query would be answered from the
    // text already loaded.
    FirmwareUpgradeData::Clear();
    // LF alone does not separate lines: the file reads as one line.
    files["extenddatas/cerida/08/version.txt"] = "version:4.8.1.0\ncn_res_version:5\n";
    EXPECT_EQ(FirmwareUpgradeData::GetValue("cn_res_version"), "");
    EXPECT_EQ(FirmwareUpgradeData::GetValue("version"), "4.8.1.0\ncn_res_version");
    FirmwareUpgradeData::Clear();
    // With CR LF anywhere, a lone CR is part of a line.
    files["extenddatas/cerida/08/version.txt"] = "a:1\rb:2\r\nc:3";
    // CR LF splits the text into "a:1\rb:2" and "c:3"; the second colon-separated piece of the
    // first line is "1\rb".
    EXPECT_EQ(FirmwareUpgradeData::GetValue("a"), "1\rb");
    EXPECT_EQ(FirmwareUpgradeData::GetValue("c"), "3");
}

TEST_F(FirmwareUpgradeDataTest, NumberThatDoesNotParseCountsAsZero) {
    bbtest::LogCapture cap;
    // The CRC field is not a number. The entry is kept with CRC 0 and its size still parsed; the
    // failure shows only in the log.
    files["extenddatas/cerida/08/version.txt"] = "version:4.8.1.0\r\nextenddatas/cerida/08/x.bin:abc|5\r\n";
    FirmwareUpgradeData::GetDatas();
    ASSERT_EQ(FirmwareUpgradeData::Entries().size(), 1u);
    EXPECT_EQ(FirmwareUpgradeData::Entries()[0].crc, 0u);
    EXPECT_EQ(FirmwareUpgradeData::Entries()[0].fileSize, 5u);
    EXPECT_EQ(FirmwareUpgradeData::Entries()[0].firmwareLanguageType, FirmwareLanguageType::Universal);
    EXPECT_TRUE(cap.Contains("try to parse abc to UInt32 fail."));
}

TEST_F(FirmwareUpgradeDataTest, MachineTypeSelectsAndReloadsThePackage) {
    files["extenddatas/cerida/6B/version.txt"] = "version:4.107.1.0\r\n";
    files["extenddatas/cerida/08/version.txt"] = "version:4.8.1.0\r\n";
    protocol::MessageConf::SetMachineType(107);
    EXPECT_EQ(FirmwareUpgradeData::GetValue("version"), "4.107.1.0");
    EXPECT_EQ(FirmwareUpgradeData::nPreMachineType, 107);
    // A version file without resource lines is valid and gives an empty list.
    auto& cnBefore = FirmwareUpgradeData::GetFirmwareUpgradeFiles(0);
    EXPECT_TRUE(cnBefore.empty());
    // No Clear here: the changed machine type alone has to make the next query load the other
    // package.
    protocol::MessageConf::SetMachineType(8);
    EXPECT_EQ(FirmwareUpgradeData::GetValue("version"), "4.8.1.0");
    // The two queries under type 107 share one read, and the switch to type 8 adds one more.
    EXPECT_EQ(reads, (std::vector<std::string>{"extenddatas/cerida/6B/version.txt", "extenddatas/cerida/08/version.txt"}));
    EXPECT_EQ(FirmwareUpgradeData::PackageDirectory(113), "extenddatas/cerida/71");
    EXPECT_EQ(FirmwareUpgradeData::PackageDirectory(114), "extenddatas/cerida/72");
}

TEST_F(FirmwareUpgradeDataTest, MissingOrBrokenVersionFile) {
    // Each query reports the missing file in its own way: a null result, an exception, an empty
    // list. The failure is not cached, so a file that turns up later would be found.
    EXPECT_EQ(FirmwareUpgradeData::GetDatas(), nullptr);
    EXPECT_THROW(FirmwareUpgradeData::GetValue("version"), std::runtime_error);
    EXPECT_TRUE(FirmwareUpgradeData::GetFirmwareUpgradeFiles(0).empty());
    EXPECT_EQ(reads.size(), 3u) << "tried again each time";
    // One text has a line without a colon, the other a repeated key; either makes the whole file
    // invalid.
    for (const char* bad : {"version:1\r\nno colon here\r\n", "version:1\r\nversion:2\r\n"}) {
        FirmwareUpgradeData::Clear();
        files["extenddatas/cerida/08/version.txt"] = bad;
        EXPECT_THROW(FirmwareUpgradeData::GetDatas(), std::runtime_error) << bad;
        // "version:1" comes before the bad line in both texts, so this would return a value if the
        // part parsed so far were kept.
        EXPECT_THROW(FirmwareUpgradeData::GetValue("version"), std::runtime_error) << "nothing half loaded";
    }
}

// The sample packages carry what their version files say, byte for byte.
TEST_F(FirmwareUpgradeDataTest, SamplePackagesMatchTheirVersionFiles) {
    FirmwareUpgradeData::SetTextLoader(nullptr);  // the packaged files themselves
    for (int mt : {8, 107}) {
        FirmwareUpgradeData::Clear();
        protocol::MessageConf::SetMachineType(mt);
        std::string version = FirmwareUpgradeData::GetValue("version");
        // For 107 the prefix is 2 + 3 = 5 characters long and must read "4.107".
        EXPECT_EQ(version.substr(0, 2 + std::to_string(mt).size()), "4." + std::to_string(mt)) << mt;
        auto root = std::filesystem::path(bbtest::SourceDir()) / "resources";
        auto fw = bbtest::ReadBytes(root / FirmwareUpgradeData::GetValue("bin_path"));
        // The image names its own version near its start; it must hold at least 200 bytes for this
        // range to be valid.
        std::string head(fw.begin(), fw.begin() + 200);
        EXPECT_NE(head.find("version:" + version + "\n"), std::string::npos) << mt;
        ASSERT_EQ(FirmwareUpgradeData::Entries().size(), 5u) << mt;
        for (const auto& e : FirmwareUpgradeData::Entries()) {
            auto bytes = bbtest::ReadBytes(root / e.path);
            EXPECT_EQ(bytes.size(), e.fileSize) << e.path;
            EXPECT_EQ(shell::CRCUtil::GetCRCValue(bytes), e.crc) << e.path;
        }
        // Five entries but three per language: a shared file is counted in both lists.
        EXPECT_EQ(FirmwareUpgradeData::GetFirmwareUpgradeFiles(0).size(), 3u);
        EXPECT_EQ(FirmwareUpgradeData::GetFirmwareUpgradeFiles(1).size(), 3u);
    }
}
