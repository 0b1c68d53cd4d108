// Reference pictures of the editor screen at 1280 x 800 in English and Chinese: empty, with a
// program, locked, with the copy menu open.
#include <gtest/gtest.h>

#include "editor/workspace/WorkspaceTest.h"
#include "platform/engine/time/FrameLoop.h"
#include "ui/LocalizationController.h"

namespace {

using editor::blocks::InstructionItemBase;

// Head -> move -> If (distance sensor) { repeat 3 { move backwards } }, a free addition block.
program::SerializableInstructionItemPtr Item(int32_t code, float x = 0, float y = 0,
                                             std::vector<std::pair<std::string, std::string>> data = {}) {
    auto item = std::make_shared<program::SerializableInstructionItem>();
    item->instructionItemType = code;
    item->x = x;
    item->y = y;
    for (auto& [k, v] : data) item->AddData(k, v);
    return item;
}

program::SerializableInstructionItemList Program() {
    using L = program::Instruction::Link;
    auto head = Item(1, 240, -120);
    auto move = Item(1001, 0, 0, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}});
    auto branch = Item(4001);
    auto repeat = Item(4006, 0, 0, {{"RepeatTimes", "3"}});
    auto back = Item(1001, 0, 0, {{"MoveDirectionIndex", "1"}, {"MoveSpeed", "30"}});
    head->Slot(L::Subsequent) = move;
    move->Slot(L::Subsequent) = branch;
    branch->Slot(L::Condition) = Item(3004, 0, 0, {{"DirectionIndex", "0"}});
    branch->Slot(L::IfTrue) = repeat;
    repeat->Slot(L::Loop) = back;
    program::SerializableInstructionItemList list;
    list.Add(head);
    list.Add(Item(5001, 760, -200));
    return list;
}

class WorkspacePictures : public bbtest::WorkspaceTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        language = GetParam();
        WorkspaceTest::SetUp();
        OpenEditor();
    }
    std::string Name(const std::string& what) const {
        return "workspace_" + what + (std::string(GetParam()) == "English" ? "_en" : "_zh");
    }
    void LoadProgram() {
        view->LoadProject(Program());
        Frames(3);
        ASSERT_EQ(AllBlocks().size(), 7u);
    }
};

TEST_P(WorkspacePictures, Empty) {
    Frames(2);
    EXPECT_EQ(Picture(Name("empty")), "");
}

TEST_P(WorkspacePictures, WithAProgramAndThePaletteOpen) {
    LoadProgram();
    Tap(Element("Categories/LogicToggle"));
    Frames(10);
    EXPECT_EQ(Picture(Name("program")), "");
}

TEST_P(WorkspacePictures, Locked) {
    LoadProgram();
    Tap(Element("TopBar/Buttons/LockBtn"));
    Frames(2);
    EXPECT_EQ(Picture(Name("locked")), "");
}

TEST_P(WorkspacePictures, WithTheCopyMenu) {
    LoadProgram();
    InstructionItemBase* free = Top()[1];
    Press(On(free, 28, 24));  // on the block's picture, not on one of its fields
    Hold(1.2);
    Release();
    ASSERT_TRUE(Active("CopyMenu"));
    Frames(2);
    EXPECT_EQ(Picture(Name("copy_menu")), "");
}

// A program opened during a frame (a tap on a dialog's button) is shown laid out in that frame:
// the frame after shows the same.
TEST_P(WorkspacePictures, AnOpenedProgramIsLaidOutInItsFirstFrame) {
    Frames(2);
    renderer->Render();
    auto& loop = engine::FrameLoop::Main();
    uint64_t hook = 0;
    hook = loop.AddHook(engine::LoopPhase::Update, [&] {
        loop.RemoveHook(hook);
        view->LoadProject(Program());
    });
    Frames(1);
    renderer->Render();
    bbtest::TempDir tmp("bbfirst");
    const std::string first = (tmp / "first.png").string(), later = (tmp / "later.png").string();
    ASSERT_TRUE(renderer->Screenshot(first));
    Frames(5);
    renderer->Render();
    ASSERT_TRUE(renderer->Screenshot(later));
    EXPECT_EQ(bbtest::ComparePictures(first, later), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkspacePictures, ::testing::Values("English", "ChineseSimplified"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
