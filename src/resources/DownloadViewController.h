#pragma once
// DownloadViewController: finds or opens the update view and forwards to it.
// The UI layer sets openView/closeView (the view manager); without them the view is a bare scene
// object "download_view" with a DownloadView, which is all the state logic needs.
#include <functional>

#include "platform/engine/scene/WeakRef.h"
#include "resources/DownloadView.h"
#include "shell/SingletonMono.h"

namespace resources {

class DownloadViewController : public shell::SingletonMono<DownloadViewController> {
public:
    static inline std::function<DownloadView*()> openView;
    static inline std::function<void(DownloadView*)> closeView;

    // The open view, opening it when it is not open.
    DownloadView* GetDownloadView();
    // The open view or none.
    DownloadView* FindDownloadView() const;
    void CloseDownloadView();

    void SetDownloadState(DownloadState state) { GetDownloadView()->SetDownloadState(state); }
    void UpdateLoadProgress(float time, std::function<void()> callback) {
        GetDownloadView()->UpdateLoadProgress(time, std::move(callback));
    }
    void UpdateLoadProgress(float progress) { GetDownloadView()->UpdateLoadProgress(progress); }
    void UpdateLoadProgress(engine::Object* target, float progress, int currentNum, int totalNum, double size,
                            double totalSize) {
        GetDownloadView()->UpdateLoadProgress(target, progress, currentNum, totalNum, size, totalSize);
    }

private:
    engine::WeakRef<DownloadView> _view;
};

}  // namespace resources
