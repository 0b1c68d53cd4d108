/*
 * Pins the byte layout of connection, heartbeat, flash, file query and run control messages.
 * Requests are compared with written-out bodies, and replies are parsed from hex text. Replies
 * that are too short are a recurring case: the fields that cannot be filled keep their defaults.
 * Byte order and the meaning of flag bytes differ between messages, so each layout is checked on
 * its own. One heartbeat class shares a counter across its objects, which makes its bodies depend
 * on earlier calls.
 */
#include <gtest/gtest.h>

#include "HexBytes.h"
#include "protocol/DottedVersion.h"
#include "protocol/Messages.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace protocol;
using bbtest::Hex;
using bbtest::HexText;

class ConnectionMessagesTest : public bbtest::LoopTest {};

TEST_F(ConnectionMessagesTest, DottedVersionParsesPartsAndLogsBadOnes) {
    bbtest::LogCapture cap;
    struct Case { const char* text; const char* bytes; };
    // A part that is not a number or exceeds 255 becomes 0 and is logged, and the parts after it
    // keep their places. An empty text gives no bytes at all rather than four zeros.
    for (Case c : {Case{"1.2.3.4", "01 02 03 04"}, Case{"0.0.0.0", "00 00 00 00"}, Case{"255.10.0.7", "FF 0A 00 07"},
                   Case{"1.x.3.4", "01 00 03 04"}, Case{"1.256.3.4", "01 00 03 04"}, Case{"", ""}}) {
        EXPECT_EQ(HexText(DottedVersion::ToBytes(c.text)), c.bytes) << c.text;
    }
    EXPECT_TRUE(cap.Contains("try to parse x to Byte fail."));
    EXPECT_TRUE(cap.Contains("try to parse 256 to Byte fail."));
    // Missing parts are filled with zeros and surplus parts dropped, so the result has the four
    // bytes that a fixed layout needs.
    EXPECT_EQ(HexText(DottedVersion::ToFourBytes("1.2")), "01 02 00 00");
    EXPECT_EQ(HexText(DottedVersion::ToFourBytes("1.2.3.4.5")), "01 02 03 04");
}

TEST_F(ConnectionMessagesTest, ConnectRequestWithEmptyVersionSendsZerosAndStoresIt) {
    ConnectRequest m;
    m.appType = 1;
    // One byte of application type, four of version, then five bytes that stay the same in these
    // requests.
    EXPECT_EQ(HexText(m.GetDataBytes()), "01 00 00 00 00 00 00 00 00 02");
    // Building the body changes the object: an empty version is replaced by the text of the zeros
    // that were sent.
    EXPECT_EQ(m.appVersion, "0.0.0.0");
    m.appVersion = "2.2.5.2";
    EXPECT_EQ(HexText(m.GetDataBytes()), "01 02 02 05 02 00 00 00 00 02");
    ConnectRequest back;
    ASSERT_TRUE(back.DecodeBody(m.GetDataBytes()));
    EXPECT_EQ(back.appVersion, "2.2.5.2");
    HeartbeatRequest h;
    h.appVersion = "1.0.0.3";
    EXPECT_EQ(HexText(h.GetDataBytes()), "00 01 00 00 03 00 00 00 00 02");
}

TEST_F(ConnectionMessagesTest, CeridaHeartbeatIndexRunsOverTheProcessAndWraps) {
    // The counter is static, so tests that ran earlier in the process may have moved it. Without
    // this reset the expected indexes would depend on test order.
    CeridaHeartbeatRequest::heartbeatIndex = 0;
    CeridaHeartbeatRequest m;
    m.appVersion = "1.2.3.4";
    m.ipEndPosition = 126;
    std::vector<uint8_t> indexes;
    for (int i = 0; i < 257; ++i) {
        Bytes b = m.GetDataBytes();
        // Ends the test before b[11] is read from a body that is too short.
        ASSERT_EQ(b.size(), 13u);
        indexes.push_back(b[11]);
    }
    // The counter is raised before it is written, so call 1 sends 01, call 255 sends FF, call 256
    // wraps to 00 and call 257 sends 01 again.
    EXPECT_EQ(indexes[0], 0x01);
    EXPECT_EQ(indexes[254], 0xFF);
    EXPECT_EQ(indexes[255], 0x00);
    EXPECT_EQ(indexes[256], 0x01);
    // This is call 258, hence the 02 near the end. Each GetDataBytes call uses up an index, so
    // even looking at the body moves the counter. The 7E before it is ipEndPosition 126.
    EXPECT_EQ(HexText(m.GetDataBytes()), "00 01 02 03 04 00 00 00 00 02 7E 02 01");
    CeridaHeartbeatRequest other;  // a new object continues the same counter
    EXPECT_EQ(other.GetDataBytes()[11], 0x03);
}

