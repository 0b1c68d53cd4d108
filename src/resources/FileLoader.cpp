/*
 * Downloads one URL in a coroutine and hands its bytes and text to completeHandler. Start rejects
 * an empty URL, otherwise Load begins the first attempt; Fetch then polls the request each frame
 * and tries again after an error or a stall. The loader destroys itself after success or the last
 * failure.
 */
#include "resources/FileLoader.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "resources/FetchLog.h"
#include "shell/DebugUtil.h"

namespace resources {
using shell::DebugUtil;

void FileLoader::Start() {
    if (_url.empty()) {
        if (errorHandler) errorHandler();
        engine::GameObject::Destroy(this);
        return;
    }
    Load();
}

void FileLoader::BeginAttempt() {
    _state = EResLoaderState::READY;
    _currentProgress = 0;
    _reLoadNum += 1;
    _lastProgressTime = engine::Time::realtimeSinceStartup();
}

void FileLoader::Load() {
    BeginAttempt();
    // Stops an earlier fetch, so two coroutines never work on the same _request.
    if (_routine) StopCoroutine(_routine);
    _routine = StartCoroutine(Fetch());
}

void FileLoader::SetProgress(float v) {
    // Only a changed value renews the stall clock, so a request stuck at 0.4 still runs into
    // ERR_TIMEOUT.
    if (v == _currentProgress) return;
    _currentProgress = v;
    _lastProgressTime = engine::Time::realtimeSinceStartup();
    if (progressHandler) progressHandler(v);
}

engine::Routine FileLoader::Fetch() {
    for (;;) {
        _request = engine::WebRequest::Get(_url);
        _request->Send();
        DebugUtil::MyLog("{0}", _url);
        std::string why;
        while (!_request->isDone() && _state != EResLoaderState::Error) {
            SetProgress(_request->progress());
            if (engine::Time::realtimeSinceStartup() - _lastProgressTime > ERR_TIMEOUT) {
                _state = EResLoaderState::Error;
                why = FetchLog::Stalled(ERR_TIMEOUT);
                break;
            }
            co_await engine::NextFrame();
        }
        if (_state != EResLoaderState::Error && !_request->error().empty()) {
            _state = EResLoaderState::Error;
            why = FetchLog::Reason(*_request);
        }
        if (_state != EResLoaderState::Error) {
            auto file = std::make_shared<FileObj>();
            file->bytes = _request->bytes();
            file->text = _request->text();
            _state = EResLoaderState::Complete;
            _request.reset();
            SetProgress(1.0f);
            if (completeHandler) completeHandler(file);
            engine::GameObject::Destroy(this);
            co_return;
        }
        DebugUtil::MyLogError("{0}加载失败", _url);
        FetchLog::Failed(_url, why);
        _request.reset();
        // _reLoadNum already counts the attempt that just failed: with _maxLoadNum at 3, the third
        // failure is the last.
        if (_reLoadNum >= _maxLoadNum) {
            if (errorHandler) errorHandler();
            engine::GameObject::Destroy(this);
            co_return;
        }
        DebugUtil::MyLogError("{0}加载失败…第{1}次尝试加载", _url, _reLoadNum);
        co_await engine::WaitForSeconds(1.0);
        // Clears the Error state, which would end the next attempt's loop at once, and restarts
        // the stall clock after the pause.
        BeginAttempt();
    }
}

void FileLoader::OnDestroy() {
    // Ends a transfer still running when the loader is destroyed early.
    if (_request) _request->Abort();
    _request.reset();
}

}  // namespace resources
