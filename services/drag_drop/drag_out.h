// Dragging files out of the application (DRAGOUT). The UI thread only starts
// a drag thread and goes on; that thread runs the OLE drag loop with its own
// drop source and data object, helped by a pump thread that keeps the loop
// polling. Nothing of a drag out is reported to the runtime.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "common/com_ptr.h"
#include "services/drag_drop/drag_text.h"
#include "wire/command_table.h"

namespace zelkor::drag_drop {

// UI thread: starts the drag of `args.fields` (the paths) and returns at once.
void do_dragout(wire::CommandArgs& args);

// Decides from the live key states, whatever key state OLE passes; the drag
// thread's own input state may never have seen the button go down.
class DropSource final : public com_object<DropSource, IDropSource> {
  public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

  private:
    DragPolls polls_;
};

} // namespace zelkor::drag_drop
