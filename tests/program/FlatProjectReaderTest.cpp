// Reading a project from a stream gives what reading its text gives: the same project, or the
// same refusal, for either form.
#include <gtest/gtest.h>

#include <sstream>

#include "program/FlatProjectReader.h"
#include "program/ProjectFormat.h"

namespace {
using namespace program;
using Link = Instruction::Link;

// Builds one block with a fixed position. The fraction in 12.5 and the minus sign in -3 pass
// through writer and reader with each block, so a coordinate that is cut to a whole number or
// loses its sign shows up when the written texts are compared. The data pairs are added in the
// order given; without a second argument the block carries none.
SerializableInstructionItemPtr Item(int type, std::initializer_list<std::pair<const char*, const char*>> data = {}) {
    auto i = std::make_shared<SerializableInstructionItem>();
    i->instructionItemType = type;
    i->x = 12.5f;
    i->y = -3;
    for (auto& [k, v] : data) i->AddData(k, v);
    return i;
}

// Every slot in use, a loose stack, data with quotes and non-ASCII text.
SerializableInstructionItemList Sample() {
    // The main stack runs 1, 4002, 4006 through Subsequent, and the other slots hang from 4002,
    // 5005 and 4006. Each call builds new items, so the flat and the nested text below come from
    // separate but equal trees.
    SerializableInstructionItemList list;
    auto main = Item(1);
    auto ifElse = Item(4002);
    // Operand1 has an empty typed text and, one line further, a plugged block as well; Operand2
    // has the text 20 and a plugged block. Both the data and the link have to survive the reading.
    auto less = Item(5005, {{"Operand1", ""}, {"Operand2", "20"}});
    less->Slot(Link::Operand1) = Item(3004, {{"DirectionIndex", "1"}});
    less->Slot(Link::Operand2) = Item(3004, {{"DirectionIndex", "0"}});
    ifElse->Slot(Link::Condition) = less;
    ifElse->Slot(Link::IfTrue) = Item(1001, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}});
    ifElse->Slot(Link::IfFalse) = Item(3018, {{"Character", "\"hé\" 你好"}});
    auto loop = Item(4006, {{"RepeatTimes", "3"}});
    loop->Slot(Link::Loop) = Item(4003, {{"WaitTime", "0.5"}});
    ifElse->Slot(Link::Subsequent) = loop;
    main->Slot(Link::Subsequent) = ifElse;
    list.Add(main);
    // A second entry of the list with no link to the first, so a reader that follows links from
    // the first entry alone would lose it.
    list.Add(Item(1004));
    return list;
}

// Adds the braces, so that a case below can be written as the bare members of one block.
std::string Block(const std::string& members) { return "{" + members + "}"; }

TEST(FlatProjectReaderTest, AStreamReadsAsTheTextDoes) {
    const std::string flat = ProjectJson::WriteFlat(Sample());
    const std::string nested = *ProjectJson::WriteNested(Sample());
    // Stops inside the open blocks array; a case adds its blocks and then "]}" to close array and
    // project. The list already names block 1 as the root, so head + "7]}" is a complete project
    // whose single block is a number and not an object.
    const std::string head = R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[)";
    // The order counts: the loop below expects the first three texts and the last one to be read
    // and those between to be refused. A new refused text goes between them; a new accepted one
    // also needs the condition in the loop changed.
    const std::vector<std::string> texts = {
        flat,
        nested,
        // Members in another order, unknown members of any shape, integral floats, empty data.
        R"({"blocks":[{"x":1,"extra":{"a":[1,{"b":null}]},"id":2.0,"instructionItemType":1001,"serializableInstructionItemData":null},)"
        R"({"id":1,"instructionItemType":1,"subsequentInstruction":2,"serializableInstructionItemData":{"values":["9"],"keys":["k","lost"]}}],)"
        R"("note":"x","serializableInstructionItemList":[1],"flatProjectVersion":1})",
        // Refused, each for its own reason.
        "",
        "   ",
        "[1,2]",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[{"id":1,"instructionItemType":1})",
        R"({"flatProjectVersion":2,"serializableInstructionItemList":[],"blocks":[]})",
        R"({"flatProjectVersion":"1","serializableInstructionItemList":[],"blocks":[]})",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[]})",
        R"({"flatProjectVersion":1,"blocks":[]})",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[],"blocks":{}})",
        head + "7]}",
        head + Block(R"("instructionItemType":1)") + "]}",
        head + Block(R"("id":-1,"instructionItemType":1)") + "]}",
        head + Block(R"("id":1.5,"instructionItemType":1)") + "]}",
        head + Block(R"("id":1,"instructionItemType":4294967296)") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"x":"left")") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"serializableInstructionItemData":[])") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"serializableInstructionItemData":{"keys":[1]})") + "]}",
        head + Block(R"("id":1,"instructionItemType":1)") + "," + Block(R"("id":1,"instructionItemType":1001)") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"subsequentInstruction":5)") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"subsequentInstruction":1)") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"loopInstruction":-2)") + "]}",
        head + Block(R"("id":1,"instructionItemType":1,"loopInstruction":"2")") + "]}",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1.0],"blocks":[{"id":1,"instructionItemType":1}]})",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1,1],"blocks":[{"id":1,"instructionItemType":1}]})",
        // A faulty block that nothing reaches is refused all the same; one with a bad slot is not.
        head + Block(R"("id":1,"instructionItemType":1)") + "," + Block(R"("id":2,"instructionItemType":"x")") + "]}",
        head + Block(R"("id":1,"instructionItemType":1)") + "," + Block(R"("id":2,"instructionItemType":1,"loopInstruction":-1)") + "]}",
    };
    for (size_t n = 0; n < texts.size(); ++n) {
        const std::string& text = texts[n];
        // Puts the text into each failure message, since an index alone would not tell which case
        // failed.
        SCOPED_TRACE(text);
        const auto fromText = ProjectJson::Read(text);
        // Reading the text is checked against the expected verdict first; otherwise two readers
        // that are wrong in the same way would pass. With n = 0, 1, 2 or the last index a project
        // must come back, with other indexes none.
        EXPECT_EQ(!!fromText.project, n < 3 || n + 1 == texts.size()) << fromText.error;
        std::istringstream in(text);
        const auto fromStream = ProjectJson::Read(in);
        // An assertion and not an expectation: further down both projects are dereferenced after a
        // look at fromText alone, so a differing verdict has to end the test here.
        ASSERT_EQ(!!fromStream.project, !!fromText.project) << fromStream.error << " / " << fromText.error;
        // Compared for refused texts too, so both ways must give the same reason and not merely
        // both fail.
        EXPECT_EQ(fromStream.error, fromText.error);
        if (!fromText.project) continue;
        EXPECT_EQ(fromStream.form, fromText.form);
        // The trees are compared by writing both back as flat text, which takes in types,
        // positions, data and links in one comparison.
        EXPECT_EQ(ProjectJson::WriteFlat(*fromStream.project), ProjectJson::WriteFlat(*fromText.project));
    }
    // Asks the flat reader directly. The nested text must give NotFlat, an outcome of its own, so
    // a caller can tell another form from a project that was read.
    std::istringstream in(flat);
    EXPECT_EQ(FlatProjectReader::Read(in).outcome, FlatProjectReader::Outcome::Read);
    std::istringstream again(nested);
    EXPECT_EQ(FlatProjectReader::Read(again).outcome, FlatProjectReader::Outcome::NotFlat);
}

