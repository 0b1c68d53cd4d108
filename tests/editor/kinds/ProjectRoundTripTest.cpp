// Projects opened into the editor and saved again are the same projects (compared as JSON values,
// with the blocks in slot strings compared as values too), including a kind this app lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "editor/kinds/KindsTestSupport.h"
#include "editor/kinds/PlaceholderInstructionItem.h"
#include "platform/engine/ui/Text.h"
#include "program/InstructionTreeAssembler.h"
#include "support/LogCapture.h"

namespace {

using nlohmann::json;
using program::ProjectJson;
using program::SerializableInstructionItemPtr;
using Link = program::Instruction::Link;

// Slot strings hold blocks as text: read them as values, down to the last level. A block in a
// slot hangs from the slot's corner wherever it was saved, so its x and y are left out.
json Expand(json v, bool inSlot = false) {
    // Works on its own copy and returns it. In the example below, the head block keeps x -312.5
    // and y 140.5 for the comparison, while the move block in its slot loses 0.5 and -64.5.
    if (v.is_object()) {
        if (inSlot) {
            v.erase("x");
            v.erase("y");
        }
        // Only member values are replaced inside this loop; x and y are erased before it starts,
        // as removing keys would disturb the iteration.
        for (auto& [key, member] : v.items()) {
            // An empty slot string means no block and stays as it is, since parsing it would
            // throw. The inSlot flag goes only to the block parsed from the string, so objects
            // inside that block, such as its data, keep members named x or y.
            if (member.is_string() && key.ends_with("InstructionString") && !member.get<std::string>().empty())
                member = Expand(json::parse(member.get<std::string>()), true);
            else
                member = Expand(member);
        }
    } else if (v.is_array()) {
        for (auto& e : v) e = Expand(e);
    }
    return v;
}

class ProjectRoundTripTest : public bbtest::KindsTest {
protected:
    // Opens `text` into the editor and saves it again.
    std::string OpenAndSave(const std::string& text) {
        // The trip goes from text to items, from items to blocks on the root, and back through
        // SaveBlocks to text. A read failure is reported with the reader's message and gives an
        // empty string. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        auto read = ProjectJson::Read(text);
        EXPECT_TRUE(read.project) << read.error;
        if (!read.project) return {};
        storage->MakeBlocks(*read.project, blockRoot);
        Frames(2);
        const std::string saved = ProjectJson::Write(editor::palette::InstructionTypeItemStorage::SaveBlocks(blockRoot));
        // Clears the root after saving, so a test that opens several projects in turn starts each
        // one without the blocks of the last.
        for (auto* b : BlocksOnRoot()) b->Remove();
        Frames(1);
        return saved;
    }
    static SerializableInstructionItemPtr KindItem(int32_t code, float x = 0, float y = 0) {
        // Uses the table's saved values, which differ from the defaults, so data lost on the way
        // shows up as a difference. A code that is not in the table gives an item without data.
        for (const auto& k : bbtest::AllKindValues())
            if (k.code == code) return Item(code, k.saved, x, y);
        return Item(code, {}, x, y);
    }
};

// The example of the project format's documentation and tests: the head block and a move block.
const std::string kExample =
    R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":-312.5,"y":140.5,)"
    R"("ifConditionInstructionString":"","ifTrueInstructionString":"","ifFalseInstructionString":"",)"
    R"("loopInstructionString":"","operand1InstructionString":"","operand2InstructionString":"",)"
    R"("subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0.5,\"y\":-64.5,\"ifConditionInstructionString\":\"\",\"ifTrueInstructionString\":\"\",\"ifFalseInstructionString\":\"\",\"loopInstructionString\":\"\",\"operand1InstructionString\":\"\",\"operand2InstructionString\":\"\",\"subsequentInstructionString\":\"\",\"serializableInstructionItemData\":{\"keys\":[\"MoveDirectionIndex\",\"MoveSpeed\"],\"values\":[\"0\",\"50\"]}}",)"
    R"("serializableInstructionItemData":{"keys":[],"values":[]}}]})";

TEST_F(ProjectRoundTripTest, TheDocumentedExampleComesBackAsItWas) {
    const json saved = Expand(json::parse(OpenAndSave(kExample)));
    const json original = Expand(json::parse(kExample));
    // The patch printed on failure leads from the original to the saved project, so its operations
    // read as what the trip changed.
    EXPECT_EQ(saved, original) << json::diff(original, saved).dump();
}