TEST_F(ConnectionMessagesTest, WifiRequestLayout) {
    struct Case { const char* ssid; const char* pwd; const char* body; };
    // The layout is ssid, a comma (2C), password, then FF FE and six fixed bytes. The comma and
    // the tail are present even when both texts are empty, which lets decoding find where each one
    // ends.
    for (Case c : {Case{"ab", "xy", "61 62 2C 78 79 FF FE 01 00 00 00 00 02"},
                   Case{"ab", "", "61 62 2C FF FE 01 00 00 00 00 02"},
                   Case{"", "", "2C FF FE 01 00 00 00 00 02"}}) {
        WIFIRequest m;
        m.ssid = c.ssid;
        m.pwd = c.pwd;
        Bytes body = m.GetDataBytes();
        EXPECT_EQ(HexText(body), c.body);
        WIFIRequest back;
        ASSERT_TRUE(back.DecodeBody(body));
        EXPECT_EQ(back.ssid, c.ssid);
        EXPECT_EQ(back.pwd, c.pwd);
    }
}

TEST_F(ConnectionMessagesTest, HotspotAndCeridaWifiRequestBodies) {
    HotspotRequest empty;
    // With neither name nor password set the body is empty, not two zero lengths.
    EXPECT_TRUE(empty.GetDataBytes().empty());
    HotspotRequest h;
    h.ssid = "ab";
    h.pwd = "c";
    // Each text follows its length, a four-byte little-endian number: 02 00 00 00 stands before
    // the two bytes of "ab".
    EXPECT_EQ(HexText(h.GetDataBytes()), "02 00 00 00 61 62 01 00 00 00 63");
    CeridaWIFIRequest c;
    EXPECT_TRUE(c.GetDataBytes().empty());
    c.SetIp("127.0.0.20");
    EXPECT_EQ(HexText(c.GetDataBytes()), "7F 00 00 14");
}

TEST_F(ConnectionMessagesTest, AddressRepliesNeedFiveBytes) {
    HotspotResponse shortReply;
    // Four bytes would hold the address, but without the fifth the whole reply is left unparsed.
    shortReply.SetDataBytes(Hex("C0 A8 2B 7E"));
    EXPECT_TRUE(shortReply.ips.empty());
    EXPECT_FALSE(shortReply.connectable);
    struct Case { const char* body; bool connectable; };
    // Only 01 counts as connectable; 02 does not. Bytes after the fifth are ignored.
    for (Case c : {Case{"C0 A8 2B 7E 01", true}, Case{"C0 A8 2B 7E 00", false}, Case{"C0 A8 2B 7E 02 09", false}}) {
        WIFIResponse r;
        r.SetDataBytes(Hex(c.body));
        EXPECT_EQ(HexText(r.ips), "C0 A8 2B 7E");
        EXPECT_EQ(r.connectable, c.connectable) << c.body;
    }
}

TEST_F(ConnectionMessagesTest, HeartbeatResponseFields) {
    HeartbeatResponse r;
    r.SetDataBytes(Hex("01 01 02 0A 0B 0C 0D 01"));
    EXPECT_TRUE(r.running);
    // The version is two big-endian bytes: 01 02 is 1 * 256 + 2 = 258.
    EXPECT_EQ(r.robotVersion, 258);
    EXPECT_EQ(HexText(r.STM32Version), "0A 0B 0C 0D");
    EXPECT_TRUE(r.protect);
    HeartbeatResponse shortOne;
    // One byte less than the eight needed, so not even the leading fields are taken.
    shortOne.SetDataBytes(Hex("01 01 02 0A 0B 0C 0D"));
    EXPECT_FALSE(shortOne.running);
    EXPECT_TRUE(shortOne.STM32Version.empty());
    HeartbeatResponse back;
    back.SetDataBytes(r.EncodeBody());
    EXPECT_EQ(back.robotVersion, 258);
    EXPECT_TRUE(back.protect);
}

