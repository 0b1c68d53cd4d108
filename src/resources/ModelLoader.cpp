/*
 * Downloads one model bundle, checks it against the remote model manifest, stores it and records
 * it in the local one. Fetch first looks for a usable local copy, then loops over download
 * attempts until one succeeds or the attempt limit is reached. _requesting is set around the
 * download and makes SetProgress hold back high values. Success leaves through Complete and final
 * failure through errorHandler; both destroy the loader.
 */
#include "resources/ModelLoader.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "resources/FetchLog.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "shell/ApplicationConfig.h"
#include "shell/DebugUtil.h"

namespace resources {
using shell::DebugUtil;

void ModelLoader::SetProgress(float value) {
    // An unchanged value does not refresh _lastProgressTime, which therefore marks the last real
    // movement.
    if (value == _currentProgress) return;
    _currentProgress = value;
    _lastProgressTime = engine::Time::realtimeSinceStartup();
    // Above 0.85 the value and its time are still recorded during a request, but not reported: 0.5
    // is passed on, 0.9 is not.
    if (!_requesting || value <= 0.85f) progressHandler.Invoke(this, value);
}

void ModelLoader::Complete() {
    // Cleared before SetProgress, which would otherwise hold back the value 1.
    _requesting = false;
    _state = EResLoaderState::Complete;
    SetProgress(1.0f);
    completeHandler.Invoke(this);
    engine::GameObject::Destroy(this);
}

engine::Routine ModelLoader::Fetch() {
    // startHandler runs once per loader, however many attempts follow.
    if (!_started) {
        _started = true;
        startHandler.Invoke(this);
    }
    auto* mgr = ResMgr::instance();
    const std::string sub = _resObj->_subPath;
    const std::string file = sub + ResUtil::ASSET_BUNDLE_SUFFIX;
    auto localEntry = [&]() -> const AssetInfo* {
        return mgr && mgr->localModelManifest ? mgr->localModelManifest->assetDic.Find(sub) : nullptr;
    };
    auto remoteEntry = [&]() -> const AssetInfo* {
        return mgr && mgr->remoteModelManifest ? mgr->remoteModelManifest->assetDic.Find(sub) : nullptr;
    };
    {
        const AssetInfo* l = localEntry();
        const AssetInfo* r = remoteEntry();
        std::string full;
        // The stored file is reused only if the local manifest lists it, its MD5 fits that entry,
        // and the remote manifest either has no entry or names the same MD5.
        if (l && ResUtil::ExistsInSandBox(file, full) && ResUtil::VerifyMD5(full, l->_md5) && (!r || r->_md5 == l->_md5)) {
            Complete();
            co_return;
        }
    }
    for (;;) {
        std::string url = ResUtil::GetRemotePath(file);
        _requesting = true;
        co_await Request(url);
        _requesting = false;
        // Looked up again after the wait, because the manager's manifests may have changed
        // meanwhile. A non-null r also proves that mgr is set, which the success branch relies on.
        const AssetInfo* r = remoteEntry();
        // Without either switch the reply is stored without an MD5 check, though it still needs a
        // remote entry.
        bool verify = shell::ApplicationConfig::isEncrypt() || (mgr && mgr->verifyAlways);
        bool ok = _state != EResLoaderState::Error && r && (!verify || ResUtil::VerifyMD5(_request->bytes(), r->_md5));
        if (ok) {
            // The file is stored before the manifest is updated, so a failed store cannot leave an
            // entry for content that was not saved.
            if (!ResUtil::Save2Local(file, _request->bytes())) ok = false;
        }
        if (ok) {
            if (!mgr->localModelManifest) mgr->localModelManifest = ManifestInfo{};
            mgr->localModelManifest->assetDic.Set(sub, *r);
            ResUtil::SaveModelManifest2Local(*mgr->localModelManifest);
            _request.reset();
            Complete();
            co_return;
        }
        std::string why = _state == EResLoaderState::Error ? _failReason
                          : !r                               ? std::string("not listed in the remote model manifest")
                          : "md5 mismatch or cannot be stored";
        _request.reset();
        DebugUtil::MyLogError("{0}加载失败", url);
        FetchLog::Failed(url, why);
        // A _maxTryLoadNum of 0 means retry without limit.
        if (_resObj->_maxTryLoadNum != 0 && _reLoadNum >= _resObj->_maxTryLoadNum) {
            errorHandler.Invoke(this);
            engine::GameObject::Destroy(this);
            co_return;
        }
        DebugUtil::MyLogError("{0}加载失败…第{1}次尝试加载", _resObj->ToString(), _reLoadNum);
        co_await engine::WaitForSeconds(1.0);
        // Clears the Error state left by the failed attempt, since ok is judged by it.
        _state = EResLoaderState::READY;
        BeginAttempt();
    }
}

}  // namespace resources
