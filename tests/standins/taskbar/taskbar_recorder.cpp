// A stand-in taskbar: Wine's TaskbarList accepts overlays and progress and
// shows nothing, so the end-to-end tests register this DLL as the COM server
// of CLSID_TaskbarList in their prefix and read what the launcher asked for.
// Each call appends one line to the file named by ZELKOR_TASKBAR_RECORD:
//   DllGetClassObject <granted 1/0>
//   HrInit
//   SetOverlayIcon 0x<hwnd> - -                       (no icon)
//   SetOverlayIcon 0x<hwnd> <description> <w>x<h> <AARRGGBB>...  (every pixel, top-down)
//   SetProgressState 0x<hwnd> <flags>
//   SetProgressValue 0x<hwnd> <completed> <total>
// With ZELKOR_TASKBAR_REFUSE=1 in the creating process no object is handed out.
#include <windows.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "common/com_ptr.h"
#include "tests/standins/com_server.h"
#include "tests/support/icon_probe.h"

namespace {

bool env_is(const wchar_t* name, const wchar_t* value) {
    wchar_t text[16];
    const DWORD length = GetEnvironmentVariableW(name, text, 16);
    return length > 0 && length < 16 && std::wstring(text) == value;
}

void record(const std::string& line) {
    standin::append_record(L"ZELKOR_TASKBAR_RECORD", line);
}

std::string hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

std::string pixel_text(std::uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(pixel));
    return text;
}

std::string utf8(const wchar_t* text) {
    char out[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out - 1, nullptr, nullptr);
    return out;
}

std::string window_text(HWND window) {
    return hex(reinterpret_cast<UINT_PTR>(window));
}

std::string icon_text(HICON icon) {
    const auto image = icon_probe::read_icon(icon);
    if (!image) return "unreadable";
    std::string text = std::to_string(image->width) + "x" + std::to_string(image->height);
    for (std::uint32_t pixel : image->pixels)
        text += " " + pixel_text(pixel);
    return text;
}

class TaskbarRecorder : public zelkor::com_object<TaskbarRecorder, ITaskbarList3> {
  public:
    HRESULT STDMETHODCALLTYPE HrInit() override {
        record("HrInit");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed,
                                               ULONGLONG total) override {
        record("SetProgressValue " + window_text(window) + " " + std::to_string(completed) + " " +
               std::to_string(total));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG flags) override {
        record("SetProgressState " + window_text(window) + " " +
               std::to_string(static_cast<int>(flags)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND window, HICON icon,
                                             LPCWSTR description) override {
        const std::string said = description ? utf8(description) : std::string("-");
        record("SetOverlayIcon " + window_text(window) + " " + (icon ? said : "-") + " " +
               (icon ? icon_text(icon) : std::string("-")));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }
};

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const bool granted =
        IsEqualCLSID(clsid, CLSID_TaskbarList) && !env_is(L"ZELKOR_TASKBAR_REFUSE", L"1");
    record(std::string("DllGetClassObject ") + (granted ? "1" : "0"));
    if (!granted) return CLASS_E_CLASSNOTAVAILABLE;
    return standin::hand_out_factory<TaskbarRecorder>(iid, out);
}

// Stays loaded: the launcher keeps its taskbar object for the whole process.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
