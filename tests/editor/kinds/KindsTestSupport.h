#pragma once
// Shared by the block kind suites: the editor fixture with the catalogue of templates, and one
// saved item per kind with values other than the kind's defaults.
#include <string>
#include <utility>
#include <vector>

#include "editor/palette/InstructionTypeItemStorage.h"
#include "editor/support/EditorTest.h"
#include "program/ProjectFormat.h"

namespace bbtest {

struct KindValues {
    int32_t code;
    std::vector<std::pair<std::string, std::string>> saved;     // a saved item's data
    std::vector<std::pair<std::string, std::string>> defaults;  // what a palette block writes
};

// All 50 kinds in code order.
const std::vector<KindValues>& AllKindValues();

class KindsTest : public EditorTest {
protected:
    void SetUp() override;
    // A saved item of `code` at (x, y) with `data`.
    static program::SerializableInstructionItemPtr Item(int32_t code, std::vector<std::pair<std::string, std::string>> data = {},
                                                        float x = 0, float y = 0);
    // A placed block made from a saved item, started.
    editor::blocks::InstructionItemBase* Open(const program::SerializableInstructionItem& item);
    editor::palette::InstructionTypeItemStorage* storage = nullptr;
};

}  // namespace bbtest
