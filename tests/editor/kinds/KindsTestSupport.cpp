/*
 * Supplies the block kind suites with their test data and with two ways to turn it into blocks.
 * The table pairs each kind's code with data to load and with the data an untouched block writes.
 * Item packs such data into a saved item in memory, and Open has the catalogue build a block from
 * one on the editor's block root. SetUp creates that catalogue, so Open works only after it has
 * run.
 */
#include "editor/kinds/KindsTestSupport.h"

#include "platform/engine/scene/GameObject.h"

namespace bbtest {

// Within a row, the saved values differ from the defaults wherever a kind has data, so a block
// that ignored its saved item cannot pass for one that read it. Code 1006 saves "0" against a
// default of "4", which also tells a stored zero from a missing value. Tests compare whole rows,
// so the pairs must stand in the order in which the block writes them. Kinds without data keep
// their row with two empty lists.
const std::vector<KindValues>& AllKindValues() {
    static const std::vector<KindValues> table = {
        {1, {}, {}},
        {1001, {{"MoveDirectionIndex", "1"}, {"MoveSpeed", "33"}}, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}}},
        {1002, {{"RotateDirectionIndex", "1"}, {"RotateSpeed", "12"}}, {{"RotateDirectionIndex", "0"}, {"RotateSpeed", "25"}}},
        {1003, {{"MoveDirectionIndex", "1"}, {"MoveSpeed", "40"}, {"DelayTime", "7"}},
         {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "25"}, {"DelayTime", "3"}}},
        {1004, {}, {}},
        {1005, {{"NeckVerticallAngleIndex", "5"}}, {{"NeckVerticallAngleIndex", "2"}}},
        {1006, {{"NeckHorizontalAngleIndex", "0"}}, {{"NeckHorizontalAngleIndex", "4"}}},
        {1007, {{"Power", "80"}}, {{"Power", "30"}}},
        {1008, {}, {}},
        {2001, {{"TypeIndex", "3"}, {"SoundIndex", "2"}}, {{"TypeIndex", "0"}, {"SoundIndex", "0"}}},
        {2002, {{"TypeIndex", "4"}}, {{"TypeIndex", "0"}}},
        {2003, {{"TypeIndex", "5"}}, {{"TypeIndex", "0"}}},
        {2004, {{"TypeIndex", "1"}}, {{"TypeIndex", "0"}}},
        {2005, {}, {}},
        {2006, {{"ColorIndex", "4"}}, {{"ColorIndex", "0"}}},
        {2007, {{"ColorIndex", "3"}, {"TypeIndex", "2"}}, {{"ColorIndex", "0"}, {"TypeIndex", "0"}}},
        {2008, {{"ColorIndex", "1"}, {"TypeIndex", "3"}}, {{"ColorIndex", "0"}, {"TypeIndex", "0"}}},
        {2009, {{"ColorIndex", "2"}, {"TypeIndex", "1"}}, {{"ColorIndex", "0"}, {"TypeIndex", "0"}}},
        {3001, {}, {}},
        {3002, {{"DirectionIndex", "1"}}, {{"DirectionIndex", "0"}}},
        {3003, {}, {}},
        {3004, {{"DirectionIndex", "1"}}, {{"DirectionIndex", "0"}}},
        {3005, {{"DirectionIndex", "2"}}, {{"DirectionIndex", "0"}}},
        {3006, {{"DirectionIndex", "3"}}, {{"DirectionIndex", "0"}}},
        {3007, {}, {}},
        {3008, {}, {}},
        {3009, {{"DirectionIndex", "3"}}, {{"DirectionIndex", "0"}}},
        {3010, {{"DirectionIndex", "2"}}, {{"DirectionIndex", "0"}}},
        {3011, {{"DirectionIndex", "5"}}, {{"DirectionIndex", "0"}}},
        {3012, {{"RecordingTime", "9"}}, {{"RecordingTime", "3"}}},
        {3013, {}, {}},
        {3014, {}, {}},
        {3015, {{"DirectionIndex", "2"}}, {{"DirectionIndex", "0"}}},
        {3016, {}, {}},
        {3017, {}, {}},
        {3018, {{"Character", "Hi 你好"}}, {{"Character", ""}}},
        {4001, {}, {}},
        {4002, {}, {}},
        {4003, {{"WaitTime", "0.25"}}, {{"WaitTime", "1"}}},
        {4004, {}, {}},
        {4005, {}, {}},
        {4006, {{"RepeatTimes", "7"}}, {{"RepeatTimes", "10"}}},
        {4007, {}, {}},
        {5001, {{"Operand1", "1.5"}, {"Operand2", "2"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5002, {{"Operand1", "9"}, {"Operand2", "-3"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5003, {{"Operand1", "2.5"}, {"Operand2", "4"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5004, {{"Operand1", "10"}, {"Operand2", "4"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5005, {{"Operand1", "1"}, {"Operand2", "2"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5006, {{"Operand1", "3"}, {"Operand2", "3"}}, {{"Operand1", ""}, {"Operand2", ""}}},
        {5007, {{"Operand1", "0.5"}, {"Operand2", "0.25"}}, {{"Operand1", ""}, {"Operand2", ""}}},
    };
    // The table is a static local, built on the first call, so the reference and the rows taken
    // from it stay valid between tests.
    return table;
}

void KindsTest::SetUp() {
    // The base fixture goes first, so the catalogue object is created in an editor that is already
    // set up.
    EditorTest::SetUp();
    storage = engine::GameObject::Create("Catalogue")->AddComponent<editor::palette::InstructionTypeItemStorage>();
}

program::SerializableInstructionItemPtr KindsTest::Item(int32_t code, std::vector<std::pair<std::string, std::string>> data, float x,
                                                       float y) {
    // Only type, position and data are filled in. Callers add nested blocks through Slot on the
    // returned item, before they open it.
    auto item = std::make_shared<program::SerializableInstructionItem>();
    item->instructionItemType = code;
    item->x = x;
    item->y = y;
    // Adds the pairs in the order given, which the comparisons with the table depend on.
    for (auto& [k, v] : data) item->AddData(k, v);
    return item;
}

editor::blocks::InstructionItemBase* KindsTest::Open(const program::SerializableInstructionItem& item) {
    auto* block = storage->MakeBlock(item, blockRoot->gameObject());
    // The new block gets one frame before the caller sees it, so checks run on a started block.
    Frames(1);
    return block;
}

}  // namespace bbtest
