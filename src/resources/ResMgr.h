#pragma once
// ResMgr: loads everything that a hot update can replace, and owns the download queue.
//
// Rule: the hot-update directory first (the local manifest maps lower-case asset paths to
// bundles; the bundle index lists each bundle's dependencies), the packaged resources (files
// under the packaged data directory) as fall-back. Loaded assets are cached until
// RemoveViewRes, RemoveByteFileDicRes, UnloadRes or destruction.
//
// Download queue: PushRes queues a ResLoader under "_loaderRoot"; one runs at a time
// (NUM_LOADING_MAX), highest priority first; after a completion the next starts on the next
// frame; after an error the queue waits for its owner. completeAction, progressAction and
// errorAction report every file.
//
// Frame-loop thread only. Every failure is logged and gives none.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/core/CallbackList.h"
#include "resources/AssetBundleObj.h"
#include "resources/AssetTypes.h"
#include "resources/AssetsObj.h"
#include "resources/FileObj.h"
#include "resources/LoadAssetbundle.h"
#include "resources/ManifestInfo.h"
#include "resources/ResLoaderObj.h"
#include "resources/VersionData.h"
#include "shell/SingletonMono.h"

namespace resources {

class ResLoader;
class FileLoader;
using Bytes = std::vector<uint8_t>;

class ResMgr : public shell::SingletonMono<ResMgr> {
public:
    ResMgr();
    ~ResMgr() override;

    // --- state shared with the hot update ---
    std::unordered_map<std::string, std::shared_ptr<AssetsObj>> _resDic;
    std::unordered_map<std::string, Bytes> _byteFileDic;
    int resVersionOnlyDisplay = 0;
    bool isDebug = false;
    std::optional<ManifestInfo> remoteManifest, localManifest, remoteModelManifest, localModelManifest;
    VersionData appVersion;
    std::shared_ptr<engine::AssetBundleManifest> assetBundleManifest;
    // Downloads are checked against remoteManifest whatever ApplicationConfig.isEncrypt says
    // (set by the hot update, whose manifests are signed).
    bool verifyAlways = false;

    engine::CallbackList<void(const std::string&)> completeAction;
    engine::CallbackList<void(const std::string&, float)> progressAction;
    engine::CallbackList<void(const std::string&, const ResLoaderObj&)> errorAction;
    std::function<void(ResLoader*)> modelCompleteAction;
    std::function<void(float)> modelProgressAction;
    std::function<void()> modelErrorAction;
    engine::CallbackList<void(bool)> modelMainfestCompleteAction;

    static constexpr int NUM_LOADING_MAX = 1;
    static constexpr int MAX_LOAD_AB_NUM = 1;
    static constexpr double TIMEOUT = 30;
    static constexpr int LOAD_ASSETBUNDLE_MANIFEST_MAX = 5;
    static constexpr int LOAD_MODEL_MANIFEST_MAX = 5;
    static constexpr double ERR_TIMEOUT = 5.0;
    uint8_t loadAssetbundleManifestCount = 0;
    uint8_t loadModelManifestCount = 0;

    void Awake() override;
    void OnDestroy() override;

    // Bytes of a resource file path ("ui/pictures/ok.png") the way layouts and pictures are looked
    // for while the manager exists (installed as the engine's AssetSource loader): a hot-updated
    // file, else the asset of that name in the hot-updated bundle the local manifest maps the path
    // (or, for pictures, its folder) to, else the packaged file.
    bool LoadAssetBytes(const std::string& path, std::vector<uint8_t>& out);

    // --- download queue ---
    void PushRes(const ResLoaderObj& resObj);
    void TryLoadRes();
    void RemoveResLoader();
    void LoadFileFromRemote(const std::string& url, std::function<void(float)> progressHandler,
                            std::function<void(std::shared_ptr<FileObj>)> completeHandler,
                            std::function<void()> errorHandler);
    size_t WaitingCount() const { return _waitingList.size(); }
    size_t LoadingCount() const { return _loadingList.size(); }
    const std::vector<std::string>& loadedRes() const { return _loadedRes; }
    engine::GameObject* loaderRoot() const { return _loaderRoot; }

    // --- texts and files ---
    std::string LoadText(const std::string& path);
    std::optional<Bytes> LoadBytes(const std::string& path);
    void LoadFile(const std::string& fileName, std::function<void(const std::optional<Bytes>&)> callback);

