// Twenty update passes against a server that drops connections at random points: whatever
// happens, the hot-update directory never holds a file whose MD5 differs from the local
// manifest's entry for it.
#include "e2e/HotUpdateEnv.h"
#include "resources/ResPreload.h"

using namespace resources;

namespace {
class HotUpdateFault : public bbtest::HotUpdateTest {};
}  // namespace

TEST_F(HotUpdateFault, DroppedConnectionsNeverLeaveMismatchedFiles) {
    // Two releases that replace each other's files, so every pass has work.
    for (int v = 0; v < 2; ++v) {
        std::string src = Src("v" + std::to_string(v));
        for (int i = 0; i < 6; ++i)
            Put(src + "/data/f" + std::to_string(i) + ".bin", std::string(20000 + 3000 * i, static_cast<char>('a' + v * 10 + i)));
        Publish(src, kApp, 7 + v);
    }
    mgr->appVersion = VersionData(kApp);
    mgr->verifyAlways = true;
    int succeeded = 0, failed = 0;
    for (int pass = 0; pass < 20; ++pass) {
        server->SetRandomDrop(0.25, static_cast<uint32_t>(pass + 1));
        ResUtil::remoteResVersion = 7 + pass % 2;
        auto* p = engine::GameObject::Create("pass")->AddComponent<ResPreload>();
        p->resPathType = ResPathType::Remote;
        p->manifestPath = ResUtil::GetRemoteManifestPath();
        bool over = false;
        p->checkedVersionHandler.Add([&](ResPreload* t, int64_t, int n) {
            if (n > 0) t->Preload();
        });
        p->completeHandler.Add([&](ResPreload*) {
            over = true;
            ++succeeded;
        });
        p->errorHandler.Add([&](ResPreload*) {
            over = true;
            ++failed;
        });
        p->netErrorHandler.Add([&] {
            over = true;
            ++failed;
        });
        p->CheckVersion();
        ASSERT_TRUE(RunUntil([&] { return over; }, 2000)) << "pass " << pass;
        Frame();  // the finished pass is destroyed at the end of its frame
        std::string bad;
        ASSERT_TRUE(HotMatchesManifest(&bad)) << "pass " << pass << ": " << bad;
    }
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(succeeded + failed, 20);
}
