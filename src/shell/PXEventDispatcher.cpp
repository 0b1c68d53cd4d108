/*
 * Keeps one Dispatcher per string key and passes events to it. Registering creates the entry on
 * first use, and removing the last callback erases it, so HasRegister can simply test for the key.
 */
#include "shell/PXEventDispatcher.h"

namespace shell {

std::shared_ptr<Dispatcher> PXEventDispatcher::Find(const std::string& key) const {
    auto it = _map.find(key);
    return it == _map.end() ? nullptr : it->second;
}

void PXEventDispatcher::ClearAllEvents() {
    // Empties each callback list as well, because a dispatch in progress may still hold a
    // Dispatcher after the map lets go of it.
    for (auto& [key, d] : _map) d->Call.Clear();
    _map.clear();
}

void PXEventDispatcher::Dispatch(const std::string& key) {
    if (auto d = Find(key)) d->Dispatch(nullptr);
}

void PXEventDispatcher::Dispatch(const std::string& key, engine::ObjectPtr body) {
    auto d = Find(key);
    // Returns before the event object is built when nobody would receive it.
    if (!d || d->Call.Empty()) return;
    d->Dispatch(std::make_shared<PXEvent>(std::move(body), key));
}

void PXEventDispatcher::Dispatch(const PXEventPtr& e) {
    if (!e) return;
    if (auto d = Find(e->ID)) d->Dispatch(e);
}

bool PXEventDispatcher::HasRegister(const std::string& key) const { return _map.count(key) != 0; }

void PXEventDispatcher::RegisterEvent(const std::string& key, const PXEventCallBack& call) {
    // For a new key operator[] inserts a null pointer, which the next line fills.
    auto& d = _map[key];
    if (!d) d = std::make_shared<Dispatcher>();
    d->Call.Add(call);
}

void PXEventDispatcher::UnRegisterEvent(const std::string& key) {
    auto it = _map.find(key);
    if (it == _map.end()) return;
    it->second->Call.Clear();
    _map.erase(it);
}

void PXEventDispatcher::UnRegisterEvent(const std::string& key, const PXEventCallBack& call) {
    auto it = _map.find(key);
    if (it == _map.end()) return;
    it->second->Call.Remove(call);
    if (it->second->Call.Empty()) _map.erase(it);
}

}  // namespace shell
