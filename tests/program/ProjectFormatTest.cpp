/*
 * Checks how ProjectJson turns block projects into text and back. Most tests build a project with
 * Item and MoveChain or start from a literal text, pass it through Write, WriteFlat or Read, and
 * compare the outcome with SameProject or byte for byte. Two text forms are covered: a nested one,
 * in which each slot holds its block as an escaped JSON string, and a flat one, in which blocks
 * refer to each other by id. Write picks between them by size, and the tests pin that choice as
 * well as the texts Read must refuse. The last two tests carry projects on into ProjectWorkspace
 * and the main program it assembles.
 */
#include "program/ProjectFormat.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "program/ProjectWorkspace.h"

namespace {
using namespace program;
using Link = Instruction::Link;

// The example of a workspace holding the main block with one move block attached.
const std::string kExample =
    R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":-312.5,"y":140.5,)"
    R"("ifConditionInstructionString":"","ifTrueInstructionString":"","ifFalseInstructionString":"",)"
    R"("loopInstructionString":"","operand1InstructionString":"","operand2InstructionString":"",)"
    R"("subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0.5,\"y\":-64.5,\"ifConditionInstructionString\":\"\",\"ifTrueInstructionString\":\"\",\"ifFalseInstructionString\":\"\",\"loopInstructionString\":\"\",\"operand1InstructionString\":\"\",\"operand2InstructionString\":\"\",\"subsequentInstructionString\":\"\",\"serializableInstructionItemData\":{\"keys\":[\"MoveDirectionIndex\",\"MoveSpeed\"],\"values\":[\"0\",\"50\"]}}",)"
    R"("serializableInstructionItemData":{"keys":[],"values":[]}}]})";

// Makes a block without data or attached blocks; callers fill the slots and data afterwards. The
// shared pointer matters because a slot or list keeps the block alive once the local variable is
// gone.
SerializableInstructionItemPtr Item(int type, float x, float y) {
    auto i = std::make_shared<SerializableInstructionItem>();
    i->instructionItemType = type;
    i->x = x;
    i->y = y;
    return i;
}

// A main block followed by `n` move blocks.
SerializableInstructionItemList MoveChain(int n) {
    SerializableInstructionItemList list;
    auto main = Item(1, -312.5f, 140.5f);
    list.Add(main);
    // The raw pointer stays valid while the chain grows, since each new block is owned by the slot
    // of the one before it and the first by the list. With n = 0 the result is a lone main block.
    SerializableInstructionItem* prev = main.get();
    for (int i = 0; i < n; ++i) {
        auto m = Item(1001, 0.5f, -64.5f);
        // The data differs from block to block (block 3 gets direction 1 and speed 3), so a lost,
        // repeated or reordered block shows up in the comparison instead of passing as its
        // neighbour.
        m->AddData("MoveDirectionIndex", std::to_string(i % 2));
        m->AddData("MoveSpeed", std::to_string(i));
        prev->Slot(Link::Subsequent) = m;
        prev = m.get();
    }
    return list;
}

// Compares two block trees with an explicit work list instead of recursion, so a chain of 20000
// blocks does not use one stack frame per link.
bool SameItem(const SerializableInstructionItem* a, const SerializableInstructionItem* b) {
    std::vector<std::pair<const SerializableInstructionItem*, const SerializableInstructionItem*>> work{{a, b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        // An empty slot matches only another empty slot; once one side is null there is nothing
        // further to follow on either.
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        // Positions are compared exactly, without a tolerance: a float has to survive the trip
        // through text unchanged.
        if (x->instructionItemType != y->instructionItemType || x->x != y->x || x->y != y->y ||
            !(x->serializableInstructionItemData == y->serializableInstructionItemData))
            return false;
        // Slots are paired by index, so a block that moved from one slot to another counts as a
        // difference.
        for (size_t i = 0; i < x->slots.size(); ++i) work.emplace_back(x->slots[i].get(), y->slots[i].get());
    }
    return true;
}

// The order of the top-level stacks is part of the comparison: entry i has to equal entry i.
bool SameProject(const SerializableInstructionItemList& a, const SerializableInstructionItemList& b) {
    if (a.Count() != b.Count()) return false;
    for (size_t i = 0; i < a.Count(); ++i)
        if (!SameItem(a.Get(i).get(), b.Get(i).get())) return false;
    return true;
}

// The nested form built independently with the JSON library (member order kept).
nlohmann::ordered_json ReferenceItem(const SerializableInstructionItem& it) {
    nlohmann::ordered_json o;
    o["instructionItemType"] = it.instructionItemType;
    o["x"] = static_cast<double>(it.x);
    o["y"] = static_cast<double>(it.y);
    // Each attached block is dumped to a string, which is escaped again when the surrounding block
    // is dumped. A quote thus takes 1 character at the top, 2 one level down, 4 at two levels and
    // 8 at three. An empty slot is written as an empty string, not as null.
    for (size_t i = 0; i < it.slots.size(); ++i)
        o[SLOT_STRING_MEMBERS[i]] = it.slots[i] ? ReferenceItem(*it.slots[i]).dump() : std::string();
    o["serializableInstructionItemData"]["keys"] = it.serializableInstructionItemData.keys();
    o["serializableInstructionItemData"]["values"] = it.serializableInstructionItemData.values();
    return o;
}

// Logging off and a fresh data directory, as in every suite.
class ProjectFormatTest : public bbtest::LoopTest {};

// Compares the written text with the original as a whole, so member order, number format and
// escaping must all be kept, not just the meaning.
TEST_F(ProjectFormatTest, TheExampleReadsAndWritesBackByteForByte) {
    auto r = ProjectJson::Read(kExample);
    ASSERT_TRUE(r.project) << r.error;
    EXPECT_EQ(r.form, ProjectTextForm::Nested);
    ASSERT_EQ(r.project->Count(), 1u);
    const auto& main = *r.project->Get(0);
    EXPECT_EQ(main.instructionItemType, 1);
    EXPECT_EQ(main.x, -312.5f);
    const auto& move = main.Slot(Link::Subsequent);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->instructionItemType, 1001);
    EXPECT_EQ(move->GetData("MoveSpeed"), "50");
    ProjectTextForm form;
    EXPECT_EQ(ProjectJson::Write(*r.project, &form), kExample);
    EXPECT_EQ(form, ProjectTextForm::Nested);
}

