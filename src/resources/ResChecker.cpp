/*
 * Runs the resource check at startup as a chain of callbacks and coroutines. If the app version
 * differs from the stored one, local resources are deleted and the packaged ones unpacked; then
 * the server is asked for permission, the version file is read, and changed resources are fetched
 * by a ResPreload. NetworkWeak is the common fallback that carries on with local resources. The
 * ways to finish meet in CompleteLater, where _finishing lets one Complete through, and Complete
 * stores the version, closes the view and destroys the checker.
 */
#include "resources/ResChecker.h"

#include "platform/engine/core/AppVersion.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "resources/DownloadViewController.h"
#include "resources/FetchLog.h"
#include "resources/FileObj.h"
#include "resources/ManifestSigner.h"
#include "resources/ProgressWatch.h"
#include "resources/ResConf.h"
#include "resources/ResMgr.h"
#include "resources/ResPreload.h"
#include "resources/ResUtil.h"
#include "resources/ValidData.h"
#include "shell/ApplicationConfig.h"
#include "shell/DebugUtil.h"
#include "shell/NumberText.h"

namespace resources {
using shell::DebugUtil;

namespace {
using PreloadDelegate = engine::Delegate<void(ResPreload*)>;
using ComparedDelegate = engine::Delegate<void(ResPreload*, int64_t, int)>;
using VoidDelegate = engine::Delegate<void()>;
using StepDelegate = engine::Delegate<void(engine::Object*, float, int, int, double, double)>;

double Now() { return engine::Time::realtimeSinceStartup(); }

// The update view (the controller is a service of the entry scene; made here when missing).
DownloadView* View() {
    auto* c = DownloadViewController::instance();
    if (!c) c = engine::GameObject::Create("DownloadViewController")->AddComponent<DownloadViewController>();
    return c->GetDownloadView();
}
void SetState(DownloadState s) {
    if (auto* v = View()) v->SetDownloadState(s);
}
// The cast picks the six-argument overload of UpdateLoadProgress. Adding and removing both build
// the delegate here, so that the two describe the same target.
StepDelegate StepOf(DownloadView* v) {
    return StepDelegate::Member(
        v, static_cast<void (DownloadView::*)(engine::Object*, float, int, int, double, double)>(&DownloadView::UpdateLoadProgress));
}
}  // namespace

std::string ResChecker::InstalledVersion() const {
    auto* mgr = ResMgr::instance();
    return mgr ? mgr->appVersion.ToString() : std::string();
}

// 1-3
void ResChecker::Start() {
    auto* mgr = ResMgr::instance();
    if (!mgr) {
        DebugUtil::MyLogError("ResChecker needs the resource manager");
        return;
    }
    mgr->appVersion = VersionData(packVersionSource ? packVersionSource() : std::string(engine::PACKAGED_APP_VERSION));
    // Makes ModelLoader compare the MD5 of each download even when isEncrypt is off.
    mgr->verifyAlways = true;
    mgr->requireSignedManifests = true;
    mgr->resVersionOnlyDisplay = ResUtil::localResVersion();
    // Starts out equal to the local version; OnVersionFile raises it when the server offers the
    // same or a newer one.
    ResUtil::remoteResVersion = ResUtil::localResVersion();
    std::string old = engine::PlayerPrefs::GetString(APP_VERSION, "");
    std::string current = mgr->appVersion.ToString();
    DebugUtil::MyLog("old app versoin:{0},current app version:{1}", old, current);
    // The stored version is written in Complete, so if the app is closed during unpacking, the
    // versions still differ at the next start and the work is done again.
    if (old != current) {
        ResUtil::DelAllLocalAbRes();
        if (clearLanguagePack) clearLanguagePack();
        Decompress();
    } else {
        NetworkWeak();
    }
}

// The pass is added to the checker's own game object, where StartDownload, OnFetchFailed and
// Complete find it again with GetComponent.
ResPreload* ResChecker::AddPreload(int pathType, const std::string& manifestPath) {
    auto* p = gameObject()->AddComponent<ResPreload>();
    p->resPathType = static_cast<ResPathType>(pathType);
    p->manifestPath = manifestPath;
    return p;
}

// 4
void ResChecker::Decompress() {
    DebugUtil::MyLog("start decompress ...");
    auto* p = AddPreload(static_cast<int>(ResPathType::PackagedData), ResUtil::GetPackagedPathByPlatform(ResUtil::MANIFESTNAME));
    // Handlers are attached before CheckVersion, so no result can arrive unheard.
    p->checkedVersionHandler.Add(ComparedDelegate::Member(this, &ResChecker::OnDecompressCompared));
    p->netErrorHandler.Add(VoidDelegate::Member(this, &ResChecker::OnDecompressFailed));
    p->CheckVersion();
}

// 5
void ResChecker::OnDecompressCompared(ResPreload* target, int64_t, int totalNum) {
    SetState(DownloadState::Decompress);
    target->checkedVersionHandler.Remove(ComparedDelegate::Member(this, &ResChecker::OnDecompressCompared));
    target->netErrorHandler.Remove(VoidDelegate::Member(this, &ResChecker::OnDecompressFailed));
    // Nothing to unpack: the bar is run to 1 and the callback goes straight to OnDecompressDone.
    // Weak references are used because the checker or the pass may be destroyed before the view
    // calls back.
    if (totalNum <= 0) {
        engine::WeakRef<ResChecker> self(this);
        engine::WeakRef<ResPreload> t(target);
        View()->UpdateLoadProgress(1.0f, [self, t] {
            if (auto* c = self.get()) c->OnDecompressDone(t.get());
        });
        return;
    }
    target->progressHandler.Add(StepOf(View()));
    // These handlers are attached only when there is something to unpack, just before Preload
    // starts the work.
    target->completeHandler.Add(PreloadDelegate::Member(this, &ResChecker::OnDecompressDone));
    target->errorHandler.Add(PreloadDelegate::Member(this, &ResChecker::OnDecompressError));
    target->Preload();
}

// 6
void ResChecker::OnDecompressDone(ResPreload* target) {
    if (target && !target->IsDestroyed()) {
        DebugUtil::MyLog("decompress success !");
        target->checkedVersionHandler.Remove(ComparedDelegate::Member(this, &ResChecker::OnDecompressCompared));
        target->netErrorHandler.Remove(VoidDelegate::Member(this, &ResChecker::OnDecompressFailed));
        if (auto* v = View()) target->progressHandler.Remove(StepOf(v));
        target->completeHandler.Remove(PreloadDelegate::Member(this, &ResChecker::OnDecompressDone));
        target->errorHandler.Remove(PreloadDelegate::Member(this, &ResChecker::OnDecompressError));
    }
    // The checker is passed as a parameter, not captured: the lambda object is gone once this
    // statement ends, while parameters are copied into the coroutine and survive the wait.
    StartCoroutine([](ResChecker* c) -> engine::Routine {
        co_await engine::WaitForSeconds(0.2);
        c->CheckNetwork();
    }(this));
}

// 7
void ResChecker::OnDecompressFailed() {
    DebugUtil::MyLog("decompress fail !");
    engine::WeakRef<ResChecker> self(this);
    View()->UpdateLoadProgress(1.0f, [self] {
        if (auto* c = self.get()) c->OnDecompressDone(nullptr);
    });
}

void ResChecker::OnDecompressError(ResPreload*) { OnDecompressFailed(); }

// 8
void ResChecker::CheckNetwork() {
    SetState(DownloadState::CheckNetwork);
    // Start demands signed manifests, and without a public key no signature can be verified, so
    // the server is not asked at all.
    if (ManifestSigner::ConfiguredPublicKey().empty()) {
        DebugUtil::MyLogWarning("hot update off: no public key for manifest signatures is configured");
        NetworkWeak();
        return;
    }
    RequestPermission();
}

// 9
void ResChecker::RequestPermission() {
    // Counted before sending, so the limit test at the end of PermissionRoutine compares the
    // number of attempts already started.
    _requestTime += 1;
    if (_request) _request->Abort();
    StartCoroutine(PermissionRoutine());
}

// Posts the permission request, polls it once per frame and acts on the reply. A reply that parses
// settles the matter, allowed or refused; a stall, a request error or an unreadable reply leads to
// another attempt until MAX_REQUEST_TIMES is reached, then to NetworkWeak.
engine::Routine ResChecker::PermissionRoutine() {
    _state = 0;
    std::string password = engine::PlayerPrefs::GetString("password", "");
    // Without a stored password the seconds since startup are sent, so the value can differ from
    // one attempt to the next.
    std::string identification = password.empty() ? shell::DebugUtil::ToText(Now()) : password;
    // The "password" setting is a secret: the log shows a mask in its place.
    DebugUtil::MyLog("identification:{0}", password.empty() ? identification : std::string("******"));
    std::string url = ResConf::validUrl();
    _request = engine::WebRequest::Post(url, {{"mac_addr", identification}, {"app_type", ResConf::projectType()}, {"system", "1"}});
    _request->Send();
    DebugUtil::MyLog("url:{0}", url);
    // Progress 0 and the current time are the starting values ProgressStalled expects; an old time
    // would make a fresh request look stalled at once.
    _currentProgress = 0;
    _lastProgressTime = Now();
    while (!_request->isDone()) {
        if (ProgressStalled(_request->progress(), _currentProgress, _lastProgressTime, ERR_TIMEOUT)) {
            FetchLog::Failed(url, FetchLog::Stalled(ERR_TIMEOUT));
            // 3 marks a stall. It is tested below to abort the request, skip parsing and set the
            // error text.
            _state = 3;
            break;
        }
        co_await engine::NextFrame();
    }
    auto req = _request;
    if (_state == 3) req->Abort();
    if (_state == 3 || req->error().empty() || req->error() == "aborted") {
        std::string err;
        auto reply = _state == 3 ? std::optional<ValidData>() : ValidData::Parse(req->text(), err);
        if (_state == 3) err = "request stalled";
        if (reply) {
            std::string dataCode = reply->data ? std::to_string(reply->data->code) : std::string();
            if (reply->IsAllowed()) {
                DebugUtil::MyLog("code:{0},msg:{1},data_code:{2}", reply->code, reply->msg, dataCode);
                LoadVersionFile();
            } else {
                DebugUtil::MyLog("禁止更新...code:{0},msg:{1},data_code:{2}", reply->code, reply->msg, dataCode);
                NetworkWeak();
            }
            // Leaves after a refusal too, so a clear "no" from the server is not asked again.
            co_return;
        }
        // The parser's message quotes what it read: outside bytes, logged only as text.
        DebugUtil::MyLogError("decode json fail:" + FetchLog::Printable(err));
    } else {
        DebugUtil::MyLogError("{0}请求失败", url);
        FetchLog::Failed(url, FetchLog::Reason(*req));
    }
    if (_requestTime < MAX_REQUEST_TIMES)
        RequestPermission();
    else
        NetworkWeak();
}

// 10
void ResChecker::LoadVersionFile() {
    SetState(DownloadState::GetVersionInfo);
    auto* mgr = ResMgr::instance();
    // The load may finish after the checker is destroyed; the callbacks then find an empty
    // reference and do nothing.
    engine::WeakRef<ResChecker> self(this);
    mgr->LoadFileFromRemote(
        ResUtil::GetRemoteVerionPath(), [](float p) { DebugUtil::MyLog("load version progress:{0}", p); },
        [self](std::shared_ptr<FileObj> f) {
            if (auto* c = self.get()) c->OnVersionFile(f);
        },
        [self] {
            if (auto* c = self.get()) c->NetworkWeak();
        });
}

// 11
void ResChecker::OnVersionFile(std::shared_ptr<FileObj> file) {
    auto* mgr = ResMgr::instance();
    try {
        DebugUtil::MyLog("remmote Version Content：{0}", FetchLog::Printable(file->text));
        auto lines = ResUtil::SplitVersionLines(file->text);
        // The exception is caught below, so a file that is too short ends in NetworkWeak.
        if (lines.size() < 2) throw std::runtime_error("version file has fewer than two lines");
        std::string newest = ResUtil::GetVersionLineValue(lines[0]);
        VersionData newestVersion(newest);
        DebugUtil::MyLog("当前app版本：{0}，最新app版本：{1}", mgr->appVersion.ToString(), newest);
        std::string resText = ResUtil::GetVersionLineValue(lines[1]);
        std::optional<std::string> verify;
        if (lines.size() > 2) verify = ResUtil::GetVersionLineValue(lines[2]);
        if (newestVersion.IsGreatThen(mgr->appVersion)) {
            DebugUtil::MyLog("有最新版本app更新...");
            LoadLocalManifest();
            CompleteLater();
        } else if (newestVersion.IsLessThen(mgr->appVersion)) {
            LoadLocalManifest();
            CompleteLater();
        } else {
            // Held in 8 bits, so 0 to 255; text that yields no number counts as 0. With local
            // version 6, a remote 5 or unreadable text keeps the local resources, while 6 or 7
            // goes on to Fetch. An equal version is included, so the manifests are still compared.
            const uint8_t rv = shell::NumberText::ReadInteger<uint8_t>(resText).value_or(0);
            if (rv < ResUtil::localResVersion()) {
                DebugUtil::MyLog("资源版本号{0}比当前版本号{1}小，不更新。", static_cast<int>(rv), ResUtil::localResVersion());
                LoadLocalManifest();
                CompleteLater();
            } else {
                ResUtil::remoteResVersion = rv;
                Fetch();
            }
        }
        // The value "1" turns isEncrypt off and any other value turns it on; without a third line
        // the setting stays as it was.
        if (verify) shell::ApplicationConfig::SetIsEncrypt(*verify != "1");
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("version error!{0}", e.what());
        // A version file that cannot be read is treated like an unreachable server.
        NetworkWeak();
    }
}

// Shared by Fetch and StartDownload, so a pass created for a later try reports to the same two
// methods as the first.
void ResChecker::SubscribeFetchCompared(ResPreload* p) {
    p->checkedVersionHandler.Add(ComparedDelegate::Member(this, &ResChecker::OnFetchCompared));
    p->netErrorHandler.Add(VoidDelegate::Member(this, &ResChecker::OnFetchFailed));
}

// 12
void ResChecker::Fetch() {
    SetState(DownloadState::CheckUpdate);
    auto* v = View();
    // Both view handlers stay attached until Complete removes them, so they also serve after a
    // failed download.
    v->onUpdateHandler.Add(VoidDelegate::Member(this, &ResChecker::StartDownload));
    v->onCancelHandler.Add(VoidDelegate::Member(this, &ResChecker::NetworkWeak));
    auto* p = AddPreload(static_cast<int>(ResPathType::Remote), ResUtil::GetRemoteManifestPath());
    SubscribeFetchCompared(p);
    p->CheckVersion();
}

// Detaches itself first, so one pass is handled once. The view's state then tells why the
// comparison was made: in CheckUpdate it is the first one and the view moves to NeedUpdate; in
// Downloading the download was already requested, so it starts at once.
void ResChecker::OnFetchCompared(ResPreload* target, int64_t, int totalNum) {
    target->checkedVersionHandler.Remove(ComparedDelegate::Member(this, &ResChecker::OnFetchCompared));
    target->netErrorHandler.Remove(VoidDelegate::Member(this, &ResChecker::OnFetchFailed));
    auto* v = View();
    // No changed files: the bar is filled and OnFetchDone follows without a download.
    if (totalNum <= 0) {
        SetState(DownloadState::Downloading);
        engine::WeakRef<ResChecker> self(this);
        engine::WeakRef<ResPreload> t(target);
        v->UpdateLoadProgress(1.0f, [self, t] {
            if (auto* c = self.get()) c->OnFetchDone(t.get());
        });
        return;
    }
    if (v->downloadState() == DownloadState::CheckUpdate)
        SetState(DownloadState::NeedUpdate);
    else if (v->downloadState() == DownloadState::Downloading)
        StartDownload();
}

// 13
void ResChecker::StartDownload() {
    auto* v = View();
    auto* p = gameObject()->GetComponent<ResPreload>();
    // All conditions are needed: a pass that has ended, is still comparing or is already loading
    // must not be started again or get the handlers twice.
    if (p && !p->IsDestroyed() && !p->ended() && p->_checkedVersion && !p->_isPreloading) {
        p->completeHandler.Add(PreloadDelegate::Member(this, &ResChecker::OnFetchDone));
        p->progressHandler.Add(StepOf(v));
        p->errorHandler.Add(PreloadDelegate::Member(this, &ResChecker::OnFetchError));
        p->Preload();
    } else if (ResPreload::instance()) {
        // A finished pass is destroyed at the end of this frame; the new one starts after it.
        StartCoroutine([](ResChecker* c) -> engine::Routine {
            co_await engine::NextFrame();
            c->StartDownload();
        }(this));
    } else {
        p = AddPreload(static_cast<int>(ResPathType::Remote), ResUtil::GetRemoteManifestPath());
        SubscribeFetchCompared(p);
        p->CheckVersion();
    }
    // OnFetchCompared reads this state to tell that a new pass should go straight on to the
    // download.
    SetState(DownloadState::Downloading);
    v->UpdateLoadProgress(nullptr, 0, 0, 0, 0, 0);
}

void ResChecker::UnsubscribeDownload(ResPreload* p) {
    p->completeHandler.Remove(PreloadDelegate::Member(this, &ResChecker::OnFetchDone));
    // Goes through instance() and not View(), which would create a controller just to detach from
    // it.
    if (auto* v = DownloadViewController::instance() ? DownloadViewController::instance()->FindDownloadView() : nullptr)
        p->progressHandler.Remove(StepOf(v));
    p->errorHandler.Remove(PreloadDelegate::Member(this, &ResChecker::OnFetchError));
}

// 14
void ResChecker::OnFetchDone(ResPreload* target) {
    // The target comes from a weak reference on the path without a download, so it may be null by
    // now.
    if (target && !target->IsDestroyed()) UnsubscribeDownload(target);
    auto* mgr = ResMgr::instance();
    mgr->PreLoadAssetBundleManifest();
    if (clearLanguagePack) clearLanguagePack();
    // Subscribed before the request is made, so a quick answer is not missed.
    mgr->modelMainfestCompleteAction.Add(engine::Delegate<void(bool)>::Member(this, &ResChecker::OnModelManifestDone));
    mgr->LoadRemoteModelManifest();
}

// 15
void ResChecker::OnModelManifestDone(bool) {
    if (auto* mgr = ResMgr::instance())
        mgr->modelMainfestCompleteAction.Remove(engine::Delegate<void(bool)>::Member(this, &ResChecker::OnModelManifestDone));
    CompleteLater();
}

// 16
void ResChecker::OnFetchError(ResPreload*) {
    DebugUtil::MyLogError("加载失败");
    OnFetchFailed();
}

void ResChecker::OnFetchFailed() {
    // Does not finish the check. It stays open until the view's update handler starts another
    // download or its cancel handler calls NetworkWeak.
    SetState(DownloadState::UpdateFail);
    if (auto* p = gameObject()->GetComponent<ResPreload>()) UnsubscribeDownload(p);
}

// 17
void ResChecker::NetworkWeak() {
    if (_finishing) return;
    DebugUtil::MyLog("网络错误!");
    SetState(DownloadState::CheckNetwork);
    LoadLocalManifest();
    CompleteLater();
}

void ResChecker::LoadLocalManifest() {
    auto* mgr = ResMgr::instance();
    auto local = ResUtil::GetManifestFromLocal();
    // A manifest written for another app version is dropped, which leaves the manager without a
    // local manifest.
    if (local && local->appVersion != mgr->appVersion.ToString()) local.reset();
    mgr->localManifest = local;
}

void ResChecker::CompleteLater() {
    if (_finishing) return;
    // Set before the wait, so a second caller within the 0.2 seconds cannot schedule another
    // Complete.
    _finishing = true;
    StartCoroutine([](ResChecker* c) -> engine::Routine {
        co_await engine::WaitForSeconds(0.2);
        c->Complete();
    }(this));
}

// 18
void ResChecker::Complete() {
    if (_completed) return;
    _completed = true;
    auto* mgr = ResMgr::instance();
    auto models = ResUtil::GetModelManifestFromLocal();
    // Without a stored model manifest an empty one is set, so lookups find no entry and
    // ModelLoader downloads the bundle.
    mgr->localModelManifest = models ? *models : ManifestInfo{};
    std::string v = mgr->appVersion.ToString();
    if (!v.empty()) {
        engine::PlayerPrefs::SetString(APP_VERSION, v);
        engine::PlayerPrefs::Save();
    }
    // A pass left waiting for the user (Cancel in the update question) ends with the check.
    if (auto* p = gameObject()->GetComponent<ResPreload>()) engine::GameObject::Destroy(p);
    if (onCompleteHandler) onCompleteHandler();
    if (auto* c = DownloadViewController::instance()) {
        if (auto* view = c->FindDownloadView()) {
            // Detached so that the view cannot call into the checker after it is destroyed.
            view->onUpdateHandler.Remove(VoidDelegate::Member(this, &ResChecker::StartDownload));
            view->onCancelHandler.Remove(VoidDelegate::Member(this, &ResChecker::NetworkWeak));
        }
        c->CloseDownloadView();
    }
    onCheckFinished.Invoke();
    engine::GameObject::Destroy(this);
}

void ResChecker::OnDestroy() {
    // Stops a permission request that is still running when the checker goes away early.
    if (_request) _request->Abort();
    _request.reset();
}

}  // namespace resources