TEST_F(ProjectRoundTripTest, TheShippedExamplesAndTheReaderCorpusComeBackAsTheyWere) {
    namespace fs = std::filesystem;
    // The variable must name the root of the source tree, since both folders below are looked up
    // under it.
    const fs::path src = std::getenv("BOTBLOCKS_SOURCE_DIR");
    int seen = 0;
    for (const char* dir : {"docs/examples", "fuzz/corpus/project_read"}) {
        for (const auto& e : fs::directory_iterator(src / dir)) {
            // The flat form is saved nested: AFlatProjectComesBackAsTheSameProject covers it.
            if (e.path().extension() != ".json" || e.path().filename().string().starts_with("flat_")) continue;
            // Binary mode keeps the bytes as they are, without line ending translation.
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // One test covers many files, so the trace tells which of them a failure belongs to.
            SCOPED_TRACE(e.path().string());
            const json saved = Expand(json::parse(OpenAndSave(text.str())));
            const json original = Expand(json::parse(text.str()));
            EXPECT_EQ(saved, original) << json::diff(original, saved).dump();
            ++seen;
        }
    }
    // Without a minimum, folders holding no matching file would let the test pass with nothing
    // compared.
    EXPECT_GE(seen, 2);
}

TEST_F(ProjectRoundTripTest, AProjectWithEveryKindNestedInSlotsComesBackAsItWas) {
    // head -> every statement kind in a chain, the containers holding more blocks, the value
    // blocks in conditions and operands; an unknown kind with a block of its own stands loose.
    program::SerializableInstructionItemList project;
    auto head = KindItem(1, 120, -40);
    project.Add(head);
    auto tail = head;
    // Hangs the item after the current tail and makes it the new tail. It returns the item so that
    // its other slots can be filled afterwards; the chain points to the same item, so later
    // changes are part of the project.
    auto chain = [&](SerializableInstructionItemPtr item) {
        tail->Slot(Link::Subsequent) = item;
        tail = item;
        return item;
    };
    for (int32_t code : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 3013, 3017})
        chain(KindItem(code));
    auto show = chain(KindItem(3018));
    // The table's text is dropped first, because the slot that goes with this field gets a block
    // below and the field itself is then stored empty. The same is done for plus, whose first
    // operand is a block while the second stays the typed "2".
    show->serializableInstructionItemData = {};
    show->AddData("Character", "");
    auto plus = KindItem(5001);
    plus->Slot(Link::Operand1) = KindItem(3008);
    plus->serializableInstructionItemData = {};
    plus->AddData("Operand1", "");
    plus->AddData("Operand2", "2");
    show->Slot(Link::Operand1) = plus;
    auto ifElse = chain(KindItem(4002));
    ifElse->Slot(Link::Condition) = KindItem(3001);
    ifElse->Slot(Link::IfTrue) = KindItem(4003);
    ifElse->Slot(Link::IfFalse) = KindItem(4001);
    // A block inside a block's slot: the if in the else mouth has its own condition, so the trip
    // has to keep more than one level.
    ifElse->Slot(Link::IfFalse)->Slot(Link::Condition) = KindItem(3002);
    auto repeat = chain(KindItem(4006));
    auto until = KindItem(4007);
    until->Slot(Link::Condition) = KindItem(3016);
    repeat->Slot(Link::Loop) = until;
    auto forever = chain(KindItem(4005));
    forever->Slot(Link::Loop) = KindItem(4004);
    forever->Slot(Link::Loop)->Slot(Link::Condition) = KindItem(3005);
    float y = -40;
    // The value kinds not used in the slots above stand loose, each 70 lower than the one before:
    // the first at y = -110, the second at -180. Loose blocks keep x and y in the comparison, so
    // their places are checked as well.
    for (int32_t code : {3003, 3004, 3006, 3007, 3009, 3010, 3011, 3012, 3014, 3015, 5002, 5003, 5004, 5005, 5006, 5007})
        project.Add(KindItem(code, 700, y -= 70));
    // The quote inside the value has to survive being escaped and read back, and the block after
    // the unknown one has to stay attached to it.
    auto unknown = Item(9999, {{"FutureKey", "a\"b"}, {"Other", "1"}}, 400, -600);
    unknown->Slot(Link::Subsequent) = KindItem(1001);
    project.Add(unknown);
    const std::string text = ProjectJson::Write(project);

    // Capture starts after the project has been written, so the code found in the log comes from
    // opening or saving it.
    bbtest::LogCapture log;
    const std::string saved = OpenAndSave(text);
    EXPECT_EQ(Expand(json::parse(saved)), Expand(json::parse(text))) << json::diff(Expand(json::parse(text)), Expand(json::parse(saved))).dump();
    EXPECT_TRUE(log.Contains("9999"));
}