// Exponents and integers are accepted as positions: 1e2 gives 100 and -0.5E1 gives -5. A type
// written as 1.0 is read as the integer 1.
TEST_F(ProjectFormatTest, AnyNumberFormForPositions) {
    const std::string text =
        R"({"serializableInstructionItemList":[{"instructionItemType":1001,"x":1e2,"y":-0.5E1},{"instructionItemType":1.0,"x":3,"y":2.25}]})";
    auto r = ProjectJson::Read(text);
    ASSERT_TRUE(r.project) << r.error;
    EXPECT_EQ(r.project->Get(0)->x, 100.0f);
    EXPECT_EQ(r.project->Get(0)->y, -5.0f);
    EXPECT_EQ(r.project->Get(1)->instructionItemType, 1);
    EXPECT_EQ(r.project->Get(1)->x, 3.0f);
}

// Pairs are formed by index up to the shorter list. Three keys with two values give two pairs and
// drop "Extra"; one key with three values gives one pair, "Operand1" with "7".
TEST_F(ProjectFormatTest, KeysAndValuesOfUnequalLengthKeepTheMatchedPairs) {
    const std::string text =
        R"({"serializableInstructionItemList":[{"instructionItemType":5001,"serializableInstructionItemData":{"keys":["Operand1","Operand2","Extra"],"values":["1","2"]}},)"
        R"({"instructionItemType":5002,"serializableInstructionItemData":{"keys":["Operand1"],"values":["7","8","9"]}}]})";
    auto r = ProjectJson::Read(text);
    ASSERT_TRUE(r.project) << r.error;
    const auto& a = r.project->Get(0)->serializableInstructionItemData;
    EXPECT_EQ(a.ToDictionary().size(), 2u);
    EXPECT_EQ(a.GetData("Operand2"), "2");
    EXPECT_FALSE(a.GetData("Extra"));
    const auto& b = r.project->Get(1)->serializableInstructionItemData;
    EXPECT_EQ(b.ToDictionary().size(), 1u);
    EXPECT_EQ(b.GetData("Operand1"), "7");
}

