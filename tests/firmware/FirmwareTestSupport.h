/*
 * Turns what the firmware code asks of the UI and the host into plain data that a test can inspect
 * and answer. A test presses a popup's button by calling the callback stored with it. The progress
 * view is built on the first opening, reused while it lives and dropped on closing. The bridge
 * notes each file's path and its two classifying numbers and transfers nothing.
 */
#pragma once
// Doubles for the firmware tests: the popup, toast and view services (the progress view is
// instantiated from its packaged layout, without a view manager), and a host bridge that records
// the files handed to it.
#include <functional>
#include <string>
#include <vector>

#include "firmware/FirmwareUi.h"
#include "firmware/FirmwareUpgradeView.h"
#include "host/BaseCall.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"

namespace bbtest {

class RecordingFirmwareUi : public firmware::FirmwareUi {
public:
    struct Popup {
        std::string title, msg;
        ui::PopupType type;
        std::function<void()> ok, cancel;
    };
    // Entries stay after ClosePopup, so the size counts openings and not what is on screen.
    std::vector<Popup> popups;
    int popupCloses = 0;
    std::vector<std::string> toasts;
    int viewOpens = 0, viewCloses = 0;
    engine::WeakRef<engine::GameObject> view;

    void OpenPopup(const std::string& title, const std::string& msg, ui::PopupType type, std::function<void()> ok,
                   std::function<void()> cancel) override {
        popups.push_back({title, msg, type, std::move(ok), std::move(cancel)});
    }
    void ClosePopup() override { ++popupCloses; }
    void Toast(const std::string& msg) override { toasts.push_back(msg); }
    engine::GameObject* OpenView(const std::string& path) override {
        if (path != firmware::FirmwareUpgradeView::PREFAB_PATH) return nullptr;
        ++viewOpens;
        // The weak reference reads as empty once the object is gone, so a view destroyed elsewhere
        // is built anew.
        if (!view) {
            auto prefab = engine::Prefab::Load(path);
            if (!prefab) return nullptr;
            view = engine::WeakRef<engine::GameObject>(prefab->Instantiate());
        }
        return view.get();
    }
    void CloseView(const std::string& path) override {
        if (path != firmware::FirmwareUpgradeView::PREFAB_PATH) return;
        ++viewCloses;
        if (auto* go = view.get()) engine::GameObject::Destroy(go);
        // Cleared at once, so ViewOpen is false right after the call, whenever the destruction
        // itself takes effect.
        view.reset();
    }
    bool ViewOpen() const { return static_cast<bool>(view); }
};

class RecordingBridge : public host::BaseCall {
public:
    struct File {
        std::string path;
        int appType, fileForm;
    };
    std::vector<File> files;
    void SendCeridaFile(const std::string& filePath, int, int, int appType, int fileForm) override {
        files.push_back({filePath, appType, fileForm});
    }
};

}  // namespace bbtest
