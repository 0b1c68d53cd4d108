#pragma once
// ResChecker: the start-up resource check (a component of the entry scene).
//
// First start after an installation or an application update ("app_version" differs from the
// installed version): delete the hot-update directory and fill it from the packaged data, then
// ask the administration server for permission (3 requests at most), read the server's version
// file, and when the server offers resources of this very application version, compare and
// download through ResPreload; otherwise finish offline. The update view shows each stage.
// Completion (once): the model manifest is taken, "app_version" stored, onCompleteHandler called,
// the update view closed and onCheckFinished told; then the component destroys itself.
//
// Without a configured public key (ManifestSigner) there is no hot update: the check ends offline
// after the packaged copy. Every downloaded file is checked against the signed manifest.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/web/WebRequest.h"
#include "shell/SingletonMono.h"

namespace resources {

class ResPreload;
class FileObj;

class ResChecker : public engine::Component {
public:
    std::function<void()> onCompleteHandler;
    static constexpr const char* APP_VERSION = "app_version";
    int _state = 0;
    static constexpr int MAX_REQUEST_TIMES = 3;
    int _requestTime = 0;
    float _currentProgress = 0;
    double _lastProgressTime = 0;
    static constexpr double ERR_TIMEOUT = 5.0;

    // Set at start by the layers above: the installed version text (the host's package version;
    // the packaged version without a host), clearing the loaded language pack, and who is told when
    // the check is over (the scripts take over).
    static inline std::function<std::string()> packVersionSource;
    static inline std::function<void()> clearLanguagePack;
    static inline engine::CallbackList<void()> onCheckFinished;

    void Start() override;
    void OnDestroy() override;
    bool completed() const { return _completed; }

private:
    std::shared_ptr<engine::WebRequest> _request;
    bool _completed = false;
    bool _finishing = false;
    std::string InstalledVersion() const;

    void Decompress();
    void OnDecompressCompared(ResPreload* target, int64_t totalLength, int totalNum);
    void OnDecompressDone(ResPreload* target);
    void OnDecompressFailed();
    void OnDecompressError(ResPreload* target);
    void CheckNetwork();
    void RequestPermission();
    engine::Routine PermissionRoutine();
    void LoadVersionFile();
    void OnVersionFile(std::shared_ptr<FileObj> file);
    void Fetch();
    void OnFetchCompared(ResPreload* target, int64_t totalLength, int totalNum);
    void StartDownload();
    void OnFetchDone(ResPreload* target);
    void OnModelManifestDone(bool ok);
    void OnFetchError(ResPreload* target);
    void OnFetchFailed();
    void NetworkWeak();
    void LoadLocalManifest();
    void CompleteLater();
    void Complete();
    ResPreload* AddPreload(int pathType, const std::string& manifestPath);
    void SubscribeFetchCompared(ResPreload* p);
    void UnsubscribeDownload(ResPreload* p);
};

}  // namespace resources
