/*
 * Runs one hot-update pass from coroutines and resource manager events. Loading the manifest leads
 * to a comparison that fills the set of differing entries; once preloading is requested, each
 * finished download shrinks that set, and emptying it triggers verification, copying and saving.
 * Success, failure and giving up go through End(), whose flag keeps late callbacks from acting on
 * a finished pass.
 */
#include "resources/ResPreload.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "resources/FetchLog.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "resources/SignedManifestFetch.h"
#include "shell/ApplicationConfig.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace resources {
using shell::DebugUtil;

namespace {
using CompleteDelegate = engine::Delegate<void(const std::string&)>;
using ProgressDelegate = engine::Delegate<void(const std::string&, float)>;
using ErrorDelegate = engine::Delegate<void(const std::string&, const ResLoaderObj&)>;
}  // namespace

// A missing or unreadable local manifest becomes an empty one, so Compare() then counts every
// remote entry as different.
void ResPreload::Awake() {
    if (auto* mgr = ResMgr::instance()) {
        auto local = ResUtil::GetManifestFromLocal();
        mgr->localManifest = local ? *local : ManifestInfo{};
    }
}

void ResPreload::CheckVersion() {
    if (_checkedVersion) return;
    _checkedVersion = true;
    LoadManifest();
}

void ResPreload::LoadManifest() {
    if (_loadRoutine) StopCoroutine(_loadRoutine);
    _loadRoutine = StartCoroutine(LoadManifestRoutine());
}

// _loadNumber passes the test at 0, 1, 2 and 3; at 4 the routine reports a network error and ends
// the pass. Being a member, it is not reset when LoadManifest() restarts the routine.
engine::Routine ResPreload::LoadManifestRoutine() {
    for (;;) {
        if (_loadNumber > MAX_TRY_NUMBER) {
            netErrorHandler.Invoke();
            End();
            co_return;
        }
        _loadNumber += 1;
        const std::string url = manifestPath;
        SignedManifestFetch fetch(url, resPathType == ResPathType::Remote);
        bool stalled = false;
        co_await fetch.WaitDoneOrStalled(_currentProgress, _lastProgressTime, ERR_TIMEOUT, stalled);
        if (stalled) {
            DebugUtil::MyLog("资源更新：remoteManifest加载失败:" + url);
            FetchLog::Failed(url, FetchLog::Stalled(ERR_TIMEOUT));
            continue;
        }
        if (!fetch.Succeeded()) {
            DebugUtil::MyLog("资源更新：remoteManifest加载失败:" + url);
            FetchLog::Failed(url, fetch.FailureReason());
            // An error can come back at once, so a short pause separates the attempts; a stall has
            // already used up ERR_TIMEOUT.
            co_await engine::WaitForSeconds(0.2);
            continue;
        }
        DebugUtil::MyLog("资源更新：remoteManifest加载成功:" + url);
        auto* mgr = ResMgr::instance();
        if (!mgr) co_return;
        auto m = ResUtil::GetManifestFromBytes(fetch.manifest()->bytes());
        mgr->remoteManifest = m ? *m : ManifestInfo{};
        DebugUtil::MyLog("资源更新：remoteManifest 资源版本号:" + mgr->remoteManifest->version);
        // Leftovers of an earlier pass must go before downloads start, because CopyFiles() later
        // takes everything it finds in the temp directory.
        ResUtil::DelTempLocal();
        StartCoroutine(Compare());
        co_return;
    }
}

