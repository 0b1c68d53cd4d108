#pragma once
// RecoveryOfferView: the popup at start when the app did not end cleanly and a recovery project
// is there ("ui/scratch/recovery_offer_view"): "Get it back" hands the recovered text to the
// workspace (which opens it as a new, unnamed program); "Start new" removes the recovery file.
// When the text cannot be read or the workspace refuses it, the popup stays with a line saying so.
#include <functional>
#include <string>

#include "platform/engine/prefab/ComponentRegistry.h"
#include "ui/BaseView.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace editor::workspace {

class RecoveryOfferView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/scratch/recovery_offer_view";
    // Opens the project text in the workspace; false when it could not.
    using RestoreFn = std::function<bool(const std::string& projectText)>;

    engine::Text* questionText = nullptr;
    engine::GameObject* failureText = nullptr;
    engine::Button* restoreButton = nullptr;
    engine::Button* discardButton = nullptr;

    // Opens the popup through the view manager when a recovery project is there; none otherwise.
    static RecoveryOfferView* OpenIfNeeded(RestoreFn restore);
    void Close();

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void OnRestore();
    void OnDiscard();
    RestoreFn _restore;
};

BB_REGISTER_COMPONENT(RecoveryOfferView);

}  // namespace editor::workspace
