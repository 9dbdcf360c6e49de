#include "services/drag_drop/drop_target.h"

#include <string>

#include "services/kit/hdrop_paths.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "services/drag_drop/drag_text.h"
#include "services/drag_drop/hdrop_data_object.h"
#include "wire/pipe_transport.h"

namespace zelkor::drag_drop {
namespace {

// A storage medium that is released when it goes.
class OwnedMedium {
  public:
    OwnedMedium() noexcept = default;
    OwnedMedium(const OwnedMedium&) = delete;
    OwnedMedium& operator=(const OwnedMedium&) = delete;
    ~OwnedMedium() {
        if (filled_) ReleaseStgMedium(&medium_);
    }
    // For the call that fills it; `filled` says whether it did.
    STGMEDIUM* put() noexcept { return &medium_; }
    void filled() noexcept { filled_ = true; }
    const STGMEDIUM& get() const noexcept { return medium_; }

  private:
    STGMEDIUM medium_{};
    bool filled_ = false;
};

// The CF_HDROP block of a drop: our own objects' block is copied as it is,
// anyone else's is asked for.
bool take_hdrop(IDataObject* data, OwnedMedium& medium) {
    if (HDropDataObject* own = HDropDataObject::own(data)) {
        UniqueGlobal copy = copy_global(own->block());
        if (!copy) return false;
        medium.put()->tymed = TYMED_HGLOBAL;
        medium.put()->hGlobal = copy.release();
        medium.filled();
        return true;
    }
    FORMATETC format = hdrop_format();
    if (!data || FAILED(data->GetData(&format, medium.put()))) return false;
    medium.filled();
    return medium.get().tymed == TYMED_HGLOBAL && medium.get().hGlobal;
}

} // namespace

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    try {
        FORMATETC format = hdrop_format();
        const bool files =
            HDropDataObject::own(data) || (data && data->QueryGetData(&format) == S_OK);
        accept_ = files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        debug_log(std::string("DropTarget::DragEnter, files=") + (files ? "yes" : "no"));
    } catch (...) {
        log_exception("a drag entering the window");
        accept_ = DROPEFFECT_NONE;
    }
    if (!effect) return E_INVALIDARG;
    *effect = accept_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    *effect = accept_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    guarded("a drop onto the window", [&] {
        OwnedMedium medium;
        if (!take_hdrop(data, medium)) return;
        const auto paths = shell_data::hdrop_paths(medium.get().hGlobal);
        if (!paths) return;
        wire::send_line(drop_line(*paths));
        *effect = DROPEFFECT_COPY;
    });
    return S_OK;
}

} // namespace zelkor::drag_drop