TEST_F(ProjectRoundTripTest, AFlatProjectComesBackAsTheSameProject) {
    // Blocks refer to each other by id, and 0 means none. The list names the roots 1 and 5; block
    // 1 is followed by 2, whose loop holds 3, whose condition is 4.
    const std::string flat =
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1,5],"blocks":[)"
        R"({"id":1,"instructionItemType":1,"x":10,"y":-20,"ifConditionInstruction":0,"ifTrueInstruction":0,"ifFalseInstruction":0,"loopInstruction":0,"operand1Instruction":0,"operand2Instruction":0,"subsequentInstruction":2,"serializableInstructionItemData":{"keys":[],"values":[]}},)"
        R"({"id":2,"instructionItemType":4006,"x":0,"y":-64,"ifConditionInstruction":0,"ifTrueInstruction":0,"ifFalseInstruction":0,"loopInstruction":3,"operand1Instruction":0,"operand2Instruction":0,"subsequentInstruction":0,"serializableInstructionItemData":{"keys":["RepeatTimes"],"values":["3"]}},)"
        R"({"id":3,"instructionItemType":4001,"x":0,"y":0,"ifConditionInstruction":4,"ifTrueInstruction":0,"ifFalseInstruction":0,"loopInstruction":0,"operand1Instruction":0,"operand2Instruction":0,"subsequentInstruction":0,"serializableInstructionItemData":{"keys":[],"values":[]}},)"
        R"({"id":4,"instructionItemType":3004,"x":0,"y":0,"ifConditionInstruction":0,"ifTrueInstruction":0,"ifFalseInstruction":0,"loopInstruction":0,"operand1Instruction":0,"operand2Instruction":0,"subsequentInstruction":0,"serializableInstructionItemData":{"keys":["DirectionIndex"],"values":["1"]}},)"
        R"({"id":5,"instructionItemType":5005,"x":300,"y":-300,"ifConditionInstruction":0,"ifTrueInstruction":0,"ifFalseInstruction":0,"loopInstruction":0,"operand1Instruction":0,"operand2Instruction":0,"subsequentInstruction":0,"serializableInstructionItemData":{"keys":["Operand1","Operand2"],"values":["1.5","-2"]}}]})";
    auto read = ProjectJson::Read(flat);
    ASSERT_TRUE(read.project) << read.error;
    // The expected value is the nested form of the same project, written straight from what was
    // read without passing through the editor. Comparing with the flat text would fail on its
    // shape alone.
    const std::string asNested = *ProjectJson::WriteNested(*read.project);
    const json saved = Expand(json::parse(OpenAndSave(flat)));
    const json original = Expand(json::parse(asNested));
    EXPECT_EQ(saved, original) << json::diff(original, saved).dump();
}

TEST_F(ProjectRoundTripTest, AnUnknownKindIsShownKeptWholeAndLeftOutOfRuns) {
    bbtest::LogCapture log;
    auto head = Item(1, {}, 60, -40);
    auto unknown = Item(7777, {{"Speed", "9"}}, 0, 0);
    // The unknown block holds a known one, to show that its slots are kept along with its own
    // data.
    unknown->Slot(Link::Loop) = KindItem(1001);
    head->Slot(Link::Subsequent) = unknown;
    auto* main = Open(*head);
    auto* placeholder = dynamic_cast<editor::kinds::PlaceholderInstructionItem*>(main->subsequentInstructionItem());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->gameObject()->activeInHierarchy());
    ASSERT_NE(placeholder->labelText, nullptr);
    // The label only has to contain the code, so its other wording may change.
    EXPECT_NE(placeholder->labelText->text().find("7777"), std::string::npos);
    EXPECT_TRUE(log.Contains("Unknown block kind 7777"));
    // The run ends before it: the head block's instruction has nothing after it.
    program::InstructionPtr run = program::InstructionTreeAssembler::Assemble(*main);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->subsequentInstruction, nullptr);
    // Saving takes the other path from the run above: the block left out there must still be here,
    // with its data and the block in its loop.
    auto saved = main->GetSerializableInstructionItem();
    ASSERT_NE(saved->Slot(Link::Subsequent), nullptr);
    EXPECT_EQ(saved->Slot(Link::Subsequent)->instructionItemType, 7777);
    EXPECT_EQ(saved->Slot(Link::Subsequent)->GetData("Speed"), "9");
    ASSERT_NE(saved->Slot(Link::Subsequent)->Slot(Link::Loop), nullptr);
    // "33" is the table's saved speed for code 1001; the default is "50", so a nested block
    // rebuilt from defaults would fail.
    EXPECT_EQ(saved->Slot(Link::Subsequent)->Slot(Link::Loop)->GetData("MoveSpeed"), "33");
}

}  // namespace
