// The update view on its packaged layout at every stage: reference pictures at 1280x800 in
// English and Chinese, and at three screen sizes in every language nothing is clipped, off
// screen or overlapping.
#include <ostream>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Slider.h"
#include "resources/DownloadView.h"
#include "resources/ResMgr.h"
#include "support/UiTestSupport.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

using resources::DownloadState;
using resources::DownloadView;

namespace {

// Pairs each stage with the part of the picture name that stands for it. The list is built on the
// first call, so it is ready for the parameter generator as well as for test bodies, whatever the
// order of static initialisation.
const std::vector<std::pair<DownloadState, const char*>>& Stages() {
    static const std::vector<std::pair<DownloadState, const char*>> s = {
        {DownloadState::Decompress, "decompress"},   {DownloadState::CheckNetwork, "check_network"},
        {DownloadState::GetVersionInfo, "get_version_info"}, {DownloadState::CheckUpdate, "check_update"},
        {DownloadState::NeedUpdate, "need_update"},  {DownloadState::Downloading, "downloading"},
        {DownloadState::UpdateFail, "update_fail"},
    };
    return s;
}

struct Screen {
    int width, height;
};

// Opens the update view through the UI manager with real localized texts but without a check: a
// test sets the stage itself, so no server is involved.
class UpdateViewFixture : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::GameObject::Create("ResMgr")->AddComponent<resources::ResMgr>();
        lang = engine::GameObject::Create("LocalizationController")->AddComponent<ui::LocalizationController>();
        auto* root = engine::RectTransform::Create("UIRoot");
        camera->gameObject()->SetParent(root->gameObject());
        mgr = root->gameObject()->AddComponent<ui::UIManager>();
        // A static hook through which the view gets its texts. It has to be set before a view
        // opens, and TearDown clears it because it would outlive the test.
        DownloadView::localize = [](const std::string& key) { return ui::LocalizationController::Get(key); };
    }
    void TearDown() override {
        DownloadView::localize = nullptr;
        UiTest::TearDown();
    }
    // Opens the view and shows `state` as the check would, with sample figures.
    DownloadView* Show(DownloadState state, const std::string& language) {
        // The language is chosen before the view opens, so its texts are in that language from the
        // start.
        lang->SetLanguage(language);
        auto* go = mgr->OpenView(DownloadView::PREFAB_PATH);
        auto* v = go ? go->GetComponent<DownloadView>() : nullptr;
        // A null result means the view could not be opened or carries no DownloadView; callers
        // assert on it.
        if (!v) return nullptr;
        v->SetDownloadState(state);
        // The stage is set first, then its figures. They agree with each other: 4 of 10 files is
        // 0.4 here, and 3 of 10 is 0.3 below, with 1.5 of 6.0 in size.
        if (state == DownloadState::Decompress) v->UpdateLoadProgress(nullptr, 0.4f, 4, 10, 0, 0);
        if (state == DownloadState::Downloading) v->UpdateLoadProgress(nullptr, 0.3f, 3, 10, 1.5, 6.0);
        Frames(3);
        return v;
    }
    ui::LocalizationController* lang = nullptr;
    ui::UIManager* mgr = nullptr;
};

// ---- reference pictures

struct Shot {
    DownloadState state;
    std::string name, language;
};
// Found by the test framework through argument lookup, so failures print the picture's name
// instead of raw bytes.
void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

// Two languages for each of the seven stages make 14 pictures, with names such as
// download_view_need_update_en.
std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (auto& [state, name] : Stages()) {
        out.push_back({state, std::string("download_view_") + name + "_en", "English"});
        out.push_back({state, std::string("download_view_") + name + "_zh", "ChineseSimplified"});
    }
    return out;
}

class UpdateViewPicture : public UpdateViewFixture, public ::testing::WithParamInterface<Shot> {
public:
    // The framework constructs the fixture before it calls SetUp, so the size is in place when the
    // screen is made.
    UpdateViewPicture() {
        width = 1280;
        height = 800;
    }
};

