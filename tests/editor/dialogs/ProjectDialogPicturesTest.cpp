// Reference pictures of the project dialogs at 1280x800 in English and Chinese, and a fit check
// of every state on the other screen shapes (4:3 and portrait): every text inside the screen
// and inside its panel, no text larger than its box, no two buttons of a panel overlapping.
#include <cstdlib>

#include "editor/dialogs/DialogTestEnv.h"
#include "editor/dialogs/DownloadProjectView.h"
#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/ProjectItem.h"
#include "editor/dialogs/SaveProjectView.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "ui/Localization.h"

namespace {

using bbtest::ChainProject;
using editor::dialogs::DownloadProjectView;
using editor::dialogs::OpenProjectView;
using editor::dialogs::ProjectItem;
using editor::dialogs::SaveProjectView;

// Builds each dialog state from stored sample projects, lets the layout settle and measures where
// the texts and buttons ended up. Show opens the view and answers its root, the calling test runs
// further frames, and ExpectFits then reads the rectangles; both parameterised suites keep that
// order. The picture suite shows one state per test and ends by comparing the rendered frame. The
// shape suite goes through every state and language inside a single test, so it has to close the
// views and delete the stored projects before the next state.
enum class State { Save, NameExists, Open, SaveQuestion, FileOperation, Download, SaveFailed, DownloadFailed };

// Pairs a state with the label that ends up in failure messages and screenshot file names of the
// shape suite.
struct StateCase {
    const char* name;
    State state;
};

class ProjectDialogPictures : public bbtest::DialogTest {
protected:
    // Opens the dialog in `state`; answers the view's root.
    engine::GameObject* Show(State state) {
        // Each case returns from inside the switch, so a new State needs its own case here;
        // otherwise the nullptr at the end stops the calling test at its ASSERT_NE.
        switch (state) {
            case State::Save: {
                auto* v = SaveProjectView::Open(ChainProject({1001}));
                Frames(2);
                // Only the exact language "English" gets the Latin name. Both Chinese languages
                // get the Chinese one, so the field is also measured with Chinese glyphs.
                v->projectNameInputField->SetText(ui::Localization::Language() == "English" ? "Robot dance" : "机器人跳舞");
                return v->gameObject();
            }
            case State::NameExists: {
                // No name is typed in this state, so the project is stored under the name the
                // dialog is expected to propose. Confirming then meets an existing file and brings
                // up the replace question.
                EXPECT_TRUE(controller->SaveProject("Program", ChainProject({})));
                auto* v = SaveProjectView::Open(ChainProject({1001}));
                Frames(2);
                v->ClickConfirmButton();
                return v->gameObject();
            }
            case State::Open:
            case State::SaveQuestion:
            case State::FileOperation: {
                // Short, Chinese and overlong names share the list, so the item texts are measured
                // at both extremes of width.
                const char* names[] = {"Square dance", "Line follower", "Maze", "机器人跳舞", "A very long program name for tests"};
                for (const char* n : names) controller->SaveProject(n, ChainProject({1001}));
                // The workspace needs a block of its own: with only a head block, choosing a
                // project opens it at once and the save question never appears.
                workspace->current = ChainProject({1001});
                auto* v = OpenProjectView::Open();
                Frames(2);
                // The handlers are called directly instead of through a tap or a held pointer, so
                // no press time has to pass. front() relies on the projects saved above having
                // filled the list.
                if (state == State::SaveQuestion) v->OnClickProjectItemHandler(v->ProjectItems().front());
                if (state == State::FileOperation) v->OnLongPressProjectItemHandler(v->ProjectItems().front());
                return v->gameObject();
            }
            case State::Download:
            case State::DownloadFailed: {
                // Kinds 1005 and 3018 are live-only, so the dialog also shows its notice line and
                // that text takes part in the measurement.
                workspace->current = ChainProject({1001, 1005, 2007, 3018});
                auto* v = DownloadProjectView::Open();
                Frames(2);
                if (state == State::DownloadFailed) {
                    // A slash passes the check made per character and is refused only on confirm,
                    // which is what fills the failure line.
                    v->projectNameInputField->SetText("a/b");
                    v->ClickConfirmButton();
                    // Guards the setup: without a failure text the state would look like the plain
                    // download dialog and the fit check would prove nothing about the message.
                    EXPECT_NE(v->FailureLine(), "");
                }
                return v->gameObject();
            }
            case State::SaveFailed: {
                auto* v = SaveProjectView::Open(ChainProject({1001}));
                Frames(2);
                // Only the layout matters here, so the message is put straight into the label and
                // no save has to fail.
                v->failureText->SetText(ui::Localization::Get(SaveProjectView::SAVE_FAILED));
                return v->gameObject();
            }
        }
        return nullptr;
    }
    // Every visible text on screen, inside its panel and not larger than its box.
    void ExpectFits(engine::GameObject* root, const std::string& where) {
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        // Preferred text sizes are in canvas units while world rectangles are in screen pixels, so
        // they are multiplied by this factor before comparing. At a factor of 0.8 a preferred
        // width of 200 needs 160 pixels. The root itself must carry the Canvas.
        const float scale = root->GetComponent<engine::Canvas>()->scaleFactor();
        for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
            if (t->text().empty()) continue;
            const engine::Rect r = t->GetComponent<engine::RectTransform>()->worldRect();
            const std::string what = where + " " + t->gameObject()->name() + " \"" + t->text() + "\"";
            // Half a pixel of slack on each side keeps rounding in the layout from failing a text
            // that sits exactly on the edge.
            EXPECT_GE(r.x, -0.5f) << what;
            EXPECT_GE(r.y, -0.5f) << what;
            EXPECT_LE(r.x + r.width, w + 0.5f) << what;
            EXPECT_LE(r.y + r.height, h + 0.5f) << what;
            // Climbs to the nearest ancestor named "Panel" and stops there, so outer panels are
            // not considered. A text without such an ancestor is checked against the screen only.
            for (engine::GameObject* p = t->gameObject()->parent(); p; p = p->parent()) {
                if (p->name() != "Panel") continue;
                const engine::Rect pr = p->GetComponent<engine::RectTransform>()->worldRect();
                EXPECT_TRUE(r.x >= pr.x - 0.5f && r.y >= pr.y - 0.5f && r.x + r.width <= pr.x + pr.width + 0.5f &&
                            r.y + r.height <= pr.y + pr.height + 0.5f)
                    << what << " leaves its panel";
                break;
            }
            // A wrapped text keeps to its width and grows downwards, so its height is what can
            // overflow; an unwrapped one can only run out sideways.
            if (t->settings.wrap) {
                EXPECT_LE(t->preferredHeight() * scale, r.height + 1) << what << " is cut at the bottom";
            } else {
                EXPECT_LE(t->preferredWidth() * scale, r.width + 1) << what << " is cut at the side";
            }
        }
        // No two buttons of one panel overlap.
        auto buttons = root->GetComponentsInChildren<engine::Button>();
        // Answers null for a button outside any panel. Two such buttons compare as equal below and
        // are therefore checked against each other as well.
        auto panelOf = [](engine::Component* c) {
            engine::GameObject* p = c->gameObject()->parent();
            while (p && p->name() != "Panel") p = p->parent();
            return p;
        };
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                // Buttons of different panels may cover each other, as when a question panel lies
                // over the dialog behind it.
                if (panelOf(buttons[i]) != panelOf(buttons[j])) continue;
                const engine::Rect a = buttons[i]->GetComponent<engine::RectTransform>()->worldRect();
                const engine::Rect b = buttons[j]->GetComponent<engine::RectTransform>()->worldRect();
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis. Touching counts as apart: a button from 100 to 150 passes beside one
                // starting at 150, but not beside one starting at 149, since 150 is more than
                // 149.5.
                const bool apart = a.x + a.width <= b.x + 0.5f || b.x + b.width <= a.x + 0.5f ||
                                   a.y + a.height <= b.y + 0.5f || b.y + b.height <= a.y + 0.5f;
                EXPECT_TRUE(apart) << where << " " << buttons[i]->gameObject()->name() << " overlaps "
                                   << buttons[j]->gameObject()->name();
            }
    }
};