TEST_F(ConnectionMessagesTest, CeridaWifiResponseConnectableWhenByteIsZero) {
    bbtest::LogCapture cap;
    CeridaWIFIResponse src;
    src.mainMachineType = 0x10;
    src.expandMachineType = 2;
    src.versionNum = 0x0102;
    src.tcpConnectable = true;
    src.uniqueID = "ID1234567890";
    src.ips = Hex("7F 00 00 01");
    src.name = "robot";
    Bytes body = src.EncodeBody();
    ASSERT_EQ(body.size(), 47u);
    // The flag is inverted on the wire: 0 means connectable. It follows two type bytes and a
    // two-byte version, hence index 4.
    EXPECT_EQ(body[4], 0x00);
    CeridaWIFIResponse r;
    r.SetDataBytes(body);
    EXPECT_TRUE(r.tcpConnectable);
    EXPECT_EQ(r.versionNum, 258);
    EXPECT_EQ(r.uniqueID, "ID1234567890");
    EXPECT_EQ(HexText(r.ips), "7F 00 00 01");
    // The name field has a fixed width, so the five letters come back with 14 padding bytes and
    // must not be compared whole with "robot".
    EXPECT_EQ(r.name.size(), 19u) << "taken whole, padding included";
    EXPECT_EQ(r.name.substr(0, 5), "robot");
    EXPECT_TRUE(cap.Contains("47"));

    body[4] = 0x01;
    CeridaWIFIResponse refused;
    refused.SetDataBytes(body);
    EXPECT_FALSE(refused.tcpConnectable);
    CeridaWIFIResponse truncated;
    // At 46 bytes the reply is one short, and the fields stay at their defaults.
    truncated.SetDataBytes(Bytes(body.begin(), body.end() - 1));
    EXPECT_TRUE(truncated.ips.empty());
    EXPECT_EQ(truncated.mainMachineType, 0);
}

TEST_F(ConnectionMessagesTest, CeridaHeartbeatResponseAudioVersionsUse64) {
    CeridaHeartbeatResponse r;
    r.SetDataBytes(Hex("01 02 03 04 01 01 01 02 01 02 03"));
    EXPECT_EQ(HexText(r.STM32Version), "01 02 03 04");
    EXPECT_EQ(r.languageType, 1);
    EXPECT_TRUE(r.protect);
    // Audio versions are two bytes in base 64, not 256: 01 02 is 1 * 64 + 2 = 66, and 02 03 is 2 *
    // 64 + 3 = 131.
    EXPECT_EQ(r.audioCNVersion, 66);
    EXPECT_TRUE(r.charge);
    EXPECT_EQ(r.audioENVersion, 131);
    CeridaHeartbeatResponse back;
    back.SetDataBytes(r.EncodeBody());
    EXPECT_EQ(back.audioCNVersion, 66);
    EXPECT_EQ(back.audioENVersion, 131);
    CeridaHeartbeatResponse shortOne;
    // Ten bytes instead of eleven, so nothing is parsed.
    shortOne.SetDataBytes(Hex("01 02 03 04 01 01 01 02 01 02"));
    EXPECT_TRUE(shortOne.STM32Version.empty());
}

TEST_F(ConnectionMessagesTest, FlashRepliesAndSetFSVersion) {
    SetFSVersion fs;
    fs.version = 258;
    fs.languageType = 1;
    EXPECT_EQ(HexText(fs.GetDataBytes()), "01 02 01");
    FormatFlashResponse f;
    // The first byte is paramNum, and the other four are a big-endian size: 00 01 00 00 is 65536.
    f.SetDataBytes(Hex("03 00 01 00 00"));
    EXPECT_EQ(f.paramNum, 3);
    EXPECT_EQ(f.size, 65536);
    QueryFlashSizeResponse q;
    // With one size byte missing, size stays 0 instead of being built from the three that are
    // there.
    q.SetDataBytes(Hex("03 00 01 00"));
    EXPECT_EQ(q.size, 0);
    GetSTM32VersionResponse v;
    // An empty reply is accepted and leaves the version empty; from a longer one only the first
    // four bytes are kept.
    v.SetDataBytes({});
    EXPECT_TRUE(v.STM32Version.empty());
    v.SetDataBytes(Hex("01 02 03 04 05"));
    EXPECT_EQ(HexText(v.STM32Version), "01 02 03 04");
}