// A member named twice counts as the text read whole keeps it, the later one: a stream must
// not keep what the earlier one set or found faulty.
TEST(FlatProjectReaderTest, AMemberNamedTwiceCountsOnceAsTheLaterOne) {
    // Both prefixes are left open. A case built from top and block ends with "}]}", which closes
    // the block, the array and the project.
    const std::string top = R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],)";
    const std::string block = R"({"id":1,"instructionItemType":1001,)";
    // The flag is the verdict the later member alone would earn, whatever the earlier one held.
    struct Case {
        std::string text;
        bool reads;
    };
    // The cases go both ways. In the first, blocks is [1,3] and then a valid array, so the fault
    // found early must be forgotten and the project read. In the second, a valid array is followed
    // by one with id 0, so the early success must not count. In the third, id 1 occurs in both
    // arrays, yet it is no duplicate, as the first array is dropped along with its ids. The later
    // cases repeat this for members of a block and of its data.
    const std::vector<Case> cases = {
        {top + R"("blocks":[1,3],"blocks":[{"id":1,"instructionItemType":1}]})", true},
        {top + R"("blocks":[{"id":1,"instructionItemType":1}],"blocks":[{"id":0,"instructionItemType":1}]})", false},
        {top + R"("blocks":[{"id":1,"instructionItemType":1}],"blocks":[{"id":1,"instructionItemType":1001}]})", true},
        {top + R"("blocks":[{"id":1,"instructionItemType":1}],"blocks":7})", false},
        {top + R"("blocks":[)" + block + R"("x":"a","x":3,"y":"b","y":4}]})", true},
        {top + R"("blocks":[)" + block + R"("x":3,"x":"a"}]})", false},
        {top + R"("blocks":[)" + block + R"("serializableInstructionItemData":{"keys":[1],"keys":["k"],"values":{},"values":["9"]}}]})", true},
        {top + R"("blocks":[)" + block + R"("serializableInstructionItemData":{"keys":["k"],"values":["9"],"values":[2]}}]})", false},
        {top + R"("blocks":[)" + block + R"("serializableInstructionItemData":{"keys":["a"]},"serializableInstructionItemData":{"keys":["k"],"values":["9"]}}]})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fromText = ProjectJson::Read(c.text);
        EXPECT_EQ(!!fromText.project, c.reads) << fromText.error;
        std::istringstream in(c.text);
        const auto fromStream = ProjectJson::Read(in);
        // Ends the test on a differing verdict, because the comparison below dereferences both
        // projects after testing one.
        ASSERT_EQ(!!fromStream.project, !!fromText.project) << fromStream.error << " / " << fromText.error;
        EXPECT_EQ(fromStream.error, fromText.error);
        if (fromText.project)
            EXPECT_EQ(ProjectJson::WriteFlat(*fromStream.project), ProjectJson::WriteFlat(*fromText.project));
    }
}

}  // namespace
