/*
 * Lets dialog tests run against a workspace double that keeps its project as JSON text, and drives
 * the dialogs with injected input. SetUp creates the services and installs the double as the
 * current dialog host; TearDown removes it again. Opening a project parses the text, builds its
 * blocks and records the name, while assembling the main program builds afresh from the current
 * text. The input helpers queue pointer or key events and then run frames so that the engine
 * handles them, so they need a finished SetUp.
 */
#include "editor/dialogs/DialogTestEnv.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/views/AutoDestroyTipsView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "shell/Adapter.h"
#include "ui/Localization.h"

namespace bbtest {

namespace {

// Counts the block itself and, by recursion, everything in its slots, followers included; an empty
// slot is null and adds nothing.
size_t CountBlocks(const program::SerializableInstructionItem& item) {
    size_t n = 1;
    for (const auto& slot : item.slots)
        if (slot) n += CountBlocks(*slot);
    return n;
}

engine::Vector2 Centre(engine::GameObject* element) {
    const engine::Rect r = element->GetComponent<engine::RectTransform>()->worldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace

// A project that cannot be read counts as empty, and so does one with a single block: the main
// block alone gives 1 and true, while main plus one follower gives 2 and false.
bool WorkspaceDouble::isMainPanelEmpty() {
    auto r = program::ProjectJson::Read(current);
    if (!r.project) return true;
    size_t n = 0;
    for (const auto& item : r.project->serializableInstructionItemList) n += CountBlocks(*item);
    return n < 2;
}

// State changes only after both the parse and the build succeed, so a failed open leaves the
// earlier blocks, text and list of opened names as they were.
bool WorkspaceDouble::OpenProjectJsonString(const std::string& projectName, const std::string& projectJsonString) {
    auto r = program::ProjectJson::Read(projectJsonString);
    if (!r.project) return false;
    std::string error;
    auto blocks = program::ProjectWorkspace::FromProject(*r.project, {}, &error);
    if (!blocks) return false;
    _blocks = std::move(blocks);
    current = projectJsonString;
    opened.push_back(projectName);
    return true;
}

// Builds from the current text on each call, so a test may assign that text directly. If the build
// fails, the held blocks are replaced by null; if the parse fails, they stay.
program::InstructionPtr WorkspaceDouble::AssembleMainProgramInstruction() {
    auto r = program::ProjectJson::Read(current);
    if (!r.project) return nullptr;
    std::string error;
    _blocks = program::ProjectWorkspace::FromProject(*r.project, {}, &error);
    return _blocks ? _blocks->AssembleMainProgram() : nullptr;
}

std::string ChainProject(const std::vector<int>& codes) {
    program::SerializableInstructionItemPtr next;
    // Runs from the last code to the first so that each block can link to a follower that already
    // exists. Codes {1001, 4006} give main, then 1001, then 4006; with no codes the main block
    // stands alone.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        auto item = std::make_shared<program::SerializableInstructionItem>();
        item->instructionItemType = *it;
        item->Slot(program::Instruction::Link::Subsequent) = next;
        next = item;
    }
    auto main = std::make_shared<program::SerializableInstructionItem>();
    main->instructionItemType = 1;
    main->x = -300;
    main->y = 140;
    main->Slot(program::Instruction::Link::Subsequent) = next;
    program::SerializableInstructionItemList list;
    list.Add(main);
    return program::ProjectJson::Write(list);
}

void DialogTest::SetUp() {
    ViewTest::SetUp();
    shell::Adapter::Reset();
    auto* go = engine::GameObject::Create("services");
    proxy = go->AddComponent<program::ScratchProgrammingProxy>();
    controller = go->AddComponent<program::ScratchProgrammingController>();
    downloads = go->AddComponent<download::ScratchDownloadController>();
    workspace = std::make_shared<WorkspaceDouble>();
    // Starts with a readable project holding just the main block, which counts as an empty panel.
    workspace->current = ChainProject({});
    editor::dialogs::IProjectDialogHost::SetCurrent(workspace);
}

void DialogTest::TearDown() {
    // The host is cleared while the double still exists and before the base class tears down, the
    // reverse of the order in SetUp.
    editor::dialogs::IProjectDialogHost::SetCurrent({});
    workspace.reset();
    ViewTest::TearDown();
}

// The frame between press and release lets the engine see them in separate frames. A failed
// assertion leaves only this helper, so the calling test runs on.
void DialogTest::Tap(engine::GameObject* element) {
    ASSERT_NE(element, nullptr);
    const engine::Vector2 p = Centre(element);
    engine::Input::InjectPointerDown(p);
    Frames(1);
    engine::Input::InjectPointerUp(p);
    Frames(2);
}

void DialogTest::Tap(engine::Component* element) {
    ASSERT_NE(element, nullptr);
    Tap(element->gameObject());
}

void DialogTest::Press(engine::GameObject* element, double seconds) {
    ASSERT_NE(element, nullptr);
    const engine::Vector2 p = Centre(element);
    engine::Input::InjectPointerDown(p);
    // Frames are 0.02 s long; the time is rounded to the nearest frame and one is added, so 0.5 s
    // holds for 26 frames, just past the time asked for.
    Frames(static_cast<int>(seconds / 0.02 + 0.5) + 1);
    engine::Input::InjectPointerUp(p);
    Frames(2);
}

// The tap focuses the field, then select-all and Backspace clear it. The frame in between has the
// clearing handled before the new text arrives.
void DialogTest::TypeInto(engine::Component* inputField, const std::string& text) {
    Tap(inputField);
    engine::Input::InjectKey(engine::KeyCode::A, true);
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    Frames(1);
    engine::Input::InjectText(text);
    Frames(1);
}

void DialogTest::PasteInto(engine::Component* inputField, const std::string& text) {
    Tap(inputField);
    engine::Input::InjectKey(engine::KeyCode::A, true);
    engine::Input::InjectKey(engine::KeyCode::Backspace);
    Frames(1);
    // The clipboard must be filled before the paste key is sent, and it keeps this text
    // afterwards.
    engine::Input::SetClipboardText(text);
    engine::Input::InjectKey(engine::KeyCode::V, true);
    Frames(1);
}

bool DialogTest::TipShows(const std::string& key) {
    // A tip that exists but is inactive or on another layer does not count as showing. The text is
    // compared with the localized string for the key.
    auto* tip = mgr->GetView<editor::views::AutoDestroyTipsView>(editor::views::AutoDestroyTipsView::PATH);
    return tip && tip->gameObject()->activeInHierarchy() && tip->gameObject()->layer() == engine::LAYER_UI &&
           tip->tipsText && tip->tipsText->text() == ui::Localization::Get(key);
}

std::string DialogTest::ProjectFile(const std::string& name) {
    std::ifstream in(program::ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath() + name, std::ios::binary);
    // The marker tells an absent file from an empty one, which gives an empty string.
    if (!in) return "<missing>";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace bbtest
