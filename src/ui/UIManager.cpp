/*
 * Maps each resource path to at most one view in uiDic and stacks the views with two running
 * values, currentLayerOrder and currentDepth. Both OpenView forms end in Open, which either brings
 * the known view forward through SwitchUI or loads, instantiates and stacks a new one. CloseView
 * gives the stacking step back and drops the entry. Notification handlers may call back into the
 * manager, so map entries are looked up again after a close is announced. Awake supplies the
 * parent and camera for new views, so it has to run before the first open.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "platform/engine/input/Input.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "resources/ResMgr.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "ui/ErrorView.h"
#include "ui/UiAssets.h"

namespace ui {

using shell::DebugUtil;

UIManager* UIManager::CreateUIRoot() {
    auto* root = engine::RectTransform::Create("UIRoot");
    // The camera exists below the root before the manager is added, so Awake can find it there
    // rather than fall back to the main camera.
    engine::GameObject::Create("UICamera", root->gameObject())->AddComponent<engine::Camera>();
    return root->gameObject()->AddComponent<UIManager>();
}

void UIManager::Awake() {
    UiAssets::Register();
    if (!trans) trans = gameObject();
    if (!uiCamera) {
        engine::Camera* cam = gameObject()->GetComponentInChildren<engine::Camera>(true);
        uiCamera = cam ? cam : engine::Camera::main();
    }
    engine::Input::onApplicationPause().Add(engine::Delegate<void(bool)>::Member(this, &UIManager::OnApplicationPause));
}

void UIManager::OnDestroy() {
    // Pairs with the Add in Awake, and the pending resume delay goes too, so neither calls into a
    // destroyed manager.
    engine::Input::onApplicationPause().Remove(engine::Delegate<void(bool)>::Member(this, &UIManager::OnApplicationPause));
    _resumeDelay.Cancel();
    uiDic.clear();
    uiDepthDic.clear();
}

std::shared_ptr<engine::Prefab> UIManager::LoadSceneObject(const std::string& pathName) {
    UiAssets::Register();
    if (auto* res = resources::ResMgr::instance()) return res->Load<engine::Prefab>(pathName);
    // No resource manager (tools and some tests): the packaged layouts.
    std::string err;
    auto prefab = engine::Prefab::Load(pathName, &err);
    if (!prefab) {
        DebugUtil::MyLogError("load res {0} fail !", pathName);
        DebugUtil::MyLogError("{0}", err);
    }
    return prefab;
}

engine::GameObject* UIManager::OpenView(const std::string& path) { return Open(path, false); }

engine::GameObject* UIManager::Open(const std::string& path, bool typed) {
    if (auto it = uiDic.find(path); it != uiDic.end()) {
        // A weak reference can still resolve while its object waits to be destroyed, so both
        // conditions are needed before the view is reused.
        if (BaseView* view = it->second.get(); view && !view->gameObject()->IsDestroyPending()) {
            // Undoes HideView, which leaves the entry in uiDic and only moves the object to layer
            // None.
            view->gameObject()->SetLayerRecursively(static_cast<int>(LayerType::UI));
            SwitchUI(view);
            Notify(path, view, OPEN);
            return view->gameObject();
        }
        // Destroyed by someone else: its place in the counters was never given back.
        uiDic.erase(it);
    }
    auto prefab = LoadSceneObject(path);
    if (!prefab) {
        DebugUtil::MyLogError("view {0} cannot be opened: its layout is missing or not valid", path);
        return nullptr;
    }
    engine::GameObject* parent = trans.get();
    engine::GameObject* go = prefab->Instantiate(parent);
    if (!go) return nullptr;
    go->SetLayerRecursively(static_cast<int>(LayerType::UI));
    auto* view = go->GetComponent<BaseView>();
    if (!view) view = go->AddComponent<BaseView>();  // a bare panel still stacks like a view
    // A canvas added here gets the UI camera even in the typed form; only a canvas the view
    // already has keeps its own binding.
    if (!view->canvas) {
        view->canvas = go->AddComponent<engine::Canvas>();
        view->canvas->worldCamera = uiCamera;
    } else if (!typed) {
        view->canvas->worldCamera = uiCamera;
    }
    // The view takes the current values before they advance: with the defaults the first view gets
    // order 0 and distance 20000, the second 100 and 19900.
    view->canvas->sortingOrder = currentLayerOrder;
    currentLayerOrder += layerOrderInterval;
    view->canvas->planeDistance = currentDepth;
    currentDepth = std::max(currentDepth - interval, minDepth);
    // Recorded before the notification, so an "open" handler that calls GetView with this path
    // finds the view.
    uiDic[path] = view;
    Notify(path, view, OPEN);
    if (!typed) {
        if (auto* rt = go->GetComponent<engine::RectTransform>()) rt->SetLocalRotation(0);
    }
    ReleaseAssets();
    return go;
}

BaseView* UIManager::GetView(const std::string& path) const {
    auto it = uiDic.find(path);
    return it == uiDic.end() ? nullptr : it->second.get();
}

// Moves a view to the place of the last one opened and pushes back by one step those that were in
// front of it. With A at order 0, distance 20000 and B at 100, 19900, the running values are 200
// and 19800; switching to A gives A 100 and 19900, and B 0 and 20000.
void UIManager::SwitchUI(BaseView* view) {
    if (!view || !view->canvas) return;
    const float d = view->canvas->planeDistance;
    view->canvas->planeDistance = currentDepth + interval;
    view->canvas->sortingOrder = currentLayerOrder - layerOrderInterval;
    for (auto& [p, ref] : uiDic) {
        BaseView* other = ref.get();
        if (!other || other == view || !other->canvas) continue;
        DebugUtil::MyLog("switch ui depth:{0},ui name:{1},depth:{2}", d, other->gameObject()->name(),
                         other->canvas->planeDistance);
        // Compares with the old distance of the switched view, saved in d before it was
        // overwritten; views that were already behind it keep their place.
        if (d >= other->canvas->planeDistance) {
            other->canvas->planeDistance += interval;
            other->canvas->sortingOrder -= layerOrderInterval;
        }
    }
}

void UIManager::HideView(const std::string& path) {
    BaseView* view = GetView(path);
    if (!view) return;
    view->gameObject()->SetLayerRecursively(static_cast<int>(LayerType::None));
    Notify(path, view, HIDE);
}

void UIManager::CloseView(const std::string& path) {
    if (auto it = uiDic.find(path); it != uiDic.end() && !_closing.count(path)) {
        // Copied because the handler may erase or replace the entry, after which the iterator
        // could not be used.
        const engine::WeakRef<BaseView> ref = it->second;
        BaseView* view = ref.get();
        // A "close" handler that closes the same path again is already being served.
        _closing.insert(path);
        try {
            Notify(path, view, CLOSE);
        } catch (...) {
            // Without this a throwing handler would leave the path marked, and later closes of it
            // would be skipped.
            _closing.erase(path);
            throw;
        }
        _closing.erase(path);
        auto again = uiDic.find(path);
        if (again == uiDic.end() || !(again->second == ref)) return;  // the handler reopened it
        // The view may already be gone; the entry and its stacking step are still given back
        // below.
        if (view) engine::GameObject::Destroy(view->gameObject());
        currentDepth += interval;
        currentLayerOrder = currentLayerOrder - layerOrderInterval + 2;
        uiDic.erase(again);
    }
    ReleaseAssets();
}

void UIManager::OpenErroView(const std::string& errorDesc) {
    if (!DebugUtil::IsEnabled()) return;
    engine::GameObject* go = OpenView(ERROR_VIEW_PATH);
    if (auto* v = go ? go->GetComponent<ErrorView>() : nullptr) v->SetErrorDesc(errorDesc);
}

void UIManager::ResetUICanvasScaler() {
    for (auto& [p, ref] : uiDic)
        if (BaseView* v = ref.get()) v->ResetCanvasScaler();
}

engine::RaycastHit UIManager::GetRaycastHit(float x, float y) const {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(uiCamera.get(), {x, y}, hit)) hit = {};
    return hit;
}

void UIManager::OnQuit() {
    // Set before the handler runs, so the handler already sees quitRequested() as true.
    _quitRequested = true;
    DebugUtil::MyLog("application quit");
    if (quitHandler) quitHandler();
}

void UIManager::OnApplicationPause(bool pause) {
    // Both directions cancel first: going away again within the half second drops the reset, and
    // repeated returns leave only the latest one pending.
    _resumeDelay.Cancel();
    if (pause) return;
    engine::WeakRef<UIManager> self(this);
    _resumeDelay = engine::FrameLoop::Main().Delay(0.5, [self] {
        if (UIManager* m = self.get()) m->ResetUICanvasScaler();
    });
}

void UIManager::Notify(const std::string& path, BaseView* view, const char* type) {
    auto* bus = shell::Facade::Instance();
    if (!bus) return;
    // A view that no longer exists is announced with an empty body, so handlers have to accept
    // null.
    engine::ObjectPtr body = view ? view->shared_from_this() : nullptr;
    bus->SendNotification(path, body, type);
}

void UIManager::ReleaseAssets() {
    // Shared ownership frees what nothing holds; the caches are the resource manager's to trim.
    if (releaseUnusedAssets) {
        releaseUnusedAssets();
        return;
    }
    if (auto* res = resources::ResMgr::instance()) res->UnloadRes();
}

}  // namespace ui
