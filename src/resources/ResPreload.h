#pragma once
// ResPreload: one pass of the hot update. CheckVersion() loads the manifest at manifestPath
// (packaged data or server; up to 4 attempts, a stall of 5 s or an error each count), compares
// it with the local manifest (an entry is current when the local manifest has the same sub-path
// and MD5 and the file in the hot-update directory has that MD5), and reports the differences.
// Preload() fetches them one by one through the resource manager's queue into the temp
// directory, verifies every file, copies them into the hot-update directory, merges and saves the
// local manifest and stores the new resource version. The component destroys itself at the end
// of its pass.
//
// Server manifests must carry a valid Ed25519 signature ("<manifest>.sig") under the configured
// public key; a missing or wrong signature counts as a failed load. Packaged manifests are part
// of the installed application and are not signed.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/ManifestInfo.h"
#include "resources/ResLoaderObj.h"
#include "resources/ResPathType.h"
#include "shell/SingletonMono.h"

namespace resources {

class ResPreload : public shell::SingletonMono<ResPreload> {
public:
    engine::CallbackList<void(ResPreload*, int64_t, int)> checkedVersionHandler;
    engine::CallbackList<void(engine::Object*, float, int, int, double, double)> progressHandler;
    engine::CallbackList<void(ResPreload*, float)> singleResProgressHandler;
    engine::CallbackList<void(ResPreload*)> completeHandler;
    engine::CallbackList<void(ResPreload*)> errorHandler;
    engine::CallbackList<void()> netErrorHandler;

    AssetDic _diffAssetDic, _updatedAssetDic;
    int _totalNum = 0, _currentNum = 0;
    int64_t _totalLength = 0, _currentLength = 0;
    std::string manifestPath;
    ResPathType resPathType = ResPathType::None;
    bool _checkedVersion = false, _isPreloading = false;
    uint8_t _loadNumber = 0;
    static constexpr int MAX_TRY_NUMBER = 3;
    static constexpr double ERR_TIMEOUT = 5.0;

    void Awake() override;
    void OnDestroy() override;

    void CheckVersion();
    void Preload();
    // The pass is over (destroyed at the end of this frame).
    bool ended() const { return _ended; }

private:
    float _currentProgress = 0;
    double _lastProgressTime = 0;
    engine::RoutineHandle _loadRoutine;
    bool _ended = false;

    void LoadManifest();
    engine::Routine LoadManifestRoutine();
    engine::Routine Compare();
    void OnResProgress(const std::string& subPath, float progress);
    void OnResComplete(const std::string& subPath);
    void OnResError(const std::string& subPath, const ResLoaderObj& resObj);
    void RemoveSteps();
    void End();
    std::string FullPathOf(const std::string& file) const;
};

}  // namespace resources