engine::Routine ResPreload::Compare() {
    auto* mgr = ResMgr::instance();
    if (!mgr) co_return;
    _totalLength = 0;
    _diffAssetDic.Clear();
    _updatedAssetDic.Clear();
    if (!mgr->localManifest) mgr->localManifest = ManifestInfo{};
    // A copy, because the loop is suspended between frames and must not depend on the manager
    // keeping its manifest meanwhile.
    const ManifestInfo remote = *mgr->remoteManifest;
    int count = 0;
    for (const auto& key : remote.assetDic.Keys()) {
        const AssetInfo& entry = *remote.assetDic.Find(key);
        ++count;
        const AssetInfo* local = mgr->localManifest ? mgr->localManifest->assetDic.Find(key) : nullptr;
        std::string full;
        // The file is hashed last, only if the entries agree and it exists. ExistsInSandBox() must
        // come before VerifyMD5() because it fills full.
        bool current = local && *local == entry && ResUtil::ExistsInSandBox(entry._subPath + entry._suffix, full) &&
                       ResUtil::VerifyMD5(full, entry._md5);
        if (!current) {
            _diffAssetDic.Set(key, entry);
            _totalLength += entry._length;
        }
        // Spreads the hashing over frames: 90 entries yield after 30, 60 and 90.
        if (count % 30 == 0) co_await engine::NextFrame();
    }
    _totalNum = static_cast<int>(_diffAssetDic.size());
    _currentNum = 1;
    DebugUtil::MyLog("资源更新：检查更新结束_totalLength:{0},_totalNum{1}", _totalLength, _totalNum);
    checkedVersionHandler.Invoke(this, _totalLength, _totalNum);
    // A listener may have ended the pass during the call above, hence the _ended test. With
    // nothing to fetch no download would finish, so completion is reported here.
    if (_totalNum == 0 && !_ended) {
        DebugUtil::MyLog("资源更新：对比manifest文件之后，发现无资源更新");
        completeHandler.Invoke(this);
        End();
    }
}

std::string ResPreload::FullPathOf(const std::string& file) const {
    switch (resPathType) {
        case ResPathType::PackagedData: return ResUtil::GetPackagedPathByPlatform(file);
        case ResPathType::Remote: return ResUtil::GetRemotePath(file);
        default: return "";
    }
}

// Queues what _diffAssetDic holds now, so Compare() must have finished. The flag keeps a second
// call from subscribing the handlers again.
void ResPreload::Preload() {
    if (_isPreloading) return;
    _isPreloading = true;
    auto* mgr = ResMgr::instance();
    if (!mgr) return;
    mgr->completeAction.Add(CompleteDelegate::Member(this, &ResPreload::OnResComplete));
    mgr->progressAction.Add(ProgressDelegate::Member(this, &ResPreload::OnResProgress));
    mgr->errorAction.Add(ErrorDelegate::Member(this, &ResPreload::OnResError));
    // OnResComplete() removes entries from _diffAssetDic, so the walk uses a copy.
    AssetDic copy = _diffAssetDic;
    copy.ForEach([&](const std::string& key, const AssetInfo& a) {
        mgr->PushRes(ResLoaderObj(FullPathOf(a._subPath + a._suffix), key, 0, 3, a._suffix));
    });
    mgr->TryLoadRes();
}

void ResPreload::OnResProgress(const std::string&, float progress) { singleResProgressHandler.Invoke(this, progress); }

// Delegates are rebuilt from the same object and methods as in Preload(); the two lists must stay
// in step.
void ResPreload::RemoveSteps() {
    if (auto* mgr = ResMgr::instance()) {
        mgr->completeAction.Remove(CompleteDelegate::Member(this, &ResPreload::OnResComplete));
        mgr->progressAction.Remove(ProgressDelegate::Member(this, &ResPreload::OnResProgress));
        mgr->errorAction.Remove(ErrorDelegate::Member(this, &ResPreload::OnResError));
    }
}

