/*
 * Checks how message classes are bound to pairs of codes, and which settings are kept beside them.
 * Adding a MessageConf component fills its ordered list: the pairs written in code, then the
 * entries MessagePairs parses from a JSON file. Lookups work from codes to class and from class to
 * codes, and the earliest entry wins in both directions, so registration order matters. A test
 * that wants its own JSON must install the reader or write the file before it adds the component.
 * The reader and the setting caches are static and outlive a test, so they are put back by hand.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "protocol/MessageConf.h"
#include "protocol/MessagePairs.h"
#include "protocol/Messages.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace protocol;

class MessageConfTest : public bbtest::LoopTest {
protected:
    // A reader left installed would feed its JSON to the MessageConf of the next test, because it
    // belongs to no object.
    void TearDown() override {
        MessagePairs::SetReader({});
        LoopTest::TearDown();
    }
    MessageConf* AddConf() { return engine::GameObject::Create("conf")->AddComponent<MessageConf>(); }
};

TEST_F(MessageConfTest, InitMessagesAddsTheTenPairsInOrder) {
    // An empty optional stands for a file that is not there, so nothing but the pairs written in
    // code gets registered.
    MessagePairs::SetReader([](const std::string&) { return std::optional<std::string>(); });
    auto* conf = AddConf();
    // An assertion that ends the test, because the loop below indexes entries 0 to 9 without a
    // further check.
    ASSERT_GE(conf->messages.size(), 10u);
    const std::vector<std::pair<std::string, std::pair<int, int>>> expected = {
        {"GetSTM32VersionRequest", {17, 6}},  {"FormatFlashRequest", {17, 23}},
        {"SetFSVersion", {0, 84}},            {"QueryFilesExistRequest", {1, 9}},
        {"QueryFlashSizeRequest", {17, 24}},  {"CeridaHeartbeatResponse", {160, 6}},
        {"GetSTM32VersionResponse", {240, 6}}, {"FormatFlashResponse", {240, 13}},
        {"QueryFilesExistResponse", {160, 9}}, {"QueryFlashSizeResponse", {240, 14}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(conf->messages[i].second->Name(), expected[i].first);
        EXPECT_EQ(conf->messages[i].first.first, expected[i].second.first);
        EXPECT_EQ(conf->messages[i].first.second, expected[i].second.second);
    }
    conf->InitMessages();  // runs once
    EXPECT_EQ(conf->GetMessageTypeByType(MessageClass::Of<SetFSVersion>()), (CodePair{0, 84}));
}

TEST_F(MessageConfTest, LookupsReturnTheFirstEntryAndDefaults) {
    auto* conf = AddConf();
    EXPECT_EQ(conf->GetTypeByMessageType(160, 4), MessageClass::Of<HeartbeatResponse>());
    EXPECT_EQ(conf->GetTypeByMessageType(160, 200), nullptr);
    // A second class under a taken pair does not replace the first: 160, 4 still resolves to
    // HeartbeatResponse.
    conf->AddMessage(160, 4, MessageClass::Of<NoneResponse>());
    EXPECT_EQ(conf->GetTypeByMessageType(160, 4), MessageClass::Of<HeartbeatResponse>());
    // The same rule in the other direction: HeartbeatResponse now sits under 160, 4 and 7, 7, and
    // the earlier pair is returned.
    conf->AddMessage(7, 7, MessageClass::Of<HeartbeatResponse>());
    EXPECT_EQ(conf->GetMessageTypeByType(MessageClass::Of<HeartbeatResponse>()), (CodePair{160, 4}));
    // A class never registered gives the pair 0, 0 instead of an error, while unknown codes give a
    // null type.
    class Unknown : public MessageBase {};
    EXPECT_EQ(conf->GetMessageTypeByType(MessageClass::Of<Unknown>()), (CodePair{0, 0}));
    // A pair with no count of its own is sent once.
    EXPECT_EQ(conf->GetSendTimesByMessageType(17, 6), 1);
    conf->SetSendTimes(17, 6, 3);
    EXPECT_EQ(conf->GetSendTimesByMessageType(17, 6), 3);
}

TEST_F(MessageConfTest, CachedSettingsReadTheStoreWhileNotPositive) {
    EXPECT_EQ(MessageConf::LessonInRobotType(), -1);
    engine::PlayerPrefs::SetInt("LessonInRobotType", 4);
    EXPECT_EQ(MessageConf::LessonInRobotType(), 4) << "read again while the cache was -1";
    engine::PlayerPrefs::SetInt("LessonInRobotType", 9);
    EXPECT_EQ(MessageConf::LessonInRobotType(), 4) << "a positive cache is kept";
    // The setter writes through to the store, and -1 is not positive, so a later read goes back to
    // the store.
    MessageConf::SetLessonInRobotType(-1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LessonInRobotType"), -1);

    // Zero counts as not positive too: the 2 written straight to the store on the next line is
    // picked up.
    MessageConf::SetLessonIndex(0);
    engine::PlayerPrefs::SetInt("LessonsIndex", 2);
    EXPECT_EQ(MessageConf::LessonIndex(), 2);
    MessageConf::SetLastMachineIndex(5);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("lastMachineIndex"), 5);
    EXPECT_EQ(MessageConf::lastMachineIndex(), 5);
    // Positive values left in the static caches would hide the store from later tests.
    MessageConf::SetLessonIndex(0);
    MessageConf::SetLastMachineIndex(0);
}

// No cache here, unlike the lesson settings: 16 written behind the setter's back is seen at once,
// also by a request built afterwards.
TEST_F(MessageConfTest, MachineTypeIsReadFromTheStoreEveryTime) {
    EXPECT_EQ(MessageConf::machineType(), 0);
    MessageConf::SetMachineType(12);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("selectMachineType"), 12);
    engine::PlayerPrefs::SetInt("selectMachineType", 16);
    EXPECT_EQ(MessageConf::machineType(), 16);
    EXPECT_EQ(GetSTM32VersionRequest().machineType, 16);
}

// The shipped file: every command class and the four run-control classes, no error, no pair
// that the code enumerations use.
TEST_F(MessageConfTest, PackagedPairsFileRegistersEveryCommandClass) {
    // No reader is installed in this test, so the real file is parsed.
    auto res = MessagePairs::Load();
    EXPECT_TRUE(res.errors.empty()) << (res.errors.empty() ? "" : res.errors[0]);
    std::set<std::string> names;
    for (auto& e : res.entries) names.insert(e.className);
    for (const char* n : {"StopExecution", "ScratchReceive", "NoneRequest", "NoneResponse", "Q0MoveRequest",
                          "Q12SpeakerRequest", "Q3456WheelMoveRequest", "Q56AspirationStopRequest"})
        EXPECT_TRUE(names.count(n)) << n;
    size_t commandClasses = 0;
    for (MessageType t : MessageClass::All())
        if (t->Name().size() > 1 && t->Name()[0] == 'Q' && std::isdigit(static_cast<unsigned char>(t->Name()[1]))) {
            ++commandClasses;
            EXPECT_TRUE(names.count(t->Name())) << t->Name();
        }
    // The total of 56 is fixed on purpose: adding or removing a command class has to be matched
    // here.
    EXPECT_EQ(commandClasses, 11u + 14u + 29u + 2u);

    // An overlap would cost the configured entry its registration, since a pair taken by the code
    // is refused.
    std::set<CodePair> codePairs;
    for (auto& [p, t] : MessagePairs::InitPairs()) codePairs.insert(p);
    for (auto& [p, t] : MessagePairs::ConnectionPairs()) codePairs.insert(p);
    for (auto& e : res.entries) EXPECT_FALSE(codePairs.count(e.pair)) << e.className;

    auto* conf = AddConf();
    // 20 pairs come from the code, so this holds only if no entry of the file was refused.
    EXPECT_EQ(conf->messages.size(), 20u + res.entries.size());
    CodePair stop = conf->GetMessageTypeByType(MessageClass::Of<StopExecution>());
    EXPECT_EQ(conf->GetSendTimesByMessageType(stop), 3);
}

TEST_F(MessageConfTest, BadEntriesAreSkippedWithAnErrorEach) {
    struct Case { const char* json; size_t entries; size_t errors; };
    // Codes must be whole numbers from 0 to 255, which is why 256, -1 and the string "36" fail. A
    // bad sendTimes drops its whole entry. Errors are counted per entry: an entry without a class
    // and a bare 5 give two. When two entries share a pair, the first is kept and the second is
    // the error.
    const Case cases[] = {
        {"not json", 0, 1},
        {"[]", 0, 1},
        {R"({"messages": 3})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": 36, "second": 1}]})", 1, 0},
        {R"({"messages": [{"class": "NoSuchRequest", "first": 36, "second": 1}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": 256, "second": 1}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": -1, "second": 1}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": "36", "second": 1}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "second": 1}]})", 0, 1},
        {R"({"messages": [{"first": 36, "second": 1}, 5]})", 0, 2},
        {R"({"messages": [{"class": "StopExecution", "first": 36, "second": 1, "sendTimes": 0}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": 36, "second": 1, "sendTimes": 1000000}]})", 0, 1},
        {R"({"messages": [{"class": "StopExecution", "first": 36, "second": 1},
                          {"class": "NoneRequest", "first": 36, "second": 1}]})", 1, 1},
    };
    for (const auto& c : cases) {
        auto r = MessagePairs::Parse(c.json);
        EXPECT_EQ(r.entries.size(), c.entries) << c.json;
        EXPECT_EQ(r.errors.size(), c.errors) << c.json;
    }
}

TEST_F(MessageConfTest, ConfiguredPairTakenByABuiltInIsRejectedAndLogged) {
    MessagePairs::SetReader([](const std::string& path) -> std::optional<std::string> {
        EXPECT_EQ(path, "config/message_pairs.json");
        return R"({"messages": [{"class": "ScratchReceive", "first": 160, "second": 4},
                                {"class": "NoneResponse", "first": 160, "second": 40}]})";
    });
    // Must exist before AddConf, because the pairs are loaded and the refusal is logged while the
    // component is added.
    bbtest::LogCapture cap;
    auto* conf = AddConf();
    EXPECT_EQ(conf->GetTypeByMessageType(160, 4), MessageClass::Of<HeartbeatResponse>());
    // The refused class ends up with no pair at all, while the next entry of the same file is
    // still registered.
    EXPECT_EQ(conf->GetMessageTypeByType(MessageClass::Of<ScratchReceive>()), (CodePair{0, 0}));
    EXPECT_EQ(conf->GetTypeByMessageType(160, 40), MessageClass::Of<NoneResponse>());
    EXPECT_TRUE(cap.Contains("is taken by HeartbeatResponse"));
}

TEST_F(MessageConfTest, AHotUpdatedPairsFileReplacesThePackagedOne) {
    // The sandbox copy has to be written before AddConf, which is when the file is read.
    engine::GameObject::Create("res")->AddComponent<resources::ResMgr>();
    std::string path = resources::ResUtil::GetSandBoxPath("config/message_pairs.json");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bbtest::WriteBytes(path, [] {
        std::string t = R"({"messages": [{"class": "StopExecution", "first": 40, "second": 9}]})";
        return std::vector<unsigned char>(t.begin(), t.end());
    }());
    auto* conf = AddConf();
    EXPECT_EQ(conf->GetMessageTypeByType(MessageClass::Of<StopExecution>()), (CodePair{40, 9}));
    // 20 from the code plus the single entry: the updated file is not merged with the packaged
    // one.
    EXPECT_EQ(conf->messages.size(), 21u);
}

TEST_F(MessageConfTest, MissingFileLeavesTheBuiltInPairs) {
    MessagePairs::SetReader([](const std::string&) { return std::optional<std::string>(); });
    auto* conf = AddConf();
    EXPECT_EQ(conf->messages.size(), 20u);
}

}  // namespace
