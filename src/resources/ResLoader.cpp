/*
 * Runs one download from request to stored file as a coroutine. Load starts Fetch, which loops
 * over attempts: Request drives the web request frame by frame and reports its outcome through
 * _state and _failReason, then Fetch checks and stores the reply. BeginAttempt must run before
 * each attempt, because it counts the attempt and restarts the stall clock. A path that ends the
 * work calls completeHandler or errorHandler first and destroys the loader afterwards, so handlers
 * still see a live object.
 */
#include "resources/ResLoader.h"

#include <stdexcept>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "resources/FetchLog.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "shell/ApplicationConfig.h"
#include "shell/DebugUtil.h"

namespace resources {
using shell::DebugUtil;

void ResLoader::BeginAttempt() {
    _state = EResLoaderState::Loading;
    _currentProgress = 0;
    _reLoadNum += 1;
    _lastProgressTime = engine::Time::realtimeSinceStartup();
}

void ResLoader::Load() {
    if (!_resObj) throw std::runtime_error("ResLoader:: you must set ResObj before Load");
    if (_state != EResLoaderState::READY) throw std::runtime_error("ResLoader:: is loading you can not reload it");
    BeginAttempt();
    if (_routine) StopCoroutine(_routine);
    _routine = StartCoroutine(Fetch());
}

// Only a changed value moves _lastProgressTime, so a transfer stuck at one value runs into the
// stall limit in Request even though this is called each frame.
void ResLoader::SetProgress(float value) {
    if (value == _currentProgress) return;
    _currentProgress = value;
    _lastProgressTime = engine::Time::realtimeSinceStartup();
    progressHandler.Invoke(this, value);
}

engine::Routine ResLoader::Request(const std::string& url) {
    _request = engine::WebRequest::Get(url);
    _request->Send();
    _failReason.clear();
    DebugUtil::MyLog("{0}", url);
    while (!_request->isDone() && _state != EResLoaderState::Error) {
        SetProgress(_request->progress());
        if (engine::Time::realtimeSinceStartup() - _lastProgressTime > StallLimit()) {
            _state = EResLoaderState::Error;
            _failReason = FetchLog::Stalled(StallLimit());
            break;
        }
        co_await engine::NextFrame();
    }
    // A stall has already set its own reason, so the request's error is looked at only when the
    // state is not Error yet.
    if (_state != EResLoaderState::Error && !_request->error().empty()) {
        _state = EResLoaderState::Error;
        _failReason = FetchLog::Reason(*_request);
    }
}

engine::Routine ResLoader::Fetch() {
    // Listeners hear of the start once per loader; later attempts in the loop below do not repeat
    // it.
    if (!_started) {
        _started = true;
        startHandler.Invoke(this);
    }
    for (;;) {
        const ResLoaderObj obj = *_resObj;
        co_await Request(obj._fullPath);
        // _reLoadNum already counts the current attempt: with _maxTryLoadNum 3, the failures with
        // counts 1 and 2 are retried and the one with count 3 ends the loader.
        bool exhausted = obj._maxTryLoadNum != 0 && _reLoadNum >= obj._maxTryLoadNum;
        if (_state == EResLoaderState::Error) {
            DebugUtil::MyLogError("{0}加载失败", obj._fullPath);
            FetchLog::Failed(obj._fullPath, _failReason.empty() ? std::string("stopped") : _failReason);
            _request.reset();
            if (exhausted) {
                errorHandler.Invoke(this);
                engine::GameObject::Destroy(this);
                co_return;
            }
            DebugUtil::MyLogError("{0}加载失败…第{1}次尝试加载", obj.ToString(), _reLoadNum);
        } else {
            auto* mgr = ResMgr::instance();
            const AssetInfo* entry = mgr && mgr->remoteManifest ? mgr->remoteManifest->assetDic.Find(obj._subPath) : nullptr;
            if (!entry) {
                // Nothing to check the reply against: report the file instead of waiting forever.
                DebugUtil::MyLogError("{0} is not listed in the remote manifest", obj._subPath);
                _request.reset();
                errorHandler.Invoke(this);
                engine::GameObject::Destroy(this);
                co_return;
            }
            // mgr needs no null test here, since an entry can only have come from its manifest.
            bool verify = shell::ApplicationConfig::isEncrypt() || mgr->verifyAlways;
            if (!verify || ResUtil::VerifyMD5(_request->bytes(), entry->_md5)) {
                // A failed store is final and is not retried, whatever number of attempts is left.
                if (!ResUtil::Save2TempLocal(obj._subPath + obj._suffix, _request->bytes())) {
                    FetchLog::Failed(obj._fullPath, "cannot be stored in the temp directory");
                    _request.reset();
                    _state = EResLoaderState::Error;
                    errorHandler.Invoke(this);
                    engine::GameObject::Destroy(this);
                    co_return;
                }
                _state = EResLoaderState::Complete;
                SetProgress(1.0f);
                completeHandler.Invoke(this);
                _request.reset();
                engine::GameObject::Destroy(this);
                co_return;
            }
            _request.reset();
            FetchLog::Failed(obj._fullPath, "md5 mismatch");
            if (exhausted) {
                errorHandler.Invoke(this);
                engine::GameObject::Destroy(this);
                co_return;
            }
            DebugUtil::MyLogError("{0}md5校验失败…第{1}次尝试加载", obj.ToString(), _reLoadNum);
        }
        co_await engine::WaitForSeconds(1.0);
        // The loop goes on in the same coroutine, so it resets the state itself instead of calling
        // Load, which would stop this very routine.
        _state = EResLoaderState::READY;
        BeginAttempt();
    }
}

void ResLoader::OnDestroy() {
    if (_request) _request->Abort();
    _request.reset();
}

}  // namespace resources
