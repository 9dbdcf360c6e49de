#include "pages/file_serving/part_stream.h"

#include <mutex>

#include "pages/file_serving/part_window.h"

namespace zelkor::file_serving {
namespace {

class PartStream final : public com_object<PartStream, IStream> {
  public:
    PartStream(com_ptr<IStream> file, std::uint64_t start, std::uint64_t length)
        : file_(std::move(file)), window_{start, length, 0} {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out && IsEqualIID(iid, IID_ISequentialStream)) {
            *out = static_cast<ISequentialStream*>(this);
            AddRef();
            return S_OK;
        }
        return com_object::QueryInterface(iid, out);
    }

    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* read) override {
        if (read) *read = 0;
        if (!into) return STG_E_INVALIDPOINTER;
        const std::lock_guard lock(mutex_);
        // Never more than `wanted`, so it fits a ULONG.
        const auto length = static_cast<ULONG>(window_.readable(wanted));
        if (length == 0) return S_FALSE;
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(window_.file_offset());
        if (const HRESULT hr = file_->Seek(to, STREAM_SEEK_SET, nullptr); FAILED(hr)) return hr;
        ULONG got = 0;
        const HRESULT hr = file_->Read(into, length, &got);
        if (FAILED(hr)) return hr;
        window_.position += got;
        if (read) *read = got;
        return got < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
        if (written) *written = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* position) override {
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        const std::lock_guard lock(mutex_);
        const auto to = window_.sought(static_cast<SeekOrigin>(origin), move.QuadPart);
        if (!to) return STG_E_INVALIDFUNCTION;
        window_.position = *to;
        if (position) position->QuadPart = *to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        const std::lock_guard lock(mutex_);
        if (const HRESULT hr = file_->Stat(stat, flags); FAILED(hr)) return hr;
        stat->cbSize.QuadPart = window_.length;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
        if (clone) *clone = nullptr;
        return E_NOTIMPL;
    }

  private:
    std::mutex mutex_;
    com_ptr<IStream> file_;
    PartWindow window_;
};

} // namespace

com_ptr<IStream> part_stream(com_ptr<IStream> file, std::uint64_t start, std::uint64_t length) {
    const com_ptr<PartStream> stream = make_com<PartStream>(std::move(file), start, length);
    return com_ptr<IStream>::share(stream.get());
}

} // namespace zelkor::file_serving
