#pragma once
// Fixture of the project dialog suites: the view fixture at 1280x800 with the project store,
// the download service and a workspace double registered as the dialogs' host, plus injected
// taps, typing and long presses on the real layouts.
#include <memory>
#include <string>
#include <vector>

#include "download/ScratchDownloadController.h"
#include "editor/dialogs/IProjectDialogHost.h"
#include "program/ProjectFormat.h"
#include "program/ProjectWorkspace.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "ui/ViewTestEnv.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace bbtest {

// The workspace as the dialogs see it: a project text made into blocks.
class WorkspaceDouble : public editor::dialogs::IProjectDialogHost {
public:
    std::string GetCurrentProjectJsonString() override { return current; }
    bool isMainPanelEmpty() override;
    bool OpenProjectJsonString(const std::string& projectName, const std::string& projectJsonString) override;
    program::InstructionPtr AssembleMainProgramInstruction() override;

    std::string current;
    std::vector<std::string> opened;  // names of the projects opened, in order

private:
    std::unique_ptr<program::ProjectWorkspace> _blocks;
};

// A project text: a main block followed by one chain of blocks of the given kinds.
std::string ChainProject(const std::vector<int>& codes);

class DialogTest : public ViewTest {
protected:
    DialogTest() {
        width = 1280;
        height = 800;
    }
    void SetUp() override;
    void TearDown() override;

    // Pointer down and up on the centre of the element (one frame each, then one to settle).
    void Tap(engine::GameObject* element);
    void Tap(engine::Component* element);
    // Holds the pointer on the element for `seconds` of 0.02 s frames, then releases it.
    void Press(engine::GameObject* element, double seconds);
    // Focuses the input field and replaces its text by typing `text`.
    void TypeInto(engine::Component* inputField, const std::string& text);
    void PasteInto(engine::Component* inputField, const std::string& text);
    // Whether the tip shows `key`'s text right now.
    bool TipShows(const std::string& key);
    std::string ProjectFile(const std::string& name);

    program::ScratchProgrammingProxy* proxy = nullptr;
    program::ScratchProgrammingController* controller = nullptr;
    download::ScratchDownloadController* downloads = nullptr;
    std::shared_ptr<WorkspaceDouble> workspace;
};

}  // namespace bbtest
