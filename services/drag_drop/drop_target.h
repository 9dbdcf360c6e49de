// The main window's OLE drop target: files dropped onto the window outside
// the browser become one DROP event. OLE calls it on the UI thread.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>

#include "common/com_ptr.h"

namespace zelkor::drag_drop {

class DropTarget final : public com_object<DropTarget, IDropTarget> {
  public:
    explicit DropTarget(std::string window_id) : window_id_(std::move(window_id)) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at,
                                   DWORD* effect) override;

  private:
    std::string window_id_;
    // Decided when the drag entered: copy for files, none otherwise.
    DWORD accept_ = DROPEFFECT_NONE;
};

} // namespace zelkor::drag_drop
