/*
 * Checks how projects are kept as files: ScratchProgrammingController saves and deletes them, and
 * the mostly static functions of ScratchProgrammingProxy find, list and read them. The directory
 * depends on the current robot index in shell::Adapter, which is shared state, so SetUp resets it
 * before creating the two components. Tests then save through the controller and look at the
 * result through the proxy, the file system or the captured log. Creating a proxy also clears old
 * temporary files, which one test uses to imitate a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

#include "platform/engine/scene/GameObject.h"
#include "program/IntRange.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "shell/Adapter.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace program;
namespace fs = std::filesystem;

// The smallest text that reads as a project: a list without blocks. It serves where the name or
// the file matters more than the content.
const std::string kEmpty = R"({"serializableInstructionItemList":[]})";

class ProjectStoreTest : public bbtest::LoopTest {
protected:
    // The base SetUp comes first because it prepares the data directory that the proxy works in.
    // Both components sit on one game object, and the fixture keeps only plain pointers to them.
    void SetUp() override {
        LoopTest::SetUp();
        shell::Adapter::Reset();
        auto* go = engine::GameObject::Create("services");
        proxy = go->AddComponent<ScratchProgrammingProxy>();
        controller = go->AddComponent<ScratchProgrammingController>();
    }
    ScratchProgrammingProxy* proxy = nullptr;
    ScratchProgrammingController* controller = nullptr;
};

TEST_F(ProjectStoreTest, DirectoriesPerRobotType) {
    const std::string root = dataDir().str() + "/projects/";
    EXPECT_EQ(ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath(), root + "Vesper0/");
    EXPECT_EQ(ScratchProgrammingProxy::GetCurrentRobotTypeDefaultProjectSavePath(), root + "default/Vesper0/");
    // The path is worked out from the index at each call, so the change takes effect at once:
    // index 0 gives Vesper0, index 3 gives Vesper3. The index is static, hence the reset at the
    // end for whatever runs next.
    shell::Adapter::currentRobotIndex = 3;
    EXPECT_EQ(ScratchProgrammingProxy::GetProjectFileFullPath("A"), root + "Vesper3/A");
    shell::Adapter::Reset();
}

// Before the first save the directory does not exist. Reading must treat this as an empty store
// and return an empty list, an empty text or null instead of failing.
TEST_F(ProjectStoreTest, NoDirectoryMeansNoProjects) {
    EXPECT_TRUE(ScratchProgrammingProxy::GetProjectNameList().empty());
    EXPECT_FALSE(ScratchProgrammingProxy::IsProjectNameExist("Program"));
    EXPECT_EQ(ScratchProgrammingProxy::GetProjectJsonString("Program"), "");
    EXPECT_EQ(ScratchProgrammingProxy::GetSerializableInstructionItemList("Program"), nullptr);
}

TEST_F(ProjectStoreTest, SaveListNewestFirstAndRemember) {
    bbtest::LogCapture cap;
    EXPECT_EQ(ScratchProgrammingProxy::LastSavedFileName(), "Program");
    EXPECT_EQ(ScratchProgrammingProxy::LastDownloadFileName(), "Program");
    int changes = 0;
    // Counts the notifications; the two saves below must give exactly two.
    proxy->onProjectListChangedDelegate.Add([&changes] { ++changes; });
    ASSERT_TRUE(controller->SaveProject("first", kEmpty));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // distinct creation times
    ASSERT_TRUE(controller->SaveProject("second", kEmpty));
    // Sorting by name would put "first" ahead, so this order can only come from the creation
    // times.
    EXPECT_EQ(ScratchProgrammingProxy::GetProjectNameList(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(ScratchProgrammingProxy::LastSavedFileName(), "second");
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(ScratchProgrammingProxy::IsProjectNameExist("first"));
    EXPECT_TRUE(cap.Contains("[SAVE PROJECT][Path = " + ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath() + "]"));
    ScratchProgrammingProxy::SetLastDownloadFileName("robot");
    EXPECT_EQ(ScratchProgrammingProxy::LastDownloadFileName(), "robot");
}

TEST_F(ProjectStoreTest, SavingAgainReplacesTheFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(controller->SaveProject("p", kEmpty));
    const std::string other = R"({"serializableInstructionItemList":[{"instructionItemType":1}]})";
    ASSERT_TRUE(controller->SaveProject("p", other));
    EXPECT_EQ(ScratchProgrammingProxy::GetProjectJsonString("p"), other);
    // Adding the bool counts the regular files. A temporary file left beside "p" would make it 2.
    size_t files = 0;
    for (auto& e : fs::directory_iterator(ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    // A leftover of an interrupted save is no project.
    std::ofstream(ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath() + ".p.tmpAbC123") << "partial";
    EXPECT_EQ(ScratchProgrammingProxy::GetProjectNameList(), std::vector<std::string>{"p"});
}

// What saves killed half-way left behind goes when the store starts again; a temporary file of
// a save that may still be under way, and the projects themselves, stay.
TEST_F(ProjectStoreTest, StaleFilesOfInterruptedSavesAreRemovedAtStart) {
    ASSERT_TRUE(controller->SaveProject("p", kEmpty));
    // A project whose own name starts with a dot. The cleanup must go by the whole temporary name
    // pattern, as a rule based on the dot alone would delete this project.
    ASSERT_TRUE(controller->SaveProject(".hidden", kEmpty));
    ASSERT_TRUE(controller->SaveProjectAsDefault(kEmpty));
    const std::string dir = ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath();
    // The directory of a robot type that is not the current one; the cleanup has to reach it and
    // the default project's directory too.
    const std::string other = dataDir().str() + "/projects/Vesper4/";
    const std::string def = ScratchProgrammingProxy::GetCurrentRobotTypeDefaultProjectSavePath();
    fs::create_directories(other);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<std::string> stale = {dir + ".p.tmpAbC123", dir + ".p.tmpx9Y8z7", other + ".Square.tmp000000",
                                      def + ".DEFAULT_PROJECT.tmpQwErTy"};
    for (const auto& f : stale) {
        // The unnamed stream is closed at the end of this statement, so the content is on file
        // before the time is set back. With a stream still open, a later flush would make the file
        // look new again.
        std::ofstream(f) << "partial";
        fs::last_write_time(f, old);
    }
    // Has the same name pattern as the stale files and differs only in its recent write time,
    // which is what marks a save that may still be running.
    const std::string fresh = dir + ".p.tmpNow123";
    std::ofstream(fresh) << "being written";

    bbtest::LogCapture cap;
    // Stands in for the end of the program. The controller was on the same object, so the old
    // pointers must not be used after this; the proxy is replaced by a new one, whose start does
    // the cleanup. The log capture is already in place to catch its message.
    engine::GameObject::DestroyImmediate(proxy->gameObject());
    proxy = engine::GameObject::Create("restart")->AddComponent<ScratchProgrammingProxy>();
    for (const auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(dir + "p"));
    EXPECT_TRUE(fs::exists(dir + ".hidden"));
    EXPECT_TRUE(fs::exists(def + ScratchProgrammingProxy::DEFAULT_PROJECT_FILE_NAME));
    // The four are two in the current directory, one under Vesper4 and one beside the default
    // project.
    EXPECT_TRUE(cap.Contains("removed 4 temporary file(s)"));
}

TEST_F(ProjectStoreTest, NamesThatWouldLeaveTheDirectoryAreRefused) {
    bbtest::LogCapture cap;
    ASSERT_TRUE(controller->SaveProject("keep", kEmpty));
    // Covers path separators of both kinds, the parent directory and the empty name. Saving,
    // deleting, path building and the existence check must all turn such a name down.
    for (const char* name : {"../outside", "a/b", "..", "", "c\\d"}) {
        SCOPED_TRACE(name);
        auto r = controller->SaveProject(name, kEmpty);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("cannot save the project"), std::string::npos);
        EXPECT_FALSE(controller->DeleteProject(name));
        EXPECT_EQ(ScratchProgrammingProxy::GetProjectFileFullPath(name), "");
        EXPECT_FALSE(ScratchProgrammingProxy::IsProjectNameExist(name));
    }
    // From projects/Vesper0/, "../outside" would end up here, and "a/b" would need the directory
    // checked next.
    EXPECT_FALSE(fs::exists(dataDir().path() / "projects" / "outside"));
    EXPECT_FALSE(fs::exists(dataDir().path() / "projects" / "Vesper0" / "a"));
    // A refused save must not replace the remembered name.
    EXPECT_EQ(ScratchProgrammingProxy::LastSavedFileName(), "keep");
    EXPECT_TRUE(cap.Contains("[SAVE PROJECT] refused"));
}

TEST_F(ProjectStoreTest, DefaultProjectLivesApartAndReadsBack) {
    bbtest::LogCapture cap;
    const std::string text = R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":1.5}]})";
    ASSERT_TRUE(controller->SaveProjectAsDefault(text));
    EXPECT_TRUE(cap.Contains("[SAVE DEFAULT PROJECT][Path = "));
    EXPECT_EQ(ScratchProgrammingProxy::GetDefaultProjectJsonString(), text);
    auto p = ScratchProgrammingProxy::GetDefaultProjectSerializableInstructionItemList();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Get(0)->x, 1.5f);
    // The default project is stored outside the directory that is listed, so it does not appear
    // among the user's projects.
    EXPECT_TRUE(ScratchProgrammingProxy::GetProjectNameList().empty());
}

TEST_F(ProjectStoreTest, AProjectNamedDefaultAndTheDefaultProjectDoNotCollide) {
    const std::string main = R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":2.5}]})";
    // Both orders are tried because whichever is saved first creates its file or directory first,
    // and a clash over the name "default" might show in one order only.
    for (bool defaultFirst : {true, false}) {
        SCOPED_TRACE(defaultFirst ? "default project saved first" : "project saved first");
        // Each pass starts without any projects; otherwise files from the first pass could hide a
        // failure in the second.
        fs::remove_all(ScratchProgrammingProxy::GetProjectsRootPath());
        if (defaultFirst) {
            ASSERT_TRUE(controller->SaveProjectAsDefault(main));
        }
        ASSERT_TRUE(controller->SaveProject("default", kEmpty));
        if (!defaultFirst) {
            ASSERT_TRUE(controller->SaveProjectAsDefault(main));
        }
        EXPECT_EQ(ScratchProgrammingProxy::GetProjectJsonString("default"), kEmpty);
        EXPECT_EQ(ScratchProgrammingProxy::GetDefaultProjectJsonString(), main);
        EXPECT_EQ(ScratchProgrammingProxy::GetProjectNameList(), std::vector<std::string>{"default"});
    }
}

TEST_F(ProjectStoreTest, DeleteAndUnreadableProjects) {
    bbtest::LogCapture cap;
    ASSERT_TRUE(controller->SaveProject("gone", kEmpty));
    // Saving does not check the text, so this succeeds, and the fault only shows as null when the
    // project is read.
    ASSERT_TRUE(controller->SaveProject("bad", "{not json"));
    EXPECT_EQ(ScratchProgrammingProxy::GetSerializableInstructionItemList("bad"), nullptr);
    ASSERT_TRUE(ScratchProgrammingProxy::GetSerializableInstructionItemList("gone"));
    EXPECT_TRUE(controller->DeleteProject("gone"));
    // Deleting a project that does not exist counts as success, since the wanted state is already
    // reached. A name that is not allowed gives false instead.
    EXPECT_TRUE(controller->DeleteProject("never-there"));
    EXPECT_FALSE(ScratchProgrammingProxy::IsProjectNameExist("gone"));
    EXPECT_TRUE(cap.Contains("[DELETE PROJECT][Path = "));
}

TEST_F(ProjectStoreTest, LooseStacksAndLongChainsComeBackFromTheStore) {
    SerializableInstructionItemList list;
    auto main = std::make_shared<SerializableInstructionItem>();
    main->instructionItemType = 1;
    SerializableInstructionItem* prev = main.get();
    // Thirty moves are enough for Write to leave the nested form, so the store is tested with flat
    // text. The speed equals the position in the chain, which lets the loop at the end check the
    // order.
    for (int i = 0; i < 30; ++i) {
        auto m = std::make_shared<SerializableInstructionItem>();
        m->instructionItemType = 1001;
        m->AddData("MoveDirectionIndex", "0");
        m->AddData("MoveSpeed", std::to_string(i));
        prev->Slot(Instruction::Link::Subsequent) = m;
        prev = m.get();
    }
    list.Add(main);
    auto loose = std::make_shared<SerializableInstructionItem>();
    loose->instructionItemType = 4005;
    loose->x = 300.5f;
    loose->Slot(Instruction::Link::Loop) = std::make_shared<SerializableInstructionItem>();
    loose->Slot(Instruction::Link::Loop)->instructionItemType = 2005;
    list.Add(loose);

    ASSERT_TRUE(controller->SaveProject("long", ProjectJson::Write(list)));
    auto back = ScratchProgrammingProxy::GetSerializableInstructionItemList("long");
    EXPECT_LT(fs::file_size(ScratchProgrammingProxy::GetProjectFileFullPath("long")), 20000u);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2u);
    EXPECT_EQ(back->Get(1)->x, 300.5f);
    EXPECT_EQ(back->Get(1)->Slot(Instruction::Link::Loop)->instructionItemType, 2005);
    const SerializableInstructionItem* it = back->Get(0).get();
    int moves = 0;
    // Steps before testing, so the main block itself is not counted, and stops at the first empty
    // Subsequent slot.
    while ((it = it->Slot(Instruction::Link::Subsequent).get())) {
        EXPECT_EQ(it->GetData("MoveSpeed"), std::to_string(moves));
        ++moves;
    }
    EXPECT_EQ(moves, 30);
}

TEST_F(ProjectStoreTest, OpenProjectCallbacks) {
    std::string opened;
    proxy->onOpenProjectDelegate.Add([&opened](const std::string& n) { opened = n; });
    // No project "mine" has been saved: the call just passes the name on to the subscribers.
    proxy->OnOpenProject("mine");
    EXPECT_EQ(opened, "mine");
}

TEST_F(ProjectStoreTest, FlagsAndChainCompletion) {
    proxy->SetIsRunning(true);
    EXPECT_TRUE(proxy->CanExecute());
    // The lock outweighs the running flag, which is still set here.
    proxy->SetIsLocked(true);
    EXPECT_FALSE(proxy->CanExecute());
    // No chain at all counts as complete, so a caller has nothing to wait for.
    EXPECT_TRUE(ScratchProgrammingProxy::IsInstructionChainExecuteComplete(nullptr));
}

TEST_F(ProjectStoreTest, IntRangeRules) {
    bbtest::LogCapture cap;
    // A minimum above the maximum is logged, and the given bounds are not used: 0 is then in
    // range, while 1 and 5 are not.
    IntRange bad(5, 1);
    EXPECT_TRUE(cap.Contains("Invalid Range5 ~ 1"));
    EXPECT_TRUE(bad.IsValueInRange(0));
    EXPECT_FALSE(bad.IsValueInRange(1));
    EXPECT_FALSE(bad.IsValueInRange(5));
    IntRange speed(0, 60);
    // The upper bound belongs to the range: 60 is accepted and 61 is not.
    EXPECT_TRUE(speed.IsValueInRange(60));
    EXPECT_FALSE(speed.IsValueInRange(61));
    EXPECT_EQ(speed.Max(), 60);
}

}  // namespace
