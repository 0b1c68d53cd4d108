/*
 * Pins down the bytes MessageItem produces around a message body. A frame is AA 55, a two-byte
 * length, machine type, both codes, three zero bytes, a sequence number, the body and a checksum.
 * The sequence number comes from static counters keyed by the pair MessageConf holds for the
 * class, so results depend on whether that registry exists and on what was framed before.
 */
#include <gtest/gtest.h>

#include "platform/engine/scene/GameObject.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageItem.h"
#include "protocol/Messages.h"
#include "support/TestEnv.h"
#include "HexBytes.h"

namespace {
using namespace protocol;
using bbtest::Hex;
using bbtest::HexText;

class MessageItemTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The counters are static; without the reset, the numbers expected here would depend on
        // the order of the tests.
        MessageItem::ResetIndexes();
    }
    MessageConf* AddConf() { return engine::GameObject::Create("conf")->AddComponent<MessageConf>(); }
};

// Carries a body of any size and is in no registry, so its sequence numbers come from the counter
// of pair 0, 0.
class BodyOf : public MessageBase {
public:
    explicit BodyOf(Bytes b) : _b(std::move(b)) {}
    void Parse2Bytes() override { dataBytes = _b; }

private:
    Bytes _b;
};
class OtherUnregistered : public MessageBase {};

TEST_F(MessageItemTest, VersionRequestFrameIsByteExact) {
    AddConf();
    MessageConf::SetMachineType(16);
    MessageItem item(std::make_shared<GetSTM32VersionRequest>(), 17, 6);
    // The checksum is the low byte of the sum of all bytes before it: AA + 55 = FF, and with 08,
    // 10, 11, 06 and 01 the sum is 12F, so 2F.
    EXPECT_EQ(HexText(item.messageItemBytes), "AA 55 00 08 10 11 06 00 00 00 01 2F");
    EXPECT_EQ(item.machineType, 16);
    EXPECT_EQ(MessageItem::GetVerifyByte(Hex("AA 55 00 08 10 11 06 00 00 00 01")), 0x2F);
    EXPECT_EQ(MessageItem::GetVerifyByte({}), 0);
}

TEST_F(MessageItemTest, NullMessageLeavesItemEmpty) {
    MessageItem item(nullptr, 1, 2);
    EXPECT_TRUE(item.messageItemBytes.empty());
    EXPECT_EQ(item.message, nullptr);
}

TEST_F(MessageItemTest, LengthFieldAndSizeFollowTheBody) {
    struct Case { size_t body; const char* lengthField; size_t frame; };
    // The length is body + 8 and the whole frame body + 12. For 300 that is 308, or 01 34, and 312
    // bytes. 65527 is the largest body, as its length is exactly FF FF.
    for (Case c : {Case{0, "00 08", 12}, Case{1, "00 09", 13}, Case{300, "01 34", 312}, Case{65527, "FF FF", 65539}}) {
        Bytes body(c.body, 0x5A);
        MessageItem item(std::make_shared<BodyOf>(body), 3, 4);
        ASSERT_EQ(item.messageItemBytes.size(), c.frame) << c.body;
        EXPECT_EQ(HexText(Bytes(item.messageItemBytes.begin() + 2, item.messageItemBytes.begin() + 4)), c.lengthField);
        Bytes withoutSum(item.messageItemBytes.begin(), item.messageItemBytes.end() - 1);
        EXPECT_EQ(item.messageItemBytes.back(), MessageItem::GetVerifyByte(withoutSum));
        EXPECT_TRUE(std::equal(body.begin(), body.end(), item.messageItemBytes.begin() + 11));
    }
}

TEST_F(MessageItemTest, BodyTooLongForTheLengthFieldIsNotFramed) {
    // 65528 + 8 = 65536 does not fit into 16 bits, so the item stays empty.
    MessageItem item(std::make_shared<BodyOf>(Bytes(65528, 1)), 3, 4);
    EXPECT_TRUE(item.messageItemBytes.empty());
    EXPECT_EQ(MessageItem::LastIndex({0, 0}), 0) << "no sequence number used";
}

TEST_F(MessageItemTest, SequenceRunsOneTo254PerRegisteredPair) {
    AddConf();
    std::vector<int> seen;
    // 256 items pass the wrap: number 254 is followed by 1, so 0 and 255 are not used.
    for (int i = 0; i < 256; ++i) {
        MessageItem item(std::make_shared<GetSTM32VersionRequest>(), 17, 6);
        seen.push_back(item.messageItemBytes[10]);
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[253], 254);
    EXPECT_EQ(seen[254], 1);
    EXPECT_EQ(seen[255], 2);
    // Another pair has its own counter.
    MessageItem other(std::make_shared<FormatFlashRequest>(), 17, 23);
    EXPECT_EQ(other.messageItemBytes[10], 1);
}

TEST_F(MessageItemTest, CounterKeyIsTheRegisteredPairNotTheCodesPassed) {
    AddConf();
    // The codes passed go on the wire, but the number is taken from the counter of 17, 6, so the
    // next item gets 2.
    MessageItem a(std::make_shared<GetSTM32VersionRequest>(), 99, 98);
    MessageItem b(std::make_shared<GetSTM32VersionRequest>(), 17, 6);
    EXPECT_EQ(a.messageItemBytes[5], 99);
    EXPECT_EQ(b.messageItemBytes[10], 2);
    EXPECT_EQ(MessageItem::LastIndex({17, 6}), 2);
    EXPECT_EQ(MessageItem::LastIndex({99, 98}), 0);
}

TEST_F(MessageItemTest, UnregisteredClassesShareOneCounter) {
    AddConf();
    MessageItem a(std::make_shared<BodyOf>(Bytes{}), 5, 5);
    MessageItem b(std::make_shared<OtherUnregistered>(), 6, 6);
    EXPECT_EQ(a.messageItemBytes[10], 1);
    EXPECT_EQ(b.messageItemBytes[10], 2);
}

TEST_F(MessageItemTest, BeforeTheRegistryExistsEveryClassUsesKeyZero) {
    // With no MessageConf added no class has a pair, so two different classes share the counter of
    // 0, 0.
    MessageItem a(std::make_shared<GetSTM32VersionRequest>(), 17, 6);
    MessageItem b(std::make_shared<FormatFlashRequest>(), 17, 23);
    EXPECT_EQ(b.messageItemBytes[10], 2);
    EXPECT_EQ(MessageItem::LastIndex({0, 0}), 2);
}

TEST_F(MessageItemTest, MachineTypeComesFromTheSettingAtConstruction) {
    MessageConf::SetMachineType(0x1B);
    auto m = std::make_shared<GetSTM32VersionRequest>();
    MessageConf::SetMachineType(300);  // low 8 bits go on the wire
    auto n = std::make_shared<GetSTM32VersionRequest>();
    // The message took its machine type when it was created, so the later change to 300 does not
    // reach it; for the other one, 300 is cut to 44.
    EXPECT_EQ(MessageItem(m, 17, 6).messageItemBytes[4], 0x1B);
    EXPECT_EQ(MessageItem(n, 17, 6).messageItemBytes[4], 300 & 0xFF);
}

}  // namespace