void ResPreload::OnResComplete(const std::string& subPath) {
    auto* mgr = ResMgr::instance();
    if (!mgr || _ended) return;
    AssetInfo entry;
    if (const AssetInfo* d = _diffAssetDic.Find(subPath)) {
        entry = *d;
        _currentLength += d->_length;
    } else if (mgr->remoteManifest && mgr->remoteManifest->assetDic.Find(subPath)) {
        entry = *mgr->remoteManifest->assetDic.Find(subPath);
    } else {
        entry._subPath = subPath;
    }
    // _currentNum starts at 1, so the second of four files reports 2/4 = 0.5. Lengths are divided
    // by 1048576: 3145728 bytes are reported as 3.0.
    progressHandler.Invoke(this, static_cast<float>(_currentNum) / static_cast<float>(_totalNum), _currentNum, _totalNum,
                           static_cast<double>(_currentLength) / 1048576.0, static_cast<double>(_totalLength) / 1048576.0);
    _updatedAssetDic.Set(subPath, entry);
    _diffAssetDic.Remove(subPath);
    _currentNum += 1;
    if (!_diffAssetDic.empty()) return;

    // Reached only when no differing entry is left. Everything below runs once for the whole
    // batch.
    RemoveSteps();
    mgr->RemoveResLoader();
    DebugUtil::MyLog("资源更新：资源同步完成");

    // Each file must be present; its MD5 is compared only if one of these settings is on. The
    // whole batch is checked before the first copy, so a failure here leaves the installed files
    // untouched.
    bool verify = shell::ApplicationConfig::isEncrypt() || mgr->verifyAlways;
    for (const auto& key : _updatedAssetDic.Keys()) {
        const AssetInfo& a = *_updatedAssetDic.Find(key);
        std::string full;
        bool present = ResUtil::ExistsInTempDirectory(a._subPath + a._suffix, full);
        if (!present || (verify && !ResUtil::VerifyMD5(full, a._md5))) {
            DebugUtil::MyLog("资源更新：下载的资源合法性验证不正确：" + full);
            _updatedAssetDic.Clear();
            errorHandler.Invoke(this);
            End();
            return;
        }
    }
    _updatedAssetDic.Clear();
    // A file that could not be copied, or a manifest that could not be saved, fails the pass: it
    // must not be reported as done with the new resource version.
    if (!ResUtil::CopyFiles(ResUtil::GetLocalTempDirectory(), ResUtil::GetLocalRootDirectory(), "*.*",
                            SearchOption::AllDirectories)) {
        DebugUtil::MyLogError("hot update: copying into {0} failed", ResUtil::GetLocalRootDirectory());
        errorHandler.Invoke(this);
        End();
        return;
    }
    ResUtil::DelTempLocal();

    if (!mgr->localManifest) mgr->localManifest = ManifestInfo{};
    ManifestInfo local = *mgr->localManifest;
    const ManifestInfo& remote = *mgr->remoteManifest;
    local.appVersion = remote.appVersion;
    local.version = remote.version;
    // Merges instead of replacing: entries known only to the local manifest are kept.
    remote.assetDic.ForEach([&](const std::string& k, const AssetInfo& a) { local.assetDic.Set(k, a); });
    if (!ResUtil::SaveManifest2Local(local)) {
        errorHandler.Invoke(this);
        End();
        return;
    }
    // Set only after the save succeeded, so memory does not run ahead of the disk.
    mgr->localManifest = local;

    const int newVersion = shell::NumberText::ReadInt(local.version).value_or(0);
    int oldVersion = ResUtil::localResVersion();
    // Removes the file named after the old number, which is why oldVersion is read before the new
    // number is stored. With 5 stored and 7 on the server, file "5" goes.
    if (ResUtil::remoteResVersion != -1 && ResUtil::remoteResVersion != oldVersion) ResUtil::DelRes(std::to_string(oldVersion));
    if (ResUtil::remoteResVersion != -1 && ResUtil::remoteResVersion != newVersion)
        DebugUtil::MyLog("资源更新：服务器上Version.txt中的资源号跟mainfest中的资源号不相同");
    ResUtil::SetLocalResVersion(newVersion);
    mgr->resVersionOnlyDisplay = newVersion;
    mgr->remoteManifest.reset();
    completeHandler.Invoke(this);
    End();
}

// One failed download ends the whole pass; files already in the temp directory are not copied.
void ResPreload::OnResError(const std::string&, const ResLoaderObj&) {
    if (_ended) return;
    if (auto* mgr = ResMgr::instance()) mgr->RemoveResLoader();
    errorHandler.Invoke(this);
    End();
}

// The flag is set first, so a repeated call returns at once and the component is destroyed only
// once from here.
void ResPreload::End() {
    if (_ended) return;
    _ended = true;
    RemoveSteps();
    engine::GameObject::Destroy(this);
}

void ResPreload::OnDestroy() {
    _ended = true;
    checkedVersionHandler.Clear();
    progressHandler.Clear();
    singleResProgressHandler.Clear();
    completeHandler.Clear();
    errorHandler.Clear();
    netErrorHandler.Clear();
    RemoveSteps();
    StopAllCoroutines();
}

}  // namespace resources
