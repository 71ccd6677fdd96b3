#pragma once

class RiffManager;
class RiffRecorder;
class RiffRecorderComponent;
class RiffEditorComponent;

// Gives the Jam view its Jam Manager once the jam library is attached: makes
// the panel over the library and the looper, puts it in the view's slot and
// sets the hooks both ways. The panel takes the view's preset and scene
// hooks, reports its outcomes in the view's status line, applies a loaded
// jam's setup to the view and closes the manager after a load; the view's
// gear, add button and current-jam question reach the panel. Deleting a jam
// asks first; group changes and refusals are reported.
//
// Message thread only.
namespace JamManagerAttachment
{
    RiffEditorComponent& attach (RiffRecorderComponent& view, RiffManager& library, RiffRecorder& looper);

    // The Jam view's manager, or null before a library was attached.
    RiffEditorComponent* find (RiffRecorderComponent& view);
}
