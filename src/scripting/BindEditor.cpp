// Bindings of the block editor: the script-driven drag item, the pointer event relay, the
// slot anchor's children-changed entry point and the editor screen's public operations (open a
// project by name, path or text, the current project text, run, stop, download).
#include "editor/EditorComponents.h"
#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/drag/DragInstructItem.h"
#include "editor/drag/InstructionItemEventHandler.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "platform/engine/input/EventData.h"
#include "platform/script/LuaState.h"
#include "program/ScratchProgrammingController.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

// Registers the editor's component classes first, then exposes them to Lua. The screen's script
// names are chosen for scripts and partly differ from the C++ ones, so look them up here before
// renaming either side.
void BindEditor(script::LuaState& lua) {
    editor::RegisterEditorComponents();  // the editor's layouts name these classes
    using PE = engine::PointerEventData;
    // The trailing `true` makes a field read-only. The position is a nested value, so its x and y
    // are offered as two separate getters with no setter: a script can look at an event but not
    // alter it through these names.
    lua.Class<PE>("PointerEventData")
        .Field("pointerId", &PE::pointerId, true)
        .Field("clickCount", &PE::clickCount, true)
        .Field("dragging", &PE::dragging, true)
        .Property("x", [](PE& e) { return e.position.x; })
        .Property("y", [](PE& e) { return e.position.y; });

    using D = editor::drag::DragInstructItem;
    // Wraps a handler that takes an event reference into one that takes a pointer, so a script may
    // call it without an event. A null pointer is replaced by a default-constructed event that
    // lives just for that call, so a handler must not keep its address. The member pointer is
    // captured by value because the returned lambda outlives this one.
    auto forward = [](void (D::*method)(PE&)) {
        return [method](D& d, PE* e) {
            PE none;
            (d.*method)(e ? *e : none);
        };
    };
    // The pointer handlers go through `forward`; the callbacks are bound with Event and the press
    // state with writable Field entries. A script can therefore both drive a drag by calling the
    // methods and change state such as canDrag or timePressStarted between calls.
    lua.Class<D>("DragInstructItem")
        .Base<engine::Component>()
        .Method("OnBeginDrag", forward(&D::OnBeginDrag))
        .Method("OnDrag", forward(&D::OnDrag))
        .Method("OnEndDrag", forward(&D::OnEndDrag))
        .Method("OnPointerClick", forward(&D::OnPointerClick))
        .Method("OnPointerDown", forward(&D::OnPointerDown))
        .Method("OnPointerUp", forward(&D::OnPointerUp))
        .Method("OnPointerExit", forward(&D::OnPointerExit))
        .Field("itemId", &D::itemId)
        .Event("onDestroyItemHandler", &D::onDestroyItemHandler)
        .Field("canDrag", &D::canDrag)
        .Field("canDraging", &D::canDraging)
        .Field("durationThreshold", &D::durationThreshold)
        .Field("isPointerDown", &D::isPointerDown)
        .Field("longPressTriggered", &D::longPressTriggered)
        .Field("timePressStarted", &D::timePressStarted)
        .Event("onClickItemHandler", &D::onClickItemHandler)
        .Event("onBeginDragHandler", &D::onBeginDragHandler)
        .Event("onDragHandler", &D::onDragHandler)
        .Event("onEndDragHandler", &D::onEndDragHandler)
        .Event("onLongPressHandler", &D::onLongPressHandler);

    using H = editor::drag::InstructionItemEventHandler;
    // Exposes just the delegates, with no methods to call: scripts listen to this relay and do not
    // drive it.
    lua.Class<H>("InstructionItemEventHandler")
        .Base<engine::Component>()
        .Event("onBeginDragDelegate", &H::onBeginDragDelegate)
        .Event("onDragDelegate", &H::onDragDelegate)
        .Event("onEndDragDelegate", &H::onEndDragDelegate)
        .Event("onPointerClickDelegate", &H::onPointerClickDelegate)
        .Event("onPointerDownDelegate", &H::onPointerDownDelegate)
        .Event("onPointerUpDelegate", &H::onPointerUpDelegate);

    using A = editor::blocks::AutoAdjustSizeInstructionsRoot;
    lua.Class<A>("AutoAdjustSizeInstructionsRoot")
        .Base<engine::Component>()
        .Method("OnTransformChildrenChanged", &A::OnTransformChildrenChanged);

    using V = editor::workspace::ScratchProgrammingView;
    // Run, Stop and Download map to ClickExecuteProgramButton, ClickStopButton and
    // DownloadProject, so a script takes the same path as those handlers. `connected` has a getter
    // and no setter.
    lua.Class<V>("ScratchProgrammingView")
        .Base<engine::Component>()
        .Static("Current", &V::Current)
        .Method("OnOpenProjectHandler", &V::OnOpenProjectHandler)
        .Method("OpenProjectFile", &V::OpenProjectFile)
        .Method("OpenProjectText", &V::OpenProjectText)
        .Method("GetCurrentProjectJsonString", &V::GetCurrentProjectJsonString)
        .Method("isMainPanelEmpty", &V::isMainPanelEmpty)
        .Method("SaveProject", &V::SaveProject)
        .Method("Run", &V::ClickExecuteProgramButton)
        .Method("Stop", &V::ClickStopButton)
        .Method("StopAllInstructions", &V::StopAllInstructions)
        .Method("Download", &V::DownloadProject)
        .Method("ClickOpenButton", &V::ClickOpenButton)
        .Method("LeaveEditor", [](V&) {
            // The view argument is ignored, as leaving is the program controller's job. Without a
            // controller instance the call does nothing.
            if (auto* c = program::ScratchProgrammingController::instance()) c->LuaBackFromScratch();
        })
        .Method("OnBecameActive", &V::OnBecameActive)
        .Field("flowAttached", &V::flowAttached)
        .Property("connected", [](V& v) { return v.connected(); });
}

}  // namespace scripting