// The name serves both as the test's name and as the name of the reference picture, so renaming a
// case also means renaming its picture.
struct PictureCase {
    const char* name;
    State state;
    const char* language;
};
// googletest finds this overload through the parameter's namespace and prints the name in place of
// the struct's raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class DialogPicture : public ProjectDialogPictures, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(DialogPicture, MatchesReference) {
    const PictureCase& c = GetParam();
    // The language has to be set before Show, which picks its sample name by the current language.
    lang->SetLanguage(c.language);
    engine::GameObject* root = Show(c.state);
    ASSERT_NE(root, nullptr);
    Frames(3);
    // The fit check uses EXPECT, so a text that does not fit still lets the picture comparison run
    // and both results are reported.
    ExpectFits(root, c.name);
    renderer->Render();
    // An empty answer means a match; otherwise the answer itself is printed as the reason.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, c.name, 0.01), "");
}

// The two failure states and Traditional Chinese have no reference picture; the shape suite below
// covers them by measurement. googletest accepts only letters, digits and underscores in the
// generated names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogPicture,
    ::testing::Values(PictureCase{"save_project_view_en", State::Save, "English"},
                      PictureCase{"save_project_view_zh", State::Save, "ChineseSimplified"},
                      PictureCase{"save_project_name_exists_en", State::NameExists, "English"},
                      PictureCase{"save_project_name_exists_zh", State::NameExists, "ChineseSimplified"},
                      PictureCase{"open_project_view_en", State::Open, "English"},
                      PictureCase{"open_project_view_zh", State::Open, "ChineseSimplified"},
                      PictureCase{"open_project_save_question_en", State::SaveQuestion, "English"},
                      PictureCase{"open_project_save_question_zh", State::SaveQuestion, "ChineseSimplified"},
                      PictureCase{"open_project_file_operation_en", State::FileOperation, "English"},
                      PictureCase{"open_project_file_operation_zh", State::FileOperation, "ChineseSimplified"},
                      PictureCase{"download_project_view_en", State::Download, "English"},
                      PictureCase{"download_project_view_zh", State::Download, "ChineseSimplified"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
    const char* name;
    int width, height;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class DialogShape : public ProjectDialogPictures, public ::testing::WithParamInterface<ShapeCase> {
protected:
    // Runs after the base constructor has chosen 1280x800 and before SetUp, so the shape's size
    // wins in time. googletest already makes GetParam available in the constructor.
    DialogShape() {
        width = GetParam().width;
        height = GetParam().height;
    }
};

TEST_P(DialogShape, EveryStateFitsInEveryLanguage) {
    // Has to list every State by hand; an enumerator left out here is not measured on the other
    // shapes.
    const StateCase states[] = {{"save", State::Save},
                                {"name_exists", State::NameExists},
                                {"open", State::Open},
                                {"save_question", State::SaveQuestion},
                                {"file_operation", State::FileOperation},
                                {"download", State::Download},
                                {"save_failed", State::SaveFailed},
                                {"download_failed", State::DownloadFailed}};
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        lang->SetLanguage(language);
        for (const StateCase& s : states) {
            engine::GameObject* root = Show(s.state);
            ASSERT_NE(root, nullptr);
            Frames(3);
            ExpectFits(root, std::string(GetParam().name) + " " + language + " " + s.name);
            // Pictures are written only when the variable names a folder. The fit check needs the
            // layout alone, so rendering is skipped otherwise.
            if (const char* dir = std::getenv("BOTBLOCKS_DIALOG_SHOTS")) {
                renderer->Render();
                renderer->Screenshot(std::string(dir) + "/" + GetParam().name + "_" + language + "_" + s.name + ".png");
            }
            // A state may leave one or two views open, so each path is looked up before it is
            // closed.
            for (const char* path : {SaveProjectView::PATH, OpenProjectView::PATH, DownloadProjectView::PATH})
                if (mgr->GetView(path)) mgr->CloseView(path);
            Frames(1);
            // Leftover projects would appear in the next state's list, and a stored "Program"
            // could turn a plain save into the replace question. The views are closed first
            // because an open project list rebuilds on each deletion.
            for (const std::string& n : program::ScratchProgrammingProxy::GetProjectNameList()) controller->DeleteProject(n);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogShape,
                         ::testing::Values(ShapeCase{"wide_1280x800", 1280, 800}, ShapeCase{"tablet_1024x768", 1024, 768},
                                           ShapeCase{"portrait_800x1280", 800, 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
