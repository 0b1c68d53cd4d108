// Every kind of the catalogue: its template, a block made from a saved item showing the saved
// values, and the same kind taken from the palette showing its defaults with its controls off.
#include <gtest/gtest.h>

#include "editor/drag/InstructionItemDrag.h"
#include "editor/kinds/KindsTestSupport.h"
#include "editor/kinds/ParameterInstructionItem.h"
#include "editor/kinds/ShowItem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "program/BlockKindCatalogue.h"
#include "support/LogCapture.h"

namespace {

using editor::blocks::InstructionItemBase;
using editor::kinds::ParameterInstructionItem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class BlockKindTableTest : public bbtest::KindsTest {};

// Pairs the two lists by index and keeps their order, so comparing the result with a table row
// also checks the order of the keys and catches extra or repeated ones.
Pairs DataOf(InstructionItemBase* block) {
    auto item = block->GetSerializableInstructionItem();
    const auto keys = item->serializableInstructionItemData.keys();
    const auto values = item->serializableInstructionItemData.values();
    Pairs out;
    for (size_t i = 0; i < keys.size(); ++i) out.emplace_back(keys[i], values[i]);
    return out;
}

// The first match wins. A missing key gives a text that names it, so a failed text comparison
// shows which key was absent. std::stoi throws on that text, so the key of an option list has to
// be in the data.
std::string Get(const Pairs& data, const std::string& key) {
    for (const auto& [k, v] : data)
        if (k == key) return v;
    return "<missing " + key + ">";
}

// What the block's controls show agrees with `data`; `interactable` is their state.
void ExpectControlsShow(InstructionItemBase* block, const Pairs& data, bool interactable) {
    // A block that is no ParameterInstructionItem returns here and passes with nothing checked.
    // The ASSERTs further down leave only this function, so the calling test goes on with its
    // remaining checks.
    auto* p = dynamic_cast<ParameterInstructionItem*>(block);
    if (!p) return;
    const auto& lists = p->model().optionLists();
    for (size_t i = 0; i < lists.size(); ++i) {
        engine::Dropdown* d = p->OptionControl(i);
        ASSERT_NE(d, nullptr) << block->instructionItemType << " list " << lists[i].name << " has no control";
        // A list's choice is stored as the text of its index: a stored "1" must give the dropdown
        // value 1 and the caption options[1].
        const int index = std::stoi(Get(data, lists[i].key));
        EXPECT_EQ(d->value(), index) << block->instructionItemType << " " << lists[i].key;
        // Has to come before the caption check, which indexes options. A negative index turns into
        // a huge number in the cast and is stopped here too.
        ASSERT_LT(static_cast<size_t>(index), d->options.size());
        EXPECT_EQ(d->captionText->text(), d->options[static_cast<size_t>(index)]);
        EXPECT_EQ(d->IsInteractable(), interactable) << block->instructionItemType;
    }
    const auto& fields = p->model().numberFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        ASSERT_NE(p->NumberText(i), nullptr) << block->instructionItemType << " field " << fields[i].name << " has no text";
        // Compared as text, not as a number, so a field showing "7.0" for a stored "7" fails.
        EXPECT_EQ(p->NumberText(i)->text(), Get(data, fields[i].key)) << block->instructionItemType;
        EXPECT_EQ(p->NumberButton(i)->IsInteractable(), interactable) << block->instructionItemType;
    }
    if (auto* show = dynamic_cast<editor::kinds::ShowItem*>(block)) {
        ASSERT_NE(show->displayCharacterInputField, nullptr);
        EXPECT_EQ(show->displayCharacterInputField->text(), Get(data, "Character"));
        EXPECT_EQ(show->displayCharacterInputField->IsInteractable(), interactable);
    }
}

TEST_F(BlockKindTableTest, EveryCodeYieldsItsOwnTemplateEachTime) {
    bbtest::LogCapture log;
    // The count is fixed on purpose of the loop: without it, a shorter catalogue would pass with
    // fewer kinds checked.
    ASSERT_EQ(program::BlockKindCatalogue::Kinds().size(), 50u);
    for (const program::BlockKind& kind : program::BlockKindCatalogue::Kinds()) {
        InstructionItemBase* t = storage->GetOriginal(kind.code());
        ASSERT_NE(t, nullptr) << kind.typeName;
        EXPECT_EQ(t->instructionItemType, kind.code()) << kind.typeName;
        EXPECT_EQ(t->GetComponent<editor::drag::InstructionItemDrag>()->instructionItemType, editor::blocks::InstructionItemInitType::Template);
        // Asking again must give the same object, so callers share one template per kind and a
        // change to it is seen by all of them.
        EXPECT_EQ(storage->GetOriginal(kind.code()), t) << kind.typeName;
        ASSERT_NE(t->Instruction(), nullptr) << kind.typeName;
        EXPECT_EQ(t->Instruction()->ItemType(), kind.type) << kind.typeName;
        EXPECT_TRUE(log.Contains(std::string("GetOriginal:") + kind.typeName));
    }
    EXPECT_EQ(storage->GetOriginal(9999), nullptr);
}

// For each kind the two blocks must differ just as the table row does: with code 1001 the palette
// block writes direction 0 and speed 50, the opened one direction 1 and speed 33. An opened block
// that ignored its data would show the defaults and fail.
TEST_F(BlockKindTableTest, ASavedItemShowsItsValuesAndThePaletteBlockItsDefaults) {
    ASSERT_EQ(bbtest::AllKindValues().size(), 50u);
    for (const auto& k : bbtest::AllKindValues()) {
        SCOPED_TRACE(k.code);
        const char* layout = editor::palette::InstructionTypeItemStorage::LayoutOf(k.code);
        ASSERT_NE(layout, nullptr);
        InstructionItemBase* fromPalette = Template(layout, 4, 8);
        InstructionItemBase* opened = Open(*Item(k.code, k.saved, 40, -60));
        ASSERT_NE(fromPalette, nullptr);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->instructionItemType, k.code);
        EXPECT_EQ(opened->instructionItemDrag()->instructionItemType, editor::blocks::InstructionItemInitType::Instance);
        EXPECT_EQ(DataOf(fromPalette), k.defaults);
        EXPECT_EQ(DataOf(opened), k.saved);
        ExpectControlsShow(fromPalette, k.defaults, false);
        ExpectControlsShow(opened, k.saved, true);
        const auto saved = opened->GetSerializableInstructionItem();
        // The position has to come back as given, with y still negative.
        EXPECT_EQ(saved->x, 40);
        EXPECT_EQ(saved->y, -60);
        // Both blocks go before the next kind is built, so pairs do not pile up on the canvas.
        fromPalette->Remove();
        opened->Remove();
        Frames(1);
    }
}

}  // namespace
