/*
 * Central store for downloaded and packaged resources. Downloads pass from _waitingList to
 * _loadingList, and each completed loader triggers the next start through TryLoadRes. Asset
 * requests are mapped by a manifest from asset path to bundle path, then answered from _resDic,
 * from an open bundle in _assetBundleDic or from disk, with packaged files as the last resort for
 * the blocking calls. Asynchronous requests use a queue of their own, where OnAsyncLoaded ends
 * each load and starts the next. Bundles need their dependencies opened first, which takes the
 * index in assetBundleManifest. The model functions keep separate manifests and one shared set of
 * handlers.
 */
#include "resources/ResMgr.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/engine/core/Paths.h"
#include "platform/engine/assets/AssetSource.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/FetchLog.h"
#include "resources/EncryptUtil.h"
#include "resources/FileLoader.h"
#include "resources/FileUtil.h"
#include "resources/ModelLoader.h"
#include "resources/ResLoader.h"
#include "resources/ResPath.h"
#include "resources/ResUtil.h"
#include "resources/SignedManifestFetch.h"
#include "shell/ApplicationConfig.h"
#include "shell/DebugUtil.h"

namespace resources {
using shell::DebugUtil;

namespace {

std::string Lower(std::string s) {
    // The character is taken as unsigned char because tolower is undefined for negative values,
    // which bytes of non-ASCII text can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Searching backwards from position 0 tests the start of the key only. An empty prefix matches any
// key, so one empty entry in an ignore list keeps everything.
bool StartsWithAny(const std::string& key, const std::vector<std::string>& prefixes) {
    for (const auto& p : prefixes)
        if (key.rfind(p, 0) == 0) return true;
    return false;
}

double Now() { return engine::Time::realtimeSinceStartup(); }

using LoaderDelegate = engine::Delegate<void(ResLoader*)>;
using ProgressDelegate = engine::Delegate<void(ResLoader*, float)>;

}  // namespace

// The stored function holds a bare this, so it must be taken back before the manager is gone;
// OnDestroy and the destructor both do so.
ResMgr::ResMgr() {
    ResUtil::appVersionSource = [this] { return appVersion.ToString(); };
}

ResMgr::~ResMgr() {
    // When instance() is a different manager, the source may already be that one's and is left in
    // place.
    if (instance() == nullptr || instance() == this) ResUtil::appVersionSource = nullptr;
}

void ResMgr::Awake() {
    // Set again because another manager constructed in the meantime would have replaced the
    // source.
    ResUtil::appVersionSource = [this] { return appVersion.ToString(); };
    // Loaders are added as components of this child object, so it has to exist before the first
    // PushRes, LoadFileFromRemote or LoadModle.
    _loaderRoot = engine::GameObject::Create("_loaderRoot", gameObject());
    // The manager is looked up at each read instead of being captured, so the hook copes with a
    // manager that is absent or replaced; without one, packaged files are still served.
    engine::AssetSource::SetLoader([](const std::string& path, std::vector<uint8_t>& out) {
        if (auto* m = ResMgr::instance()) return m->LoadAssetBytes(path, out);
        return FileUtil::ReadBytes(ResPath::GetPackagedPath(path), out).ok;
    });
}

// Tries the sandbox file, then the bundle that the local manifest names, then the packaged file.
// The sandbox comes first so that a hot-updated file wins over the packaged one. A sandbox file
// that cannot be read does not end the search.
bool ResMgr::LoadAssetBytes(const std::string& path, std::vector<uint8_t>& out) {
    if (!ResUtil::IsSafeSubPath(path)) return false;
    std::string full;
    if (ResUtil::ExistsInSandBox(path, full) && FileUtil::ReadBytes(full, out)) return true;
    if (localManifest) {
        std::string stem = path;
        size_t slash = stem.rfind('/');
        size_t dot = stem.rfind('.');
        // The extension is cut only when the dot lies behind the last slash: "ui/icon.png" becomes
        // "ui/icon", while "ui.v2/icon" stays whole.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
        auto bundle = localManifest->GetAssetBundlePathByRealPath(stem);
        // Sprites are listed in the manifest by their directory, so the second lookup for
        // "ui/icons/a" asks for "ui/icons".
        if (!bundle) bundle = localManifest->GetAssetBundlePathByRealPath(GetSpriteAssetPath(stem));
        if (bundle) {
            if (auto a = std::dynamic_pointer_cast<engine::BundleAsset>(
                    GetResTyped(*bundle, GetResName(stem), Type<engine::BundleAsset>()))) {
                out = a->bytes;
                return true;
            }
        }
    }
    return FileUtil::ReadBytes(ResPath::GetPackagedPath(path), out).ok;
}

void ResMgr::OnDestroy() {
    // The lists hold plain pointers to loaders that belong to _loaderRoot, so they are only
    // emptied here, not deleted.
    _resDic.clear();
    _byteFileDic.clear();
    _waitingList.clear();
    _loadingList.clear();
    _loadedRes.clear();
    _waitingABs.clear();
    _loadingABs.clear();
    // Both hooks are global and would otherwise outlast the manager; the version source would then
    // call into a destroyed object.
    ResUtil::appVersionSource = nullptr;
    engine::AssetSource::SetLoader(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Download queue

void ResMgr::PushRes(const ResLoaderObj& resObj) {
    // The sub-path identifies a request. One already loaded is reported as complete again at once,
    // so the caller still gets its answer. One that is waiting or loading is dropped silently, and
    // its queued loader keeps the priority and address of the first push.
    const std::string& sub = resObj._subPath;
    if (std::find(_loadedRes.begin(), _loadedRes.end(), sub) != _loadedRes.end()) {
        DebugUtil::MyLog("加载重复：loaded");
        completeAction.Invoke(sub);
        return;
    }
    for (auto* l : _waitingList)
        if (l->resObj()._subPath == sub) {
            DebugUtil::MyLog("加载重复：beforeLoad");
            return;
        }
    for (auto* l : _loadingList)
        if (l->resObj()._subPath == sub) {
            DebugUtil::MyLog("加载重复：loading");
            return;
        }
    // The loader is only queued here; it starts when TryLoadRes takes it from the front.
    auto* loader = _loaderRoot->AddComponent<ResLoader>();
    loader->SetResObj(resObj);
    _waitingList.push_back(loader);
    // The stable sort keeps the push order among equal priorities: pushes with priorities 0, 0 and
    // 5 run as 5, first 0, second 0.
    std::stable_sort(_waitingList.begin(), _waitingList.end(),
                     [](ResLoader* a, ResLoader* b) { return a->resObj()._prior > b->resObj()._prior; });
}

// Starts one loader at most, so filling several free slots takes several calls. Calling it with an
// empty queue or with NUM_LOADING_MAX loaders running does nothing.
void ResMgr::TryLoadRes() {
    if (_waitingList.empty() || static_cast<int>(_loadingList.size()) >= NUM_LOADING_MAX) return;
    ResLoader* l = _waitingList.front();
    _waitingList.erase(_waitingList.begin());
    // The loader is listed as loading and its handlers are attached before Load, so that a report
    // made during the start already finds both in place.
    _loadingList.push_back(l);
    l->startHandler.Add(LoaderDelegate::Member(this, &ResMgr::OnLoaderStart));
    l->progressHandler.Add(ProgressDelegate::Member(this, &ResMgr::OnLoaderProgress));
    l->completeHandler.Add(LoaderDelegate::Member(this, &ResMgr::OnLoaderComplete));
    l->errorHandler.Add(LoaderDelegate::Member(this, &ResMgr::OnLoaderError));
    l->Load();
}

// Removal works with newly built delegates, so it relies on two Member delegates for the same
// object and method comparing equal. Handlers added in TryLoadRes must be listed here too.
void ResMgr::Unsubscribe(ResLoader* l) {
    l->startHandler.Remove(LoaderDelegate::Member(this, &ResMgr::OnLoaderStart));
    l->progressHandler.Remove(ProgressDelegate::Member(this, &ResMgr::OnLoaderProgress));
    l->completeHandler.Remove(LoaderDelegate::Member(this, &ResMgr::OnLoaderComplete));
    l->errorHandler.Remove(LoaderDelegate::Member(this, &ResMgr::OnLoaderError));
}

void ResMgr::OnLoaderStart(ResLoader* l) { l->startHandler.Remove(LoaderDelegate::Member(this, &ResMgr::OnLoaderStart)); }

void ResMgr::OnLoaderProgress(ResLoader* l, float p) { progressAction.Invoke(l->resObj()._subPath, p); }

void ResMgr::OnLoaderComplete(ResLoader* l) {
    // The sub-path is copied because the loader destroys itself after this handler.
    std::string sub = l->resObj()._subPath;
    _loadingList.erase(std::remove(_loadingList.begin(), _loadingList.end(), l), _loadingList.end());
    // Recorded before completeAction is told, so a listener that pushes the same path again is
    // answered as already loaded instead of starting a second download.
    _loadedRes.push_back(sub);
    Unsubscribe(l);
    completeAction.Invoke(sub);
    // The next start is handed to the frame loop, outside this loader's own callback. The weak
    // reference turns it into nothing if the manager is gone by then.
    engine::WeakRef<ResMgr> self(this);
    engine::FrameLoop::Main().Delay(0.0001, [self] {
        if (auto* m = self.get()) m->TryLoadRes();
    });
}

void ResMgr::OnLoaderError(ResLoader* l) {
    // Listeners get a copy of the whole request. As the path is no longer in the loading list and
    // was not added to _loadedRes, they can push that copy again for a new round of attempts.
    ResLoaderObj obj = l->resObj();
    _loadingList.erase(std::remove(_loadingList.begin(), _loadingList.end(), l), _loadingList.end());
    Unsubscribe(l);
    errorAction.Invoke(obj._subPath, obj);
}

void ResMgr::RemoveResLoader() {
    // Forgetting the loaded paths as well makes each of them downloadable again.
    _loadedRes.clear();
    // The lists are emptied before the loaders are touched, so they never hold a pointer to a
    // destroyed loader. Unsubscribing one that was still waiting removes nothing and does no harm.
    auto all = _waitingList;
    all.insert(all.end(), _loadingList.begin(), _loadingList.end());
    _waitingList.clear();
    _loadingList.clear();
    for (auto* l : all) {
        Unsubscribe(l);
        l->StopAllCoroutines();
        engine::GameObject::Destroy(l);
    }
}

// Makes a path pushable again, wherever it stands: loaded, waiting or loading. The return value
// tells whether it was found in one of the three lists. The stored file itself is not touched.
bool ResMgr::RemoveLoadedRes(const std::string& subPath) {
    auto done = std::find(_loadedRes.begin(), _loadedRes.end(), subPath);
    if (done != _loadedRes.end()) {
        _loadedRes.erase(done);
        return true;
    }
    for (auto it = _waitingList.begin(); it != _waitingList.end(); ++it)
        if ((*it)->resObj()._subPath == subPath) {
            ResLoader* l = *it;
            _waitingList.erase(it);
            // A waiting loader has neither handlers nor a running routine yet, so destroying it is
            // enough.
            engine::GameObject::Destroy(l);
            return true;
        }
    for (auto it = _loadingList.begin(); it != _loadingList.end(); ++it)
        if ((*it)->resObj()._subPath == subPath) {
            ResLoader* l = *it;
            _loadingList.erase(it);
            // Handlers go first and the routine is stopped next, so no report about the abandoned
            // download reaches the listeners. The freed slot is then offered to the next waiting
            // loader.
            Unsubscribe(l);
            l->StopAllCoroutines();
            engine::GameObject::Destroy(l);
            TryLoadRes();
            return true;
        }
    return false;
}

void ResMgr::LoadFileFromRemote(const std::string& url, std::function<void(float)> progressHandler,
                                std::function<void(std::shared_ptr<FileObj>)> completeHandler,
                                std::function<void()> errorHandler) {
    // This bypasses the download queue: NUM_LOADING_MAX and the duplicate check do not apply, and
    // two calls with one address create two loaders.
    auto* f = _loaderRoot->AddComponent<FileLoader>();
    f->SetUrl(url);
    f->progressHandler = std::move(progressHandler);
    f->completeHandler = std::move(completeHandler);
    f->errorHandler = std::move(errorHandler);
}

// ---------------------------------------------------------------------------------------------
// Texts and files

std::string ResMgr::LoadText(const std::string& path) {
    // Looks in the sandbox, then for a packaged file of exactly this name, then for a text asset
    // found by the known extensions. Failure is reported as an empty string, which callers cannot
    // tell from an empty file.
    std::string full;
    if (ResUtil::ExistsInSandBox(path, full)) {
        Bytes b;
        if (auto r = FileUtil::ReadBytes(full, b); !r) {
            DebugUtil::MyLogError("{0}", r.error);
            return "";
        }
        const auto& pre = shell::ApplicationConfig::prefixBytes;
        // The prefix marks an enciphered file; one without it is returned as it is, so plain and
        // enciphered files can lie side by side.
        if (b.size() >= pre.size() && std::equal(pre.begin(), pre.end(), b.begin())) {
            // The cipher text is taken from the fourth byte on. The 3 is fixed here, so it has to
            // change together with the length of prefixBytes.
            Bytes cipher(b.begin() + 3, b.end());
            auto plain = EncryptUtil::AESDecrypt(shell::ApplicationConfig::key(), cipher);
            if (plain) return std::string(plain->begin(), plain->end());
            // A damaged hot-update file must not hide the packaged copy.
            DebugUtil::MyLogError("cannot decipher {0}: {1}; using the packaged copy", full,
                                  EncryptUtil::DecipherFailureReason(cipher));
        } else {
            return std::string(b.begin(), b.end());
        }
    }
    if (!ResUtil::IsSafeSubPath(path)) return "";
    std::string packaged = ResPath::GetPackagedPath(path);
    if (FileUtil::ExistFile(packaged)) return FileUtil::ReadFile(packaged);
    if (auto t = LoadLocal<engine::TextAsset>(path)) {
        std::string text = t->text;
        _resDic.erase(path);  // released after reading
        return text;
    }
    return "";
}

// Goes through LoadText, so enciphered sandbox files arrive deciphered. An empty file gives no
// value, the same as a missing one.
std::optional<Bytes> ResMgr::LoadBytes(const std::string& path) {
    std::string t = LoadText(path);
    if (t.empty()) return std::nullopt;
    return Bytes(t.begin(), t.end());
}

void ResMgr::LoadFile(const std::string& fileName, std::function<void(const std::optional<Bytes>&)> callback) {
    // The callback runs before this function returns when the bytes are cached or lie in the local
    // directory, and in a later frame at the earliest when the packaged file has to be waited for.
    // Callers must cope with both orders.
    if (auto it = _byteFileDic.find(fileName); it != _byteFileDic.end()) {
        if (callback) callback(it->second);
        return;
    }
    if (auto local = ResUtil::GetBytesFromLocal(fileName)) {
        _byteFileDic[fileName] = *local;
        if (callback) callback(*local);
        return;
    }
    std::string path = ResPath::GetPackagedPath(fileName);
    DebugUtil::MyLog("path:{0}", path);
    auto req = engine::WebRequest::Get(path);
    req->Send();
    engine::WeakRef<ResMgr> self(this);
    // The lambda captures nothing and gets everything as parameters. Parameters are kept in the
    // coroutine's frame, while captures would sit in the temporary lambda object, which is gone
    // once this statement ends.
    StartCoroutine([](ResMgr* mgr, std::shared_ptr<engine::WebRequest> r, std::string name,
                      std::function<void(const std::optional<Bytes>&)> cb) -> engine::Routine {
        while (!r->isDone()) co_await engine::NextFrame();
        if (!r->error().empty() || !ResUtil::IsSafeSubPath(name)) {
            DebugUtil::MyLogError("{0}", r->error());
            if (cb) cb(std::nullopt);
            co_return;
        }
        // Kept under the file name, so later calls are answered from memory until
        // RemoveByteFileDicRes or UnloadRes drops the entry.
        mgr->_byteFileDic[name] = r->bytes();
        if (cb) cb(r->bytes());
    }(this, req, fileName, std::move(callback)));
}

// ---------------------------------------------------------------------------------------------
// Objects

std::string ResMgr::GetResName(const std::string& fullPath) {
    // Gives the part behind the last slash with any extension left on: "ui/icons/a.png" gives
    // "a.png".
    size_t p = fullPath.rfind('/');
    return p == std::string::npos ? fullPath : fullPath.substr(p + 1);
}

std::string ResMgr::GetSpriteAssetPath(const std::string& fullPath) {
    size_t p = fullPath.rfind('/');
    // A path without a directory, such as "a" or "/a", yields a marked text instead of an empty
    // string, so it is not looked up in the manifest under an empty key.
    if (p == std::string::npos || p < 1) return "invalid:" + fullPath;
    return fullPath.substr(0, p);
}

// Prefers the bundle version and falls back to the packaged file in three cases: no local
// manifest, no bundle listed for the path, or a bundle that does not yield the asset. For a sprite
// "ui/icons/a" the manifest is asked for "ui/icons", and "a" is then taken from that bundle.
std::shared_ptr<engine::Object> ResMgr::LoadTyped(const std::string& path, const AssetTypeInfo& type) {
    if (path.empty()) return nullptr;
    if (!localManifest) return LoadLocalTyped(path, type);
    std::string assetPath = type.isSprite ? GetSpriteAssetPath(path) : path;
    auto bundle = localManifest->GetAssetBundlePathByRealPath(assetPath);
    if (!bundle) return LoadLocalTyped(path, type);
    auto res = GetResTyped(*bundle, ResUtil::GetFileNameByPath(path), type);
    return res ? res : LoadLocalTyped(path, type);
}

// Answers from the cache first, then tries the type's extensions in their listed order. A file
// that cannot be read or converted is passed over, so the first usable one wins and the order of
// the extensions decides between files of the same name.
std::shared_ptr<engine::Object> ResMgr::LoadLocalTyped(const std::string& path, const AssetTypeInfo& type) {
    std::string name = ResUtil::GetFileNameByPath(path);
    if (auto it = _resDic.find(path); it != _resDic.end())
        if (auto obj = it->second->GetAssetByName(name, type)) return obj;
    if (!ResUtil::IsSafeSubPath(path)) return nullptr;
    for (const auto& ext : type.extensions) {
        std::string file = ResPath::GetPackagedPath(path + ext);
        if (!FileUtil::ExistFile(file)) continue;
        Bytes b;
        if (!FileUtil::ReadBytes(file, b)) continue;
        auto raw = std::make_shared<engine::BundleAsset>(name, AssetTypes::KindOfExtension(ext), std::move(b));
        auto obj = type.convert ? type.convert(*raw) : nullptr;
        if (!obj) continue;
        // An entry already under this path may hold other assets and is not replaced; the new
        // object is then returned without being cached.
        if (!_resDic.count(path)) {
            auto ao = std::make_shared<AssetsObj>();
            ao->AddTyped(raw, type.type, obj);
            _resDic[path] = ao;
        }
        return obj;
    }
    return nullptr;
}

std::shared_ptr<AssetsObj> ResMgr::OpenAll(const engine::AssetBundle& bundle) {
    return std::make_shared<AssetsObj>(&bundle.LoadAllAssets());
}

// The two caches use different keys: _resDic has the bundle path without the suffix,
// _assetBundleDic the file name with it. The second lookup serves a bundle that was opened earlier
// as a dependency; its assets are then cached under the plain path too. Disk is read only when
// neither cache knows the bundle.
std::shared_ptr<engine::Object> ResMgr::GetResTyped(const std::string& subPath, const std::string& resName,
                                                    const AssetTypeInfo& type) {
    std::shared_ptr<AssetsObj> ao;
    if (auto it = _resDic.find(subPath); it != _resDic.end()) {
        ao = it->second;
    } else if (auto ab = _assetBundleDic.find(subPath + ResUtil::ASSET_BUNDLE_SUFFIX); ab != _assetBundleDic.end()) {
        if (ab->second.assetBundle && !ab->second.assetBundle->IsUnloaded()) {
            ao = OpenAll(*ab->second.assetBundle);
            _resDic[subPath] = ao;
        } else {
            DebugUtil::MyLogError("load {0} from assetbundle is fail!message:{1}", subPath, "bundle is closed");
        }
    } else {
        ao = GetResFromDisk(subPath);
    }
    return ao ? ao->GetAssetByName(resName, type) : nullptr;
}

bool ResMgr::LoadIndexFromDisk() {
    std::string path = ResUtil::GetLocalAssetBundleManifestPath();
    DebugUtil::MyLog("GetManifestPathFromDisk:{0}", path);
    std::string err;
    auto bundle = engine::AssetBundle::LoadFromFile(path, &err);
    std::shared_ptr<engine::BundleAsset> asset = bundle ? bundle->LoadAsset(engine::AssetBundleManifest::ASSET_NAME) : nullptr;
    auto index = asset ? engine::AssetBundleManifest::FromAsset(*asset, &err) : nullptr;
    // The index has been parsed into an object of its own by now, so the bundle is closed on
    // success and failure alike.
    if (bundle) bundle->Unload(false);
    if (!index) {
        // A bundle that opens but lacks the index asset leaves err empty, hence the default text.
        if (err.empty()) err = "no AssetBundleManifest in the index";
        DebugUtil::MyLogError("load file from path:{0} fail!message:{1}", path, err);
        return false;
    }
    // Replaced only after a successful parse, so a failed load leaves the previous index in use.
    assetBundleManifest = index;
    return true;
}

// Opens the dependencies of a bundle file, named with its suffix, and leaves them open in
// _assetBundleDic, where later bundles find them and skip the read. The index is loaded on first
// need. The first dependency that fails ends the call with false; those opened before it stay open
// for later use.
bool ResMgr::GetDependencies(const std::string& path) {
    if (!assetBundleManifest && !LoadIndexFromDisk()) return false;
    DebugUtil::MyLog("load assetbundleManifest assetbundle success !");
    int i = 0;
    for (const auto& dep : assetBundleManifest->GetAllDependencies(path)) {
        if (_assetBundleDic.count(dep)) continue;
        DebugUtil::MyLog("GetDependsFromDisk{0}:" + dep, i++);
        auto bytes = ResUtil::GetBytesFromLocal(dep);
        if (!bytes) {
            DebugUtil::MyLogError("read bytes fail {0}", dep);
            return false;
        }
        auto bundle = engine::AssetBundle::LoadFromMemory(*bytes);
        if (!bundle) {
            DebugUtil::MyLogError("ab is null read ab fail {0}", dep);
            return false;
        }
        bundle->name = dep;
        _assetBundleDic[dep] = AssetBundleObj{dep, path, bundle};
    }
    DebugUtil::MyLog("load depends assetbundle success !");
    return true;
}

// Blocking read of one bundle, from the sandbox only. Dependencies are opened before the bundle,
// and if one is missing the result is null rather than a partly linked set of assets.
std::shared_ptr<AssetsObj> ResMgr::GetResFromDisk(const std::string& subPath) {
    std::string file = subPath + ResUtil::ASSET_BUNDLE_SUFFIX;
    std::string full;
    if (!ResUtil::ExistsInSandBox(file, full)) return nullptr;
    if (!GetDependencies(file)) return nullptr;
    DebugUtil::MyLog("GetResFromDisk:{0}", full);
    Bytes b;
    if (!FileUtil::ReadBytes(full, b)) {
        DebugUtil::MyLogError("read file fail {0}", full);
        return nullptr;
    }
    std::string err;
    auto bundle = engine::AssetBundle::LoadFromMemory(b, &err);
    if (!bundle) {
        DebugUtil::MyLogError("load file from subPath:{0} fail!message:file is empty !", full);
        return nullptr;
    }
    auto ao = OpenAll(*bundle);
    // The bundle itself is closed once its assets are loaded; the false argument leaves those
    // assets alive for ao. Dependencies, in contrast, stay open.
    bundle->Unload(false);
    _resDic[subPath] = ao;
    DebugUtil::MyLog("load res assetbundle success !");
    return ao;
}

// Without a registered sprite type the three sprite functions return null instead of guessing
// another type.
std::shared_ptr<engine::Object> ResMgr::LoadSprite(const std::string& path) {
    const AssetTypeInfo* t = AssetTypes::SpriteType();
    return t ? LoadTyped(path, *t) : nullptr;
}

std::shared_ptr<engine::Object> ResMgr::LoadLocalSprite(const std::string& path) {
    const AssetTypeInfo* t = AssetTypes::SpriteType();
    return t ? LoadLocalTyped(path, *t) : nullptr;
}

std::shared_ptr<engine::Object> ResMgr::GetSprite(const std::string& subPath, const std::string& resName) {
    const AssetTypeInfo* t = AssetTypes::SpriteType();
    return t ? GetResTyped(subPath, resName, *t) : nullptr;
}

std::shared_ptr<engine::Object> ResMgr::LoadObject(const std::string& path) { return Load<engine::BundleAsset>(path); }

void ResMgr::LoadObjectAsync(const std::string& path, std::function<void(std::shared_ptr<engine::Object>)> loadAction,
                             std::function<void(float)> progressHandler, bool bLoadRemoteModel, uint8_t prior) {
    // There is one progress slot for the whole manager, shared with LoadModle: a newer call
    // replaces the handler of an older one that is still loading.
    modelProgressAction = std::move(progressHandler);
    LoadAsyncTyped(path, Type<engine::BundleAsset>(), std::move(loadAction), bLoadRemoteModel, prior);
}

// Queues a bundle load by priority. Except for sprites, the manifest lookup uses the lower-case
// path, while the packaged fallback and the asset name keep the caller's spelling. When no bundle
// is listed, loadAction runs before this function returns, with null if there is no packaged file
// either.
void ResMgr::LoadAsyncTyped(const std::string& path, const AssetTypeInfo& type,
                            std::function<void(std::shared_ptr<engine::Object>)> loadAction, bool bLoadRemoteModel,
                            uint8_t prior) {
    const auto& manifest = bLoadRemoteModel ? localModelManifest : localManifest;
    std::string assetPath = type.isSprite ? GetSpriteAssetPath(path) : Lower(path);
    auto bundle = manifest ? manifest->GetAssetBundlePathByRealPath(assetPath) : std::nullopt;
    if (!bundle) {
        auto obj = LoadLocalTyped(path, type);
        if (loadAction) loadAction(obj);
        return;
    }
    DebugUtil::MyLog("{0}", path);
    AsyncLoad load;
    load.record.assetbundlePath = *bundle;
    load.record.path = path;
    load.record.type = type.type;
    load.record._prior = prior;
    // Only the address is kept and it is used again when the read ends, so the type description
    // must live at least that long.
    load.type = &type;
    load.action = std::move(loadAction);
    _waitingABs.push_back(std::move(load));
    // A negative result puts x in front; loads that compare equal keep the order in which they
    // were requested.
    std::stable_sort(_waitingABs.begin(), _waitingABs.end(), [](const AsyncLoad& x, const AsyncLoad& y) {
        return ResUtil::LoadAssetBundleSort(x.record, y.record) < 0;
    });
    // If no slot is free the load just stays queued, and the end of a running one starts it from
    // OnAsyncLoaded.
    if (static_cast<int>(_loadingABs.size()) < MAX_LOAD_AB_NUM + _loadFailCount) StartNextAsyncLoad();
}

void ResMgr::StartNextAsyncLoad() {
    if (_waitingABs.empty()) return;
    AsyncLoad load = std::move(_waitingABs.front());
    _waitingABs.erase(_waitingABs.begin());
    // These values are copied out before the record is moved into _loadingABs, after which load
    // must not be read.
    std::string bundle = load.record.assetbundlePath;
    std::string resName = GetResName(load.record.path);
    const AssetTypeInfo* type = load.type;
    _loadingABs.push_back(std::move(load));
    // A bundle already in memory needs no coroutine. OnAsyncLoaded then starts the next load from
    // inside this call, so a run of cached bundles is worked off in one go.
    if (_resDic.count(bundle) || _assetBundleDic.count(bundle + ResUtil::ASSET_BUNDLE_SUFFIX)) {
        OnAsyncLoaded(bundle, GetResTyped(bundle, resName, *type), type);
        return;
    }
    StartCoroutine(AsyncDiskRead(bundle, resName, type));
}

// Single exit for asynchronous loads: it frees the slot, tells the caller and starts the next
// load. Whatever way AsyncDiskRead ends, it must come through here once, or the entry would hold
// its slot and the caller would never be answered. A null asset stands for failure.
void ResMgr::OnAsyncLoaded(const std::string& bundle, std::shared_ptr<engine::Object> asset, const AssetTypeInfo*) {
    if (!asset) _loadFailCount += 1;
    auto it = std::find_if(_loadingABs.begin(), _loadingABs.end(),
                           [&](const AsyncLoad& l) { return l.record.assetbundlePath == bundle; });
    std::function<void(std::shared_ptr<engine::Object>)> action;
    if (it != _loadingABs.end()) {
        // The action is moved out and the entry erased before the call, because the action may
        // request further loads and so change _loadingABs, which would invalidate the iterator.
        action = std::move(it->action);
        _loadingABs.erase(it);
    }
    if (action) action(asset);
    if (static_cast<int>(_loadingABs.size()) < MAX_LOAD_AB_NUM + _loadFailCount) StartNextAsyncLoad();
}

// Reads a bundle over several frames: first each dependency that is not open yet, one after
// another, then the bundle itself. The strings are taken by value because the coroutine goes on
// after its caller has returned.
engine::Routine ResMgr::AsyncDiskRead(std::string subPath, std::string resName, const AssetTypeInfo* type) {
    std::string file = subPath + ResUtil::ASSET_BUNDLE_SUFFIX;
    std::string full;
    if (!ResUtil::ExistsInSandBox(file, full)) {
        DebugUtil::MyLogError("not exist res {0} !", file);
        OnAsyncLoaded(subPath, nullptr, type);
        co_return;
    }
    // Unlike GetDependencies, this does not load the index itself; it must have been loaded
    // before, by PreLoadAssetBundleManifest or an earlier blocking load.
    if (!assetBundleManifest) {
        OnAsyncLoaded(subPath, nullptr, type);
        co_return;
    }
    auto deps = assetBundleManifest->GetAllDependencies(file);
    DebugUtil::MyLog("LoadRes Path ===:" + file + "   depend Res Count ===:" + std::to_string(deps.size()));
    int index = 0;
    for (const auto& dep : deps) {
        if (_assetBundleDic.count(dep)) continue;
        DebugUtil::MyLog("dependSubPath====:" + dep);
        std::string url = ResUtil::GetLocalWWWPath(ResUtil::GetSandBoxPath(dep));
        DebugUtil::MyLog("GetDependsFromDisk:{0},{1}", url, index++);
        auto req = engine::WebRequest::Get(url);
        req->Send();
        // The limit covers the whole read of one file and starts anew for the next. Steady
        // progress does not extend it, unlike the stall check used for downloads.
        double start = Now();
        while (!req->isDone()) {
            if (Now() - start > TIMEOUT) {
                DebugUtil::MyLogError("load depend res {0} timeout !", dep);
                OnAsyncLoaded(subPath, nullptr, type);
                co_return;
            }
            co_await engine::NextFrame();
        }
        if (!req->error().empty()) {
            DebugUtil::MyLogError("load depend res {0} error !", dep);
            FetchLog::Failed(url, FetchLog::Reason(*req));
            OnAsyncLoaded(subPath, nullptr, type);
            co_return;
        }
        std::string err;
        auto bundle = engine::AssetBundle::LoadFromMemory(req->bytes(), &err);
        if (!bundle) {
            DebugUtil::MyLog("load depend file from dependSubPath:{0} fail!message:{1}", dep, err);
            // A dependency that was read but cannot be opened is skipped and the load goes on,
            // whereas a timeout or read error above ends it.
            continue;
        }
        bundle->name = dep;
        _assetBundleDic[dep] = AssetBundleObj{dep, file, bundle};
    }
    DebugUtil::MyLog("load depends assetbundle success !");
    auto req = engine::WebRequest::Get(ResUtil::GetLocalWWWPath(full));
    req->Send();
    double start = Now();
    while (!req->isDone()) {
        // Only the main bundle reports progress; the time spent on dependencies does not show.
        if (modelProgressAction) modelProgressAction(req->progress());
        if (Now() - start > TIMEOUT) {
            DebugUtil::MyLogError("load res {0} timeout !", subPath);
            OnAsyncLoaded(subPath, nullptr, type);
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (!req->error().empty()) {
        DebugUtil::MyLogError("load res {0} error !", subPath);
        FetchLog::Failed(req->url(), FetchLog::Reason(*req));
        OnAsyncLoaded(subPath, nullptr, type);
        co_return;
    }
    std::string err;
    auto bundle = engine::AssetBundle::LoadFromMemory(req->bytes(), &err);
    if (!bundle) {
        DebugUtil::MyLog("load depend file from dependSubPath:{0} fail!message:{1}", subPath, err);
        DebugUtil::MyLogError("load res {0} fail !", subPath);
        OnAsyncLoaded(subPath, nullptr, type);
        co_return;
    }
    auto names = bundle->GetAllAssetNames();
    DebugUtil::MyLog("namess count {0}  !", static_cast<int>(names.size()));
    for (const auto& n : names) DebugUtil::MyLog("LoadAllAssets:+++++++++" + n);
    auto ao = OpenAll(*bundle);
    bundle->Unload(false);
    // Dropped so that the handler and whatever it holds are not kept after the load. As the slot
    // is shared, this ends the reports for whoever set it last.
    modelProgressAction = nullptr;
    // Stored before OnAsyncLoaded, so that queued loads of the same bundle, which are started from
    // there, are answered from memory.
    _resDic[subPath] = ao;
    DebugUtil::MyLog("load res {0} success !", subPath);
    OnAsyncLoaded(subPath, ao->GetAssetByName(resName, *type), type);
}

// ---------------------------------------------------------------------------------------------
// Caches

bool ResMgr::RemoveViewRes(const std::string& viewPath) {
    // The key must match exactly: the bundle path without suffix, or the asset path for a packaged
    // file. The assets are cleared before the entry goes because the container is shared and
    // others may still hold it.
    auto it = _resDic.find(viewPath);
    if (it == _resDic.end()) return false;
    it->second->Clear();
    _resDic.erase(it);
    return true;
}

// Returns false when nothing was cached under the name. The next LoadFile for it reads the file
// again.
bool ResMgr::RemoveByteFileDicRes(const std::string& name) { return _byteFileDic.erase(name) > 0; }

// Empties the caches, either fully or except for keys that begin with one of the ignored prefixes:
// with "ui/" in the list, "ui/icons" stays and "model/ui" goes. A null or empty list means a full
// clear.
void ResMgr::UnloadRes(std::function<void(float)> progress, std::function<void()> complete,
                       const std::vector<std::string>* ignores) {
    if (ignores && !ignores->empty()) {
        for (auto it = _byteFileDic.begin(); it != _byteFileDic.end();)
            it = StartsWithAny(it->first, *ignores) ? std::next(it) : _byteFileDic.erase(it);
        for (auto it = _resDic.begin(); it != _resDic.end();) {
            if (StartsWithAny(it->first, *ignores)) {
                ++it;
                continue;
            }
            DebugUtil::MyLog("remove res:" + it->first);
            it = _resDic.erase(it);
        }
        // Dependencies of the surviving assets must stay open although their own names may match
        // no prefix. This is worked out after _resDic has been thinned, so dependencies needed
        // only by removed entries are let go. Without an index, the prefixes alone decide.
        std::set<std::string> keep;
        if (assetBundleManifest) {
            for (const auto& [key, ao] : _resDic)
                for (const auto& dep : assetBundleManifest->GetAllDependencies(key + ResUtil::ASSET_BUNDLE_SUFFIX))
                    if (keep.insert(dep).second) DebugUtil::MyLog("except res:" + dep);
        }
        for (auto it = _assetBundleDic.begin(); it != _assetBundleDic.end();) {
            if (keep.count(it->first) || StartsWithAny(it->first, *ignores)) {
                ++it;
                continue;
            }
            DebugUtil::MyLog("remove assetBundle:" + it->first);
            // Closes the bundle but leaves assets already loaded from it usable by those who still
            // hold them.
            if (it->second.assetBundle) it->second.assetBundle->Unload(false);
            it = _assetBundleDic.erase(it);
        }
    } else {
        _resDic.clear();
        for (auto& [k, ab] : _assetBundleDic)
            if (ab.assetBundle) ab.assetBundle->Unload(false);
        _assetBundleDic.clear();
        _byteFileDic.clear();
        if (progress) progress(1.0f);
        if (complete) complete();
    }
    // A second call while a release is still waiting stops the first one, whose final callbacks
    // then do not come.
    if (_releaseRoutine) StopCoroutine(_releaseRoutine);
    _releaseRoutine = StartCoroutine(ReleaseRoutine(std::move(progress), std::move(complete)));
}

engine::Routine ResMgr::ReleaseRoutine(std::function<void(float)> progress, std::function<void()> complete) {
    // The engine releases what nothing refers to (shared ownership frees it): one frame's work.
    if (progress) progress(0.0f);
    co_await engine::NextFrame();
    if (progress) progress(1.0f);
    if (complete) complete();
}

// ---------------------------------------------------------------------------------------------
// Bundle index and models

void ResMgr::PreLoadAssetBundleManifest(std::function<void(bool)> done) {
    // Makes one attempt per call; repeating after a failure is up to the caller, who is told the
    // result through done.
    StartCoroutine(PreLoadIndexRoutine(std::move(done)));
}

engine::Routine ResMgr::PreLoadIndexRoutine(std::function<void(bool)> done) {
    // The count runs on across calls and only decides when a failure is logged as final; it does
    // not prevent further attempts.
    loadAssetbundleManifestCount += 1;
    std::string path = ResUtil::GetLocalAssetBundleManifestPath();
    DebugUtil::MyLog("===GetManifestPathFromDisk:" + std::string(ResUtil::LOCAL_WWW_PREFIX) + path);
    auto req = engine::WebRequest::Get(ResUtil::GetLocalWWWPath(path));
    req->Send();
    double start = Now();
    bool ok = false;
    while (!req->isDone() && Now() - start <= TIMEOUT) co_await engine::NextFrame();
    if (req->isDone() && req->error().empty()) {
        auto bundle = engine::AssetBundle::LoadFromMemory(req->bytes());
        auto asset = bundle ? bundle->LoadAsset(engine::AssetBundleManifest::ASSET_NAME) : nullptr;
        auto index = asset ? engine::AssetBundleManifest::FromAsset(*asset) : nullptr;
        if (bundle) bundle->Unload(false);
        if (index) {
            // Set only when the index was parsed, so after a failure an index loaded earlier
            // remains valid.
            assetBundleManifest = index;
            ok = true;
        }
    } else {
        // Read before Abort, since aborting may change what the request says about itself and the
        // log has to name the real cause.
        const bool timedOut = !req->isDone();
        req->Abort();
        FetchLog::Failed(path, timedOut ? "not done within " + DebugUtil::ToText(TIMEOUT) + " s" : FetchLog::Reason(*req));
    }
    if (!ok && loadAssetbundleManifestCount >= LOAD_ASSETBUNDLE_MANIFEST_MAX)
        DebugUtil::MyLogError("loadAssetbundleManifest {0} times,fail", static_cast<int>(loadAssetbundleManifestCount));
    if (done) done(ok);
}

void ResMgr::DownloadModleManifest(std::function<void(bool)> completeHandler) {
    // Only the latest caller is told the result, as the handlers of earlier calls are dropped
    // along with their running download.
    modelMainfestCompleteAction.Clear();
    if (completeHandler) modelMainfestCompleteAction.Add(std::move(completeHandler));
    LoadRemoteModelManifest();
}

void ResMgr::LoadRemoteModelManifest() {
    // At most one manifest download runs at a time; a new request replaces the one under way.
    if (_modelManifestRoutine) StopCoroutine(_modelManifestRoutine);
    _modelManifestRoutine = StartCoroutine(ModelManifestRoutine());
}

engine::Routine ResMgr::ModelManifestRoutine() {
    for (;;) {
        // The count rises before each attempt, so attempts 1 to 6 run and the seventh pass gives
        // up. It is reset before the handlers are told, so a handler that asks again starts from
        // zero.
        if (loadModelManifestCount >= 6) {
            DebugUtil::MyLogError("loadAssetbundleManifest {0} times,fail", static_cast<int>(loadModelManifestCount));
            loadModelManifestCount = 0;
            modelMainfestCompleteAction.Invoke(false);
            co_return;
        }
        loadModelManifestCount += 1;
        std::string url = ResUtil::GetRemoteModelManifestPath();
        SignedManifestFetch fetch(url, requireSignedManifests);
        bool stalled = false;
        co_await fetch.WaitDoneOrStalled(_currentProgress, _lastProgressTime, ERR_TIMEOUT, stalled);
        if (stalled) {
            DebugUtil::MyLog("Model manifest加载失败:" + url);
            FetchLog::Failed(url, FetchLog::Stalled(ERR_TIMEOUT));
            // A stall has already cost ERR_TIMEOUT seconds, so the next attempt follows at once;
            // other failures can come back immediately and get a 0.2 s pause below.
            continue;
        }
        if (!fetch.Succeeded()) {
            DebugUtil::MyLog("Model manifest加载失败:" + url);
            FetchLog::Failed(url, fetch.FailureReason());
            co_await engine::WaitForSeconds(0.2);
            continue;
        }
        DebugUtil::MyLog("Model manifest加载成功:" + url);
        auto m = ResUtil::GetManifestFromBytes(fetch.manifest()->bytes());
        remoteModelManifest = m ? *m : ManifestInfo{};
        // The attempt count belongs to one load: a later load gets its own six attempts.
        loadModelManifestCount = 0;
        modelMainfestCompleteAction.Invoke(true);
        co_return;
    }
}

// Downloads one model outside the queue and starts it at once, with three attempts. The handlers
// go into single slots of the manager, so with two models loading, both report to the handlers of
// the later call.
void ResMgr::LoadModle(const std::string& path, std::function<void(ResLoader*)> completeHandler,
                       std::function<void(float)> progressHandler, std::function<void()> errorHandler) {
    std::string sub = Lower(path);
    auto* loader = _loaderRoot->AddComponent<ModelLoader>();
    // The address is left empty here; the lower-case sub-path is what identifies the model.
    loader->SetResObj(ResLoaderObj("", sub, 0, 3, ResUtil::ASSET_BUNDLE_SUFFIX));
    modelCompleteAction = std::move(completeHandler);
    modelProgressAction = std::move(progressHandler);
    modelErrorAction = std::move(errorHandler);
    engine::WeakRef<ResMgr> self(this);
    // The loader's callbacks look the manager up through a weak reference and read the slots at
    // call time, so neither a destroyed manager nor an empty handler is called.
    loader->progressHandler.Add([self, sub](ResLoader*, float p) {
        auto* m = self.get();
        if (!m) return;
        DebugUtil::MyLog("model:{0},download progress:{1}", sub, p);
        if (m->modelProgressAction) m->modelProgressAction(p);
    });
    loader->completeHandler.Add([self](ResLoader* l) {
        if (auto* m = self.get(); m && m->modelCompleteAction) m->modelCompleteAction(l);
    });
    loader->errorHandler.Add([self](ResLoader*) {
        if (auto* m = self.get(); m && m->modelErrorAction) m->modelErrorAction();
    });
    loader->Load();
}

// Asks the local model manifest only; whether the file is really on disk is not looked at. Without
// a manifest the answer is false.
bool ResMgr::isLoadedModel(const std::string& subPath) const {
    return localModelManifest && localModelManifest->assetDic.Contains(Lower(subPath));
}

bool ResMgr::isModelUpdate(const std::string& subPath) const {
    if (!localModelManifest || !remoteModelManifest) return false;
    const auto* l = localModelManifest->assetDic.Find(Lower(subPath));
    const auto* r = remoteModelManifest->assetDic.Find(Lower(subPath));
    // True only if both manifests list the model with different checksums. A model not downloaded
    // yet therefore gives false, and isLoadedModel has to tell that case apart.
    return l && r && l->_md5 != r->_md5;
}

int64_t ResMgr::GetModelSize(const std::string& subPath) const {
    if (!remoteModelManifest) return -1;
    const auto* r = remoteModelManifest->assetDic.Find(Lower(subPath));
    // The division drops the remainder: a length of 2560 gives 2 and one of 1000 gives 0. So 0
    // means a small model, while -1 means that the size is not known.
    return r ? r->_length / 1024 : -1;
}

}  // namespace resources