TEST_F(ProjectFormatTest, TextThatIsNoProjectIsRefusedClearly) {
    // The cases go from the outside in: no text, no JSON, a root that is no object, a missing
    // list, a position of the wrong type, a broken text inside a slot string, and a key that is no
    // string. Each must give an error message as well as no project.
    const char* bad[] = {"", "not json", "[1,2]", R"({"other":1})", R"({"serializableInstructionItemList":[{"x":"left"}]})",
                         R"({"serializableInstructionItemList":[{"subsequentInstructionString":"{broken"}]})",
                         R"({"serializableInstructionItemList":[{"serializableInstructionItemData":{"keys":[1],"values":["a"]}}]})"};
    for (const char* t : bad) {
        auto r = ProjectJson::Read(t);
        EXPECT_FALSE(r.project) << t;
        EXPECT_FALSE(r.error.empty()) << t;
    }
}

// Twelve levels are enough for escaping mistakes to show: a quote in the innermost block takes
// 2^12 = 4096 characters. The text is checked against ReferenceItem, which does not use the writer
// under test.
TEST_F(ProjectFormatTest, AChainOfTwelveStaysNestedByteForByte) {
    auto project = MoveChain(12);
    ProjectTextForm form;
    const std::string text = ProjectJson::Write(project, &form);
    EXPECT_EQ(form, ProjectTextForm::Nested);
    nlohmann::ordered_json top;
    top["serializableInstructionItemList"] = nlohmann::ordered_json::array({ReferenceItem(*project.Get(0))});
    EXPECT_EQ(text, top.dump());
    auto back = ProjectJson::Read(text);
    ASSERT_TRUE(back.project) << back.error;
    EXPECT_TRUE(SameProject(project, *back.project));
}

// The nested form doubles per level (about 100 GB at 30 blocks); the size bound is what shows the
// fault. Save and open speed is measured in bench/program_project_io.
TEST_F(ProjectFormatTest, AChainOfThirtySavesSmallAndOpensIdentical) {
    auto project = MoveChain(30);
    ProjectTextForm form;
    const std::string text = ProjectJson::Write(project, &form);
    auto back = ProjectJson::Read(text);
    EXPECT_EQ(form, ProjectTextForm::Flat);
    // The 31 blocks may take about 645 bytes each. That is possible because the flat form writes a
    // block once, without escaping it again for each level.
    EXPECT_LT(text.size(), 20000u);
    ASSERT_TRUE(back.project) << back.error;
    EXPECT_EQ(back.form, ProjectTextForm::Flat);
    EXPECT_TRUE(SameProject(project, *back.project));
}

TEST_F(ProjectFormatTest, TheBoundDecidesTheForm) {
    // The largest nested chain under the bound stays nested; one more block is written flat.
    int n = 1;
    while (ProjectJson::WriteNested(MoveChain(n + 1))) ++n;
    // The loop stopped at the first n for which WriteNested gave no text for n + 1 blocks, so
    // these two projects lie on either side of the bound whatever its value is.
    auto fits = MoveChain(n);
    auto over = MoveChain(n + 1);
    ProjectTextForm f1, f2;
    const std::string nested = ProjectJson::Write(fits, &f1);
    ProjectJson::Write(over, &f2);
    EXPECT_EQ(f1, ProjectTextForm::Nested);
    EXPECT_LE(nested.size(), ProjectJson::NESTED_LIMIT_BYTES);
    EXPECT_EQ(f2, ProjectTextForm::Flat);
    // A flat text of a project that fits converts back into the same nested text.
    auto flat = ProjectJson::Read(ProjectJson::WriteFlat(fits));
    ASSERT_TRUE(flat.project) << flat.error;
    // The form is not remembered from reading: a project that came from flat text is written
    // nested again when it fits.
    EXPECT_EQ(ProjectJson::Write(*flat.project), nested);
}

TEST_F(ProjectFormatTest, FlatFormKeepsLooseStacksAndEverySlot) {
    SerializableInstructionItemList list;
    auto main = Item(1, 0, 0);
    auto ifElse = Item(4002, 0.5f, 1.5f);
    auto cond = Item(5005, 0, 0);
    // Operand1 holds a block and an empty data value, while Operand2 has only the value "20". Both
    // must come back as they were, as SameItem compares data and slots.
    cond->AddData("Operand1", "");
    cond->AddData("Operand2", "20");
    cond->Slot(Link::Operand1) = Item(3004, 0, 0);
    ifElse->Slot(Link::Condition) = cond;
    ifElse->Slot(Link::IfTrue) = Item(1004, 0, 0);
    ifElse->Slot(Link::IfFalse) = Item(1001, 0, 0);
    main->Slot(Link::Subsequent) = ifElse;
    list.Add(main);
    auto loose = Item(4006, 200.25f, -10);
    loose->AddData("RepeatTimes", "3");
    loose->Slot(Link::Loop) = Item(2005, 0, 0);
    list.Add(loose);
    // WriteFlat is called directly because this project is small enough for Write to choose the
    // nested form, which is checked further down with the same list.
    auto r = ProjectJson::Read(ProjectJson::WriteFlat(list));
    ASSERT_TRUE(r.project) << r.error;
    EXPECT_TRUE(SameProject(list, *r.project));
    auto n = ProjectJson::Read(ProjectJson::Write(list));
    ASSERT_TRUE(n.project) << n.error;
    EXPECT_EQ(n.form, ProjectTextForm::Nested);
    EXPECT_TRUE(SameProject(list, *n.project));
}

TEST_F(ProjectFormatTest, MalformedFlatTextsAreRefused) {
    // Builds a minimal flat block. A next of 0 means that no block follows, so 0 cannot serve as
    // the id of a block.
    const auto block = [](int id, int type, int next = 0) {
        return R"({"id":)" + std::to_string(id) + R"(,"instructionItemType":)" + std::to_string(type) +
               R"(,"subsequentInstruction":)" + std::to_string(next) + "}";
    };
    // In order: a version other than 1, the id 1 used twice, a link to the absent block 5, a block
    // that follows itself, block 2 being both a top-level entry and the successor of block 1, and
    // 0 listed as a top-level block. Accepting a cycle or a shared block would break the rule that
    // a block has one place in the tree.
    const std::string cases[] = {
        R"({"flatProjectVersion":2,"serializableInstructionItemList":[],"blocks":[]})",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[)" + block(1, 1) + "," + block(1, 1001) + "]}",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[)" + block(1, 1, 5) + "]}",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[)" + block(1, 1, 1) + "]}",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[1,2],"blocks":[)" + block(1, 1, 2) + "," + block(2, 1001) + "]}",
        R"({"flatProjectVersion":1,"serializableInstructionItemList":[0],"blocks":[]})",
    };
    for (const auto& t : cases) {
        auto r = ProjectJson::Read(t);
        EXPECT_FALSE(r.project) << t;
        EXPECT_FALSE(r.error.empty()) << t;
    }
}

