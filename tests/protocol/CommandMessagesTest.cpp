/*
 * Checks how command requests become message bodies and are read back. A body starts with the
 * message id as four big-endian bytes, followed by the parameters in order, each in the width of
 * its type. Fixed examples pin the layout, and a walk over the configured message classes then
 * encodes and decodes each command. Setters and constructor log lines are covered as well.
 */
#include <gtest/gtest.h>

#include "HexBytes.h"
#include "protocol/MessagePairs.h"
#include "protocol/Messages.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace protocol;
using bbtest::HexText;

class CommandMessagesTest : public bbtest::LoopTest {};

TEST_F(CommandMessagesTest, BodiesFollowTheOneRule) {
    struct Case { std::shared_ptr<CommandRequest> m; const char* body; };
    // Worked values: 300 is 0x12C and goes out as 00 00 01 2C, while -100 is sent in two's
    // complement as FF FF FF 9C. 1000 is 0x3E8, but a one-byte parameter keeps only E8. Strings
    // carry neither length nor terminator. The show text is UTF-8, whereas the speaker file name
    // is ASCII with 3F, a question mark, for a character outside it.
    const Case cases[] = {
        {std::make_shared<Q0MoveRequest>(7, 2, 300), "00 00 00 07 02 00 00 01 2C"},
        {std::make_shared<Q3456WheelMoveRequest>(1, -100, 100), "00 00 00 01 FF FF FF 9C 00 00 00 64"},
        {std::make_shared<Q12RotateRequest>(1, 258, 5), "00 00 00 01 02 00 00 00 05"},
        {std::make_shared<Q3456ShowRequest>(2, ""), "00 00 00 02"},
        {std::make_shared<Q3456ShowRequest>(2, "你好"), "00 00 00 02 E4 BD A0 E5 A5 BD"},
        {std::make_shared<Q0SpeakerRequest>(3, "a\xC3\xA9.mp3"), "00 00 00 03 61 3F 2E 6D 70 33"},
        {std::make_shared<Q0StopMovementRequest>(0x0A0B0C0D), "0A 0B 0C 0D"},
        {std::make_shared<Q12BottomLedRequest>(4, 1, 2), "00 00 00 04 01 02"},
        {std::make_shared<Q3456RotateAndDelayRequest>(5, 1, 2, 3), "00 00 00 05 01 00 00 00 02 00 00 00 03"},
        {std::make_shared<Q3456MicrophoneRequest>(6, 1000), "00 00 00 06 00 00 03 E8"},
        {std::make_shared<Q0MicrophoneRequest>(6, 1000), "00 00 00 06 E8"},
        {std::make_shared<Q56AspirationStartRequest>(-1, 80), "FF FF FF FF 00 00 00 50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexText(c.m->GetDataBytes()), c.body) << MessageClass::OfObject(*c.m)->Name();
        EXPECT_EQ(c.m->GetDataBytes(), c.m->GetDataBytes()) << "built afresh, the same each time";
    }
}

TEST_F(CommandMessagesTest, SettersIncludingThoseThatDoNothing) {
    Q0MoveRequest move(1, 1, 10);
    // Has no effect on this class: the body below still has direction 1, while the speed changes
    // to 20, which is 0x14.
    move.SetDirection(3);
    move.SetSpeed(20);
    EXPECT_EQ(HexText(move.GetDataBytes()), "00 00 00 01 01 00 00 00 14");
    Q3456WheelMoveRequest wheel;
    // Also without effect on the body, which holds only the id and the two speeds.
    wheel.SetDirection(5);
    wheel.SetSpeed(-1, 2);
    EXPECT_EQ(HexText(wheel.GetDataBytes()), "00 00 00 00 FF FF FF FF 00 00 00 02");
    Q12RotateRequest rotate;
    // Unlike the two above, this setter does store its value.
    rotate.SetDirection(2);
    EXPECT_EQ(rotate.direction, 2);
    Q3456WheelLedRequest led(1, 3, 4);
    led.SetWheelColor(5);
    led.SetWheelWaveType(6);
    EXPECT_EQ(HexText(led.GetDataBytes()), "00 00 00 01 05 06");
}

TEST_F(CommandMessagesTest, ConsoleLines) {
    // The lines are written by the constructors, so the capture has to come first.
    bbtest::LogCapture cap;
    Q0SpeakerRequest a(1, "dog.mp3");
    Q12SpeakerRequest b(1, "cat.mp3");
    Q3456RotateRequest r(1, 1, 55);
    EXPECT_TRUE(cap.Contains("fileName:dog.mp3"));
    EXPECT_TRUE(cap.Contains("fileName:cat.mp3"));
    EXPECT_TRUE(cap.Contains("_speed:55"));
    Q0SpeakerRequest quiet;
    // A default-constructed request logs no file name, so the count stays at the two made above.
    EXPECT_EQ(cap.Count("fileName:"), 2);
}

// Every configured command class: a default body is the message id alone or the id and its
// zero parameters, and reads back.
TEST_F(CommandMessagesTest, EveryConfiguredCommandRoundTrips) {
    auto res = MessagePairs::Load();
    int commands = 0;
    for (const auto& e : res.entries) {
        auto m = std::dynamic_pointer_cast<CommandRequest>(e.type->Create());
        // The cast gives null for configured classes that are not commands, and those are skipped.
        if (!m) continue;
        ++commands;
        // Four different bytes, so a swapped byte order cannot pass unnoticed.
        m->messId = 0x11223344;
        Bytes body = m->GetDataBytes();
        ASSERT_GE(body.size(), 4u) << e.className;
        EXPECT_EQ(HexText(Bytes(body.begin(), body.begin() + 4)), "11 22 33 44");
        auto back = std::dynamic_pointer_cast<CommandRequest>(e.type->Create());
        EXPECT_TRUE(back->DecodeBody(body)) << e.className;
        EXPECT_EQ(back->messId, 0x11223344);
        EXPECT_EQ(back->GetDataBytes(), body) << e.className;
    }
    // Keeps the loop from passing on an empty or shortened list. The number has to change whenever
    // a command class is added to or removed from the configuration.
    EXPECT_EQ(commands, 56);
    Q0ObstaclesRequest noParams(9);
    EXPECT_EQ(noParams.GetDataBytes().size(), 4u);
    Q0MoveRequest m;
    // This request needs 4 + 1 + 4 = 9 bytes; given five, decoding fails.
    EXPECT_FALSE(m.DecodeBody(Bytes{0, 0, 0, 1, 2}));
}

}  // namespace
