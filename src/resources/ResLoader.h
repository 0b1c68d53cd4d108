#pragma once
// ResLoader: one queued fetch, a component under the resource manager's "_loaderRoot".
//
// Load() starts an attempt: request _fullPath, follow its progress each frame (no change for
// more than ERR_TIMEOUT seconds of real time = a failed attempt), then check the reply's MD5
// against the resource manager's remoteManifest (while verification is on) and store it in the
// temp directory under sub-path + suffix. A failed attempt waits 1 s and tries again until
// _maxTryLoadNum attempts were made (0 = no limit); then errorHandler. The loader destroys
// itself after completeHandler or errorHandler. A sub-path the remote manifest does not list
// cannot be checked: it is reported through errorHandler at once.
#include <memory>
#include <optional>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/EResLoaderState.h"
#include "resources/ResLoaderObj.h"

namespace resources {

class ResLoader : public engine::Component {
public:
    engine::CallbackList<void(ResLoader*)> startHandler;
    engine::CallbackList<void(ResLoader*, float)> progressHandler;
    engine::CallbackList<void(ResLoader*)> completeHandler;
    engine::CallbackList<void(ResLoader*)> errorHandler;

    static constexpr double ERR_TIMEOUT = 5.0;

    // Throws "ResLoader:: you must set ResObj before Load" without a ResLoaderObj and
    // "ResLoader:: is loading you can not reload it" unless READY.
    void Load();

    const ResLoaderObj& resObj() const { return *_resObj; }
    bool hasResObj() const { return _resObj.has_value(); }
    void SetResObj(ResLoaderObj o) { _resObj = std::move(o); }
    int reLoadNum() const { return _reLoadNum; }
    EResLoaderState state() const { return _state; }
    float currentProgress() const { return _currentProgress; }

    void OnDestroy() override;

protected:
    std::optional<ResLoaderObj> _resObj;
    int _reLoadNum = 0;
    EResLoaderState _state = EResLoaderState::READY;
    float _currentProgress = 0;
    double _lastProgressTime = 0;
    bool _started = false;
    std::shared_ptr<engine::WebRequest> _request;
    std::string _failReason;  // why the last attempt failed (for the log)
    engine::RoutineHandle _routine;

    virtual double StallLimit() const { return ERR_TIMEOUT; }
    virtual engine::Routine Fetch();
    // Sets the progress; a changed value records the time and reports it.
    virtual void SetProgress(float value);
    // The per-attempt reset of Load() (state, progress, count, time).
    void BeginAttempt();
    // Requests _fullPath and follows it until done, Error or a stall.
    engine::Routine Request(const std::string& url);
};

}  // namespace resources