TEST_F(ProjectFormatTest, FlatNestingBeyondTheLimitIsRefused) {
    std::string blocks;
    // Each block sits in the ifTrue slot of the one before, so MAX_SLOT_DEPTH + 2 blocks make
    // MAX_SLOT_DEPTH + 1 links, just past the limit. The limit concerns nesting in such slots; a
    // long run of subsequent blocks is accepted, as the next test shows.
    const size_t n = ProjectJson::MAX_SLOT_DEPTH + 2;
    for (size_t i = 1; i <= n; ++i) {
        if (i > 1) blocks += ',';
        blocks += R"({"id":)" + std::to_string(i) + R"(,"instructionItemType":4001,"ifTrueInstruction":)" +
                  std::to_string(i < n ? i + 1 : 0) + "}";
    }
    auto r = ProjectJson::Read(R"({"flatProjectVersion":1,"serializableInstructionItemList":[1],"blocks":[)" + blocks + "]}");
    EXPECT_FALSE(r.project);
    EXPECT_NE(r.error.find("nested too deeply"), std::string::npos);
}

// Besides reading, this covers the destruction of both projects when the test ends. Releasing a
// chain by one nested destructor call per link could exhaust the stack at this length.
TEST_F(ProjectFormatTest, ALongFlatChainReadsAndIsReleased) {
    auto project = MoveChain(20000);
    const std::string text = ProjectJson::Write(project);
    auto r = ProjectJson::Read(text);
    ASSERT_TRUE(r.project) << r.error;
    EXPECT_TRUE(SameProject(project, *r.project));
}

TEST_F(ProjectFormatTest, WorkspaceRoundTripThroughTheBlocks) {
    auto r = ProjectJson::Read(kExample);
    ASSERT_TRUE(r.project);
    std::string error;
    auto ws = ProjectWorkspace::FromProject(*r.project, {}, &error);
    ASSERT_TRUE(ws) << error;
    auto main = ws->AssembleMainProgram();
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->subsequentInstruction);
    EXPECT_EQ(main->subsequentInstruction->ItemType(), InstructionItemType::MoveInstructionItem);
    // ToProject runs after AssembleMainProgram, so this also shows that assembling leaves the
    // blocks, their data and their positions as they were opened.
    EXPECT_EQ(ProjectJson::Write(ws->ToProject()), kExample);

    // A block type the workspace does not know makes the whole opening fail, and the message has
    // to name the type number so that the cause can be found.
    SerializableInstructionItemList unknown;
    unknown.Add(Item(7777, 0, 0));
    EXPECT_FALSE(ProjectWorkspace::FromProject(unknown, {}, &error));
    EXPECT_NE(error.find("7777"), std::string::npos);
}

TEST_F(ProjectFormatTest, TheLastTopLevelMainBlockIsTheHead) {
    // Opening a project makes each top-level main block the head in turn: the last one stays.
    SerializableInstructionItemList two;
    // This first main block has nothing attached, while the second is followed by a block of type
    // 1004. If the first stayed the head, subsequentInstruction would be null; the loose move
    // block added last must not become the head either.
    two.Add(Item(1, 0, 0));
    auto second = Item(1, 0, 0);
    second->Slot(Link::Subsequent) = Item(1004, 0, 0);
    two.Add(second);
    two.Add(Item(1001, 0, 0));
    std::string error;
    auto ws = ProjectWorkspace::FromProject(two, {}, &error);
    ASSERT_TRUE(ws) << error;
    auto main = ws->AssembleMainProgram();
    ASSERT_TRUE(main && main->subsequentInstruction);
    EXPECT_EQ(main->subsequentInstruction->ItemType(), InstructionItemType::StopMovementInstructionItem);
}

}  // namespace
