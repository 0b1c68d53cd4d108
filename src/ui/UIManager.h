#pragma once
// UIManager: opens, brings to front, hides and closes views by resource path
// ("ui/component/error_view"), and announces each on the bus: the notification's name is the
// path, its body the view, its type "open", "close" or "hide".
//
// Stacking: each opened view gets the canvas sorting order `currentLayerOrder` (which then grows
// by `layerOrderInterval`) and the plane distance `currentDepth` (which then falls by `interval`,
// not below `minDepth`); a smaller plane distance draws nearer. Closing raises `currentDepth` by
// `interval` and sets `currentLayerOrder` to `currentLayerOrder - layerOrderInterval + 2`, so n
// opens and n closes leave the depth where it was and the order 2n higher. Opening an open path
// brings that view to front (SwitchUI) without touching the counters; a hidden view (layer 0)
// stays open and comes back with OpenView.
//
// Views are layouts loaded through the resource manager (hot-updated first) and instantiated
// under the UI root `trans`. After each open and close, assets that nothing uses any more are
// released. Frame-loop thread only.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/physics/Physics.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/SingletonMono.h"
#include "ui/BaseView.h"
#include "ui/ViewTypes.h"

namespace engine {
class Camera;
class Prefab;
}  // namespace engine

namespace ui {

class UIManager : public shell::SingletonMono<UIManager> {
public:
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* HIDE = "hide";
    static constexpr const char* ERROR_VIEW_PATH = "ui/component/error_view";

    // Set at Awake from the UI root: the camera below it (or the main camera) and the root itself.
    engine::WeakRef<engine::Camera> uiCamera;
    engine::WeakRef<engine::GameObject> trans;
    std::map<std::string, engine::WeakRef<BaseView>> uiDic;
    std::map<std::string, float> uiDepthDic;  // kept for the scripts; never filled
    float interval = 100;
    float minDepth = -20000;
    float currentDepth = 20000;
    int currentLayerOrder = 0;
    int layerOrderInterval = 100;

    // Builds the UI root "UIRoot" with its camera "UICamera" and the manager on the root.
    static UIManager* CreateUIRoot();

    // The view's root object (none when the layout cannot be loaded).
    engine::GameObject* OpenView(const std::string& path);
    // The typed form: the view's component T. It leaves the camera binding to the view's own
    // Awake and keeps the instance's rotation.
    template <typename T>
    T* OpenView(const std::string& path) {
        engine::GameObject* go = Open(path, true);
        return go ? go->GetComponent<T>() : nullptr;
    }
    BaseView* GetView(const std::string& path) const;
    template <typename T>
    T* GetView(const std::string& path) const {
        BaseView* v = GetView(path);
        return v ? v->gameObject()->GetComponent<T>() : nullptr;
    }
    void HideView(const std::string& path);
    void CloseView(const std::string& path);
    void SwitchUI(BaseView* view);
    // The view's layout through the resource manager, not instantiated; none when missing.
    std::shared_ptr<engine::Prefab> LoadSceneObject(const std::string& pathName);
    // Opens the error view with the text, only while diagnostic logging is on.
    void OpenErroView(const std::string& errorDesc);
    void ResetUICanvasScaler();
    // The nearest box under the screen point (pixels, origin bottom-left) seen from uiCamera;
    // an empty record (no collider) when nothing is hit.
    engine::RaycastHit GetRaycastHit(float x, float y) const;
    void OnQuit();
    // The application went to the background (true) or came back (false: 0.5 s later the canvas
    // scalers are reset).
    void OnApplicationPause(bool pause);

    // How the application quits (set by the app); without one OnQuit only records the request.
    static inline std::function<void()> quitHandler;
    static bool quitRequested() { return _quitRequested; }
    static void ResetQuitRequest() { _quitRequested = false; }
    // Releases loaded assets nothing uses any more; default: the resource manager's release.
    static inline std::function<void()> releaseUnusedAssets;

    void Awake() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

private:
    engine::GameObject* Open(const std::string& path, bool typed);
    void Notify(const std::string& path, BaseView* view, const char* type);
    static void ReleaseAssets();
    engine::DelayHandle _resumeDelay;
    std::set<std::string> _closing;
    static inline bool _quitRequested = false;
};

}  // namespace ui
