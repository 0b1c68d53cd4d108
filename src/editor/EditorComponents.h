#pragma once
// Registers the editor's component classes with the layout loader (once; safe to call again).
namespace editor {

void RegisterEditorComponents();

}  // namespace editor