TEST_P(UpdateViewPicture, MatchesReference) {
    ASSERT_NE(Show(GetParam().state, GetParam().language), nullptr);
    renderer->Render();
    // The comparison returns a description of the difference; an empty string means a match.
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, GetParam().name, 0.01), "");
}

// The picture name becomes the test name. Such names may hold only letters, digits and
// underscores, which the parts put together in Shots() keep to.
INSTANTIATE_TEST_SUITE_P(Stages, UpdateViewPicture, ::testing::ValuesIn(Shots()),
                         [](const auto& info) { return info.param.name; });

// ---- the spinner goes round on the frame loop, one dot per 1/6.4 s, clockwise

class UpdateViewSpinner : public UpdateViewFixture {};

TEST_F(UpdateViewSpinner, ShadesMoveClockwiseWhileItShows) {
    DownloadView* v = Show(DownloadState::CheckUpdate, "English");
    ASSERT_NE(v, nullptr);
    auto* wheel = v->gameObject()->Find("Content/Spinner/Wheel");
    ASSERT_NE(wheel, nullptr);
    // Finds the dot with the highest alpha. The comparison is strict, so between equal dots the
    // first one wins.
    auto darkest = [&] {
        size_t best = 0;
        for (size_t k = 0; k < wheel->childCount(); ++k)
            if (wheel->GetChild(k)->GetComponent<engine::Graphic>()->color().a >
                wheel->GetChild(best)->GetComponent<engine::Graphic>()->color().a)
                best = k;
        return best;
    };
    const size_t n = wheel->childCount();
    ASSERT_EQ(n, 8u);
    // Time for the mark to move by one dot: a full turn passes n dots, so turns per second times n
    // is the number of steps per second. At 6.4 steps that is about 0.156 s.
    const double stepTime = 1.0 / (DownloadView::SPINNER_TURNS_PER_SECOND * n);
    // A frame of zero length brings the shades up to date without moving the wheel on.
    Frames(1, 0.0);
    size_t start = darkest();
    // Dots are laid out anticlockwise: a clockwise step goes to the previous one.
    Frames(1, stepTime * 1.01);
    // Adding n first keeps the unsigned subtraction from wrapping: from dot 0 with n = 8 the
    // result is 7.
    EXPECT_EQ(darkest(), (start + n - 1) % n);
    Frames(1, stepTime);
    EXPECT_EQ(darkest(), (start + n - 2) % n);
    // Hidden, it stays still.
    v->SetDownloadState(DownloadState::NeedUpdate);
    size_t still = darkest();
    // Three steps' worth of time would shift the darkest dot by three if the hidden wheel still
    // turned.
    Frames(3, stepTime);
    EXPECT_EQ(darkest(), still);
}

// ---- every stage fits every screen