TEST_F(ConnectionMessagesTest, QueryFilesExistResponseFillsExistsOnlyWhenLongEnough) {
    QueryFilesExistResponse r;
    r.SetDataBytes(Hex("02 00 05"));
    EXPECT_EQ(r.fileNum, 2);
    ASSERT_TRUE(r.exists.has_value());
    // A flag byte of 0 means the file exists and 05 means it does not.
    EXPECT_EQ(*r.exists, (std::vector<bool>{true, false}));
    QueryFilesExistResponse s;
    s.SetDataBytes(Hex("03 00"));
    EXPECT_EQ(s.fileNum, 3);
    // Three files are announced but only one flag follows. The count is kept while the list stays
    // unset, which is different from the empty list that a count of 0 gives below.
    EXPECT_FALSE(s.exists.has_value());
    QueryFilesExistResponse none;
    none.SetDataBytes(Hex("00"));
    ASSERT_TRUE(none.exists.has_value());
    EXPECT_TRUE(none.exists->empty());
}

TEST_F(ConnectionMessagesTest, QueryFilesExistRequestBody) {
    QueryFilesExistRequest q;
    EXPECT_TRUE(q.AddQueryFile("a.mp3", 0x0102, 0xCBF43926u));
    EXPECT_TRUE(q.AddQueryFile("b", 7, 1));
    // A count byte comes first, then for each file a one-byte name length, the name, and two
    // four-byte big-endian numbers, the second being the checksum.
    EXPECT_EQ(HexText(q.GetDataBytes()),
              "02 05 61 2E 6D 70 33 00 00 01 02 CB F4 39 26 01 62 00 00 00 07 00 00 00 01");
    QueryFilesExistRequest back;
    ASSERT_TRUE(back.DecodeBody(q.GetDataBytes()));
    EXPECT_EQ(back.files, q.files);
    EXPECT_EQ(back.crcs, q.crcs);
    // The length byte cannot express 256, so the name is refused and the lists stay as they were.
    EXPECT_FALSE(q.AddQueryFile(std::string(256, 'n'), 1, 1));
    EXPECT_EQ(q.files.size(), 2u);
}

TEST_F(ConnectionMessagesTest, RunControlBodies) {
    StopExecution s;
    s.setMessID(0x01020304);
    EXPECT_EQ(HexText(s.GetDataBytes()), "01 02 03 04");
    bbtest::LogCapture cap;
    ScratchReceive r;
    r.SetDataBytes(Hex("00 00 00 07 FF FF FF FE"));
    EXPECT_EQ(r.messID, 7);
    // FF FF FF FE is read as a signed number, giving -2.
    EXPECT_EQ(r.value, -2);
    EXPECT_TRUE(cap.Contains("[HOLM][ScratchReceive::BytesParse][messID:7, value:-2]"));
    ScratchReceive shortOne;
    // Seven of eight bytes: messID is left at 0 too, although its own four bytes are complete.
    shortOne.SetDataBytes(Hex("00 00 00 07 FF FF FF"));
    EXPECT_EQ(shortOne.messID, 0);
    EXPECT_EQ(shortOne.value, 0);
    NoneRequest n;
    n.SetNonebyte(9);
    EXPECT_EQ(HexText(n.GetDataBytes()), "09");
    NoneResponse nr;
    nr.SetDataBytes(Hex("05 00 00 01 00"));
    EXPECT_EQ(nr.state, 5);
    EXPECT_EQ(nr.length, 256);
    EXPECT_EQ(HexText(nr.GetDataBytes()), "01 00 00 01 00");
}

TEST_F(ConnectionMessagesTest, RequestBodiesAreRebuiltTheSameEachTime) {
    WIFIRequest w;
    w.ssid = "net";
    w.pwd = "pw";
    // Building a body must not append to what an earlier call built, since the same object may be
    // encoded more than once.
    EXPECT_EQ(w.GetDataBytes(), w.GetDataBytes());
    QueryFilesExistRequest q;
    q.AddQueryFile("x", 1, 2);
    EXPECT_EQ(q.GetDataBytes(), q.GetDataBytes());
}

}  // namespace
