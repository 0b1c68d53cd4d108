#pragma once
// FileLoader: fetches one whole file into memory (the server's version file). Starts when the
// engine starts it (the next frame). A failed or stalled attempt (no progress for ERR_TIMEOUT =
// 10 s of real time) is retried after 1 s until _maxLoadNum attempts were made; the loader
// destroys itself after completeHandler or errorHandler.
#include <functional>
#include <memory>

#include "platform/engine/scene/Component.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/EResLoaderState.h"
#include "resources/FileObj.h"

namespace resources {

class FileLoader : public engine::Component {
public:
    std::function<void(float)> progressHandler;
    std::function<void(std::shared_ptr<FileObj>)> completeHandler;
    std::function<void()> errorHandler;

    static constexpr double ERR_TIMEOUT = 10.0;

    void Start() override;
    void Load();
    void OnDestroy() override;

    int reLoadNum() const { return _reLoadNum; }
    int maxLoadNum() const { return _maxLoadNum; }
    void SetMaxLoadNum(int n) { _maxLoadNum = n; }
    EResLoaderState state() const { return _state; }
    float currentProgress() const { return _currentProgress; }
    const std::string& url() const { return _url; }
    void SetUrl(std::string u) { _url = std::move(u); }

private:
    int _reLoadNum = 0;
    int _maxLoadNum = 3;
    EResLoaderState _state = EResLoaderState::READY;
    float _currentProgress = 0;
    double _lastProgressTime = 0;
    std::string _url;
    std::shared_ptr<engine::WebRequest> _request;
    engine::RoutineHandle _routine;

    void BeginAttempt();
    void SetProgress(float v);
    engine::Routine Fetch();
};

}  // namespace resources