class UpdateViewFits : public UpdateViewFixture, public ::testing::WithParamInterface<Screen> {
public:
    UpdateViewFits() {
        width = GetParam().width;
        height = GetParam().height;
    }
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// Visits a parent before its children and leaves out go itself. Inactive objects are visited too,
// so callers filter them.
void ForEachDescendant(engine::GameObject* go, const std::function<void(engine::GameObject*)>& f) {
    for (const auto& c : go->children()) {
        f(c.get());
        ForEachDescendant(c.get(), f);
    }
}

// Starts at b's parent, so an object is not its own ancestor.
bool IsAncestor(engine::GameObject* a, engine::GameObject* b) {
    for (auto* p = b->parent(); p; p = p->parent())
        if (p == a) return true;
    return false;
}

TEST_P(UpdateViewFits, NothingClippedOffScreenOrOverlapping) {
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        for (auto& [state, stageName] : Stages()) {
            SCOPED_TRACE(std::string(language) + " " + stageName);
            DownloadView* v = Show(state, language);
            ASSERT_NE(v, nullptr);
            // What a child sees: every text, button, bar and picture that is shown.
            std::vector<engine::GameObject*> items;
            ForEachDescendant(v->gameObject(), [&](engine::GameObject* go) {
                if (!go->activeInHierarchy()) return;
                // A text directly below a button is its label. The button stands for it in the
                // list, and the label is measured against its own rectangle further down.
                bool inButton = go->parent() && go->parent()->GetComponent<engine::Button>();
                if ((go->GetComponent<engine::Text>() && !inButton) || go->GetComponent<engine::Button>() ||
                    go->GetComponent<engine::Slider>() || go->name() == "Icon" || go->name() == "Wheel")
                    items.push_back(go);
            });
            // Guards the loops below, which would pass without testing anything if the view showed
            // nothing.
            EXPECT_GE(items.size(), 2u);
            for (auto* go : items) {
                auto* rt = go->GetComponent<engine::RectTransform>();
                engine::Rect w = rt->worldRect();
                // Half a unit is allowed at the far edges for rounding in the layout.
                EXPECT_TRUE(w.xMin() >= 0 && w.yMin() >= 0 && w.xMax() <= width + 0.5f && w.yMax() <= height + 0.5f)
                    << go->name() << " leaves the screen";
                if (auto* t = go->GetComponent<engine::Text>()) {
                    EXPECT_FALSE(t->text().empty()) << go->name() << " shows no text";
                    // Text that needs more height than its rectangle has would be cut off.
                    EXPECT_LE(t->preferredHeight(), rt->rect().height + 0.5f) << go->name() << ": " << t->text();
                    // Width is checked only for text that does not wrap; wrapped text breaks at
                    // the edge, and what does not fit shows up as height.
                    if (!t->settings.wrap) {
                        EXPECT_LE(t->preferredWidth(), rt->rect().width + 0.5f) << go->name() << ": " << t->text();
                    }
                }
                for (auto* b : go->GetComponentsInChildren<engine::Text>()) {
                    // The search includes the object itself, whose own text is measured above.
                    if (b->gameObject() == go) continue;
                    auto* brt = b->GetComponent<engine::RectTransform>();
                    EXPECT_LE(b->preferredWidth(), brt->rect().width + 0.5f) << go->name() << " label: " << b->text();
                    EXPECT_LE(b->preferredHeight(), brt->rect().height + 0.5f) << go->name() << " label: " << b->text();
                }
            }
            for (size_t i = 0; i < items.size(); ++i)
                for (size_t j = i + 1; j < items.size(); ++j) {
                    // A parent and its descendant cover the same area by design, so only unrelated
                    // items are compared.
                    if (IsAncestor(items[i], items[j]) || IsAncestor(items[j], items[i])) continue;
                    engine::Rect a = items[i]->GetComponent<engine::RectTransform>()->worldRect();
                    engine::Rect b = items[j]->GetComponent<engine::RectTransform>()->worldRect();
                    // Items must overlap by more than half a unit in both directions. If a ends at
                    // x = 100 and b begins at 99.6, then 99.6 < 99.5 is false and they count as
                    // side by side.
                    bool overlap = a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
                                   b.yMin() < a.yMax() - 0.5f;
                    EXPECT_FALSE(overlap) << items[i]->name() << " overlaps " << items[j]->name();
                }
            // Closed and given a frame, so that the next stage starts from a newly opened view and
            // not from what this one left.
            mgr->CloseView(DownloadView::PREFAB_PATH);
            Frames(1);
        }
    }
}

// Each screen goes through three languages with seven stages, so 21 openings per test; the two
// landscape sizes differ in proportion and the third is portrait.
INSTANTIATE_TEST_SUITE_P(Screens, UpdateViewFits,
                         ::testing::Values(Screen{1280, 800}, Screen{1024, 768}, Screen{800, 1280}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
