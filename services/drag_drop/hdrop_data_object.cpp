/*
 * Serves a list of file paths to OLE as one block of global memory. hdrop_global turns UTF-8 paths
 * into such a block, the object takes ownership of it, and GetData gives each caller a fresh copy,
 * so the original stays as it was made. The constructor and destructor keep a process-wide set of
 * addresses in step with the objects' lifetimes, and own looks a pointer up in that set under the
 * same mutex. Calls that would write into the object or watch it are refused.
 */
#include "services/drag_drop/hdrop_data_object.h"

#include <shlobj.h>

#include <cstring>
#include <mutex>
#include <set>

#include "services/kit/drop_files.h"
#include "common/utf8.h"

namespace zelkor::drag_drop {
namespace {

// Objects of this process that are alive now; drag threads add and remove
// theirs while the UI thread's drop target looks.
struct LiveObjects {
    std::mutex lock;
    std::set<const IDataObject*> objects;
};
LiveObjects& live_objects() {
    static auto* live = new LiveObjects; // drag threads may outlive static destruction
    return *live;
}

UniqueGlobal global_with(const void* bytes, SIZE_T size) noexcept {
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    // A movable block's handle is not an address, so the bytes can be written only through the
    // lock. It is declared after the block and so is destroyed before it on the failure return.
    const LockedGlobal to(block.get());
    if (!to.data()) return {};
    std::memcpy(to.data(), bytes, size);
    return block;
}

} // namespace

FORMATETC hdrop_format() noexcept {
    return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool is_hdrop_request(const FORMATETC& format) noexcept {
    // tymed is a bit mask: a request for TYMED_HGLOBAL | TYMED_ISTREAM passes, one for
    // TYMED_ISTREAM alone does not.
    return format.cfFormat == CF_HDROP && format.dwAspect == DVASPECT_CONTENT &&
           (format.tymed & TYMED_HGLOBAL) != 0;
}

UniqueGlobal copy_global(HGLOBAL source) noexcept {
    // GlobalSize may report more than was once asked for, so a copy can carry a few bytes past the
    // list's end; readers stop at the empty name.
    const SIZE_T size = GlobalSize(source);
    const LockedGlobal from(source);
    if (size == 0 || !from.data()) return {};
    return global_with(from.data(), size);
}

UniqueGlobal hdrop_global(const std::vector<std::string>& utf8_paths) {
    std::vector<std::wstring> wide;
    wide.reserve(utf8_paths.size());
    for (const std::string& path : utf8_paths)
        wide.push_back(to_utf16(path));
    const std::vector<std::uint8_t> block = shell_data::drop_files_block(wide);
    return global_with(block.data(), block.size());
}

HDropDataObject::HDropDataObject(UniqueGlobal block) : block_(std::move(block)) {
    LiveObjects& live = live_objects();
    const std::lock_guard guard(live.lock);
    live.objects.insert(this);
}

HDropDataObject::~HDropDataObject() {
    LiveObjects& live = live_objects();
    // The address leaves the set before block_ is destroyed, since members go after the destructor
    // body.
    const std::lock_guard guard(live.lock);
    live.objects.erase(this);
}

HDropDataObject* HDropDataObject::own(IDataObject* data) {
    if (!data) return nullptr;
    LiveObjects& live = live_objects();
    const std::lock_guard guard(live.lock);
    // The lookup compares addresses and never calls through the pointer. The downcast holds
    // because only this class's constructor inserts into the set. No reference is added, so the
    // caller's own reference must keep the object alive while it uses the result.
    return live.objects.contains(data) ? static_cast<HDropDataObject*>(data) : nullptr;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    if (!is_hdrop_request(*format)) return DV_E_FORMATETC;
    UniqueGlobal copy = copy_global(block_.get());
    if (!copy) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    // Ownership passes to the receiver; with pUnkForRelease null, ReleaseStgMedium frees the block
    // itself.
    medium->hGlobal = copy.release();
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::QueryGetData(FORMATETC* format) {
    return format && is_hdrop_request(*format) ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The single entry offered here passes is_hdrop_request, so a reader that enumerates first and
    // then calls GetData with it is served.
    FORMATETC format = hdrop_format();
    return SHCreateStdEnumFmtEtc(1, &format, out);
}

HRESULT STDMETHODCALLTYPE HDropDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE HDropDataObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

} // namespace zelkor::drag_drop