    // --- objects ---
    template <typename T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(path, Type<T>()));
    }
    template <typename T>
    void Load(const std::string& path, std::function<void(std::shared_ptr<T>)> loadAction, bool bLoadRemoteModel = false,
              uint8_t prior = 0) {
        LoadAsyncTyped(path, Type<T>(), [loadAction](std::shared_ptr<engine::Object> o) {
            if (loadAction) loadAction(std::dynamic_pointer_cast<T>(o));
        }, bLoadRemoteModel, prior);
    }
    template <typename T>
    std::shared_ptr<T> LoadLocal(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadLocalTyped(path, Type<T>()));
    }
    template <typename T>
    std::shared_ptr<T> GetRes(const std::string& subPath, const std::string& resName) {
        return std::dynamic_pointer_cast<T>(GetResTyped(subPath, resName, Type<T>()));
    }
    std::shared_ptr<engine::Object> LoadTyped(const std::string& path, const AssetTypeInfo& type);
    void LoadAsyncTyped(const std::string& path, const AssetTypeInfo& type,
                        std::function<void(std::shared_ptr<engine::Object>)> loadAction, bool bLoadRemoteModel,
                        uint8_t prior);
    std::shared_ptr<engine::Object> LoadLocalTyped(const std::string& path, const AssetTypeInfo& type);
    std::shared_ptr<engine::Object> GetResTyped(const std::string& subPath, const std::string& resName,
                                                const AssetTypeInfo& type);
    // Scripts' forms: LoadObject = raw asset; LoadObjectAsync sets modelProgressAction first.
    std::shared_ptr<engine::Object> LoadObject(const std::string& path);
    void LoadObjectAsync(const std::string& path, std::function<void(std::shared_ptr<engine::Object>)> loadAction,
                         std::function<void(float)> progressHandler, bool bLoadRemoteModel, uint8_t prior);

    // Sprite forms over the registered picture type (none when no picture type is registered).
    std::shared_ptr<engine::Object> LoadSprite(const std::string& path);
    std::shared_ptr<engine::Object> LoadLocalSprite(const std::string& path);
    std::shared_ptr<engine::Object> GetSprite(const std::string& subPath, const std::string& resName);

    static std::string GetResName(const std::string& fullPath);
    static std::string GetSpriteAssetPath(const std::string& fullPath);

    // --- caches ---
    bool RemoveViewRes(const std::string& viewPath);
    bool RemoveByteFileDicRes(const std::string& name);
    bool RemoveLoadedRes(const std::string& subPath);
    void UnloadRes() {}
    void UnloadRes(std::function<void(float)> progressAction, std::function<void()> completeAction,
                   const std::vector<std::string>* ignores);

    // --- bundle index and models ---
    void PreLoadAssetBundleManifest(std::function<void(bool)> done = nullptr);
    void DownloadModleManifest(std::function<void(bool)> completeHandler);
    void LoadRemoteModelManifest();
    void LoadModle(const std::string& path, std::function<void(ResLoader*)> completeHandler,
                   std::function<void(float)> progressHandler, std::function<void()> errorHandler);
    bool isLoadedModel(const std::string& subPath) const;
    bool isModelUpdate(const std::string& subPath) const;
    int64_t GetModelSize(const std::string& subPath) const;

    // The server's model manifest must carry a valid signature ("<manifest>.sig", checked with
    // the configured public key); a missing or wrong one counts as a failed load. Set by the hot
    // update.
    bool requireSignedManifests = false;

    const std::map<std::string, AssetBundleObj>& assetBundleDic() const { return _assetBundleDic; }
    size_t waitingABCount() const { return _waitingABs.size(); }

private:
    template <typename T>
    static const AssetTypeInfo& Type() {
        const AssetTypeInfo* t = AssetTypes::Find<T>();
        if (!t) throw std::runtime_error("asset type not registered");
        return *t;
    }

    std::vector<ResLoader*> _waitingList, _loadingList;
    std::vector<std::string> _loadedRes;
    engine::GameObject* _loaderRoot = nullptr;
    std::map<std::string, AssetBundleObj> _assetBundleDic;
    struct AsyncLoad {
        LoadAssetbundle record;
        const AssetTypeInfo* type = nullptr;
        std::function<void(std::shared_ptr<engine::Object>)> action;
    };
    std::vector<AsyncLoad> _waitingABs, _loadingABs;
    int _loadFailCount = 0;
    float _currentProgress = 0;
    double _lastProgressTime = 0;
    engine::RoutineHandle _modelManifestRoutine;
    engine::RoutineHandle _releaseRoutine;

    void OnLoaderStart(ResLoader* l);
    void OnLoaderProgress(ResLoader* l, float p);
    void OnLoaderComplete(ResLoader* l);
    void OnLoaderError(ResLoader* l);
    void Unsubscribe(ResLoader* l);

    std::shared_ptr<AssetsObj> GetResFromDisk(const std::string& subPath);
    bool GetDependencies(const std::string& path);
    bool LoadIndexFromDisk();
    void StartNextAsyncLoad();
    void OnAsyncLoaded(const std::string& bundle, std::shared_ptr<engine::Object> asset, const AssetTypeInfo* type);
    engine::Routine AsyncDiskRead(std::string subPath, std::string resName, const AssetTypeInfo* type);
    engine::Routine PreLoadIndexRoutine(std::function<void(bool)> done);
    engine::Routine ModelManifestRoutine();
    engine::Routine ReleaseRoutine(std::function<void(float)> progressAction, std::function<void()> completeAction);
    static std::shared_ptr<AssetsObj> OpenAll(const engine::AssetBundle& bundle);
};

}  // namespace resources
