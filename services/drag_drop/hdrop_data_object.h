// The data object a drag out offers: one CF_HDROP block in global memory,
// handed out as a copy to every reader. It lives on the drag thread that made
// it (OLE marshals it to drop targets elsewhere); the list of live objects,
// which tells the drop target its own, is shared by every thread.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "common/win_handles.h"

namespace zelkor::drag_drop {

// The one format drag and drop uses, both ways.
FORMATETC hdrop_format() noexcept;
// CF_HDROP as content in global memory, whatever else the request names.
bool is_hdrop_request(const FORMATETC& format) noexcept;

// A new movable block with the same bytes; empty when it cannot be made.
UniqueGlobal copy_global(HGLOBAL source) noexcept;
// The CF_HDROP block of the paths (UTF-8) in a new movable block.
UniqueGlobal hdrop_global(const std::vector<std::string>& utf8_paths);

class HDropDataObject final : public com_object<HDropDataObject, IDataObject> {
  public:
    explicit HDropDataObject(UniqueGlobal block);
    ~HDropDataObject() override;

    // The object itself when `data` is one of this process's own; null
    // otherwise (one marshalled from another thread or process is a proxy).
    static HDropDataObject* own(IDataObject* data);
    HGLOBAL block() const noexcept { return block_.get(); }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

  private:
    UniqueGlobal block_;
};

} // namespace zelkor::drag_drop
