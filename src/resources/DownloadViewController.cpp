/*
 * Holds the current update view weakly, reuses it while it lives and otherwise opens another,
 * through the UI layer's hook or as a bare object.
 */
#include "resources/DownloadViewController.h"

#include "platform/engine/scene/GameObject.h"

namespace resources {

DownloadView* DownloadViewController::FindDownloadView() const {
    // A view whose object awaits destruction counts as closed, so the next request opens a new
    // one.
    auto* v = _view.get();
    return v && !v->gameObject()->IsDestroyPending() ? v : nullptr;
}

DownloadView* DownloadViewController::GetDownloadView() {
    if (auto* v = FindDownloadView()) return v;
    DownloadView* v = openView ? openView() : nullptr;
    if (!v) v = engine::GameObject::Create("download_view")->AddComponent<DownloadView>();
    _view = engine::WeakRef<DownloadView>(v);
    return v;
}

void DownloadViewController::CloseDownloadView() {
    auto* v = FindDownloadView();
    if (!v) return;
    if (closeView)
        closeView(v);
    else
        engine::GameObject::Destroy(v->gameObject());
    _view.reset();
}

}  // namespace resources
