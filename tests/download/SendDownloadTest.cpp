/*
 * Sends programs with SendDownload and reads back the files it leaves in the local root directory.
 * A send compiles the tree and writes its 40-byte records to a file with the program's name, so
 * the tests can address a byte as record position times 40 plus its offset in the record. Sending
 * the same name again replaces the file, and names that would lead out of the root or into a
 * folder are turned down with an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/scene/GameObject.h"
#include "resources/ResUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {
using namespace bbtest::tree;
using download::ScratchDownloadController;
namespace fs = std::filesystem;

class SendDownloadTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        controller = engine::GameObject::Create("download")->AddComponent<ScratchDownloadController>();
        // Asked for after the base set-up; the tests join file names to it.
        root = resources::ResUtil::GetLocalRootDirectory();
    }
    ScratchDownloadController* controller = nullptr;
    std::string root;
};

TEST_F(SendDownloadTest, EmptyProgramWritesOneHundredTwentyBytesAndLogsTheRecords) {
    bbtest::LogCapture cap;
    auto main = Program({});
    ASSERT_TRUE(controller->SendDownload("Program", main.get()));
    const auto bytes = bbtest::ReadBytes(fs::path(root) / "Program");
    ASSERT_EQ(bytes.size(), 120u);
    EXPECT_EQ(bytes[6], 'A');
    // Second record, byte 10: the first letter of the program name.
    EXPECT_EQ(bytes[40 + 10], 'P');
    EXPECT_EQ(bytes[80 + 6], 'E');
    EXPECT_TRUE(cap.Contains("[Holm]Send download file[" + root + "/Program]"));
    EXPECT_EQ(cap.Count("[Holm][------ File Content ------]"), 2);
    EXPECT_TRUE(cap.Contains("[Holm][55,AA,97,00,00,00,41,50,"));
}

TEST_F(SendDownloadTest, TheSameNameTwiceReplacesTheFileWithNewSlots) {
    auto main = Program({Touch(), Move(0, 10)});
    ASSERT_TRUE(controller->SendDownload("Mine", main.get()));
    // Read before the second send, which replaces this file.
    const auto first = bbtest::ReadBytes(fs::path(root) / "Mine");
    ASSERT_TRUE(controller->SendDownload("Mine", main.get()));
    const auto second = bbtest::ReadBytes(fs::path(root) / "Mine");
    // Five records: header, name, touch, move and end.
    ASSERT_EQ(first.size(), 200u);
    ASSERT_EQ(second.size(), 200u);
    EXPECT_EQ(first[80 + 30], 0);  // the touch sensor's slot
    // The slot counter went on from the first send, so the same tree now saves its touch value in
    // slot 1.
    EXPECT_EQ(second[80 + 30], 1);
    EXPECT_NE(first, second);
    size_t files = 0;
    // Counts regular files directly in the root, so the test depends on the root holding none when
    // it starts.
    for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(SendDownloadTest, ANameThatWouldLeaveTheRootIsRefused) {
    bbtest::LogCapture cap;
    auto main = Program({Move(0, 1)});
    const int16_t slots = controller->CurrentRefIndex();
    // The backslash name is refused too, although a backslash is an ordinary file name character
    // on POSIX systems.
    for (const char* name : {"../escape", "a/b", "..", "", "x\\y"}) {
        SCOPED_TRACE(name);
        // The result converts to true or false and carries the reason in its error text.
        const auto r = controller->SendDownload(name, main.get());
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_EQ(controller->CurrentRefIndex(), slots);
    // Where "../escape" would have landed: beside the root, not in it.
    EXPECT_FALSE(fs::exists(fs::path(root).parent_path() / "escape"));
    EXPECT_FALSE(fs::exists(fs::path(root) / "a"));
    EXPECT_TRUE(cap.Contains("[Holm]Send download file refused"));
    // Names as typed otherwise, non-ASCII included.
    EXPECT_TRUE(controller->SendDownload("我的 程序", main.get()));
    EXPECT_TRUE(fs::exists(fs::path(root) / "我的 程序"));
}

}  // namespace
