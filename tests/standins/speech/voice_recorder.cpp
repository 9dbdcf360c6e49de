// A stand-in voice: Wine's SpVoice cannot speak (Speak is E_NOTIMPL), so the
// end-to-end tests register this DLL as the COM server of CLSID_SpVoice in
// their prefix. Each call the launcher makes appends one line to the file
// named by ZELKOR_SPEECH_RECORD:
//   DllGetClassObject 1|refusing
//   SetInterest <events hex> <queued hex>
//   SetNotifyCallbackFunction
//   SetVoice <token id>
//   SetRate <rate>
//   Speak <stream> <flags hex> <text>
//   Speak refused <flags hex> <text>        (ZELKOR_SPEECH_SPEAK_FAILS=1)
//   Speak - <flags hex>                     (no text)
//   WaitUntilDone <stream speaking, 0 when idle>
//   Ended <stream> by test|purge
// Texts and ids are escaped as the control-pipe fields are (line_protocol.h).
//
// As SAPI documents: every Speak of a text is a stream with its own number
// (1, 2, ...) handed back through its last argument; it starts at once
// (SPEI_START_INPUT_STREAM) and is spoken until the test sets the named
// event of ZELKOR_SPEECH_END (SPEI_END_INPUT_STREAM) or a Speak with
// SPF_PURGEBEFORESPEAK discards it, which reports no end: the launcher must
// not rely on one. Events of interest are queued for GetEvents, and the
// callback set with SetNotifyCallbackFunction is called on the thread that
// set it, from its message loop, after an event was queued. WaitUntilDone
// waits until nothing is queued or speaking, not only until the stream that
// was speaking when it was called has ended. With ZELKOR_SPEECH_REFUSE=1 in
// the creating process every creation fails; with ZELKOR_SPEECH_SPEAK_FAILS=1
// every Speak of a text fails, as with no engine or no audio device.
#include <windows.h>
#include <sapi.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "common/com_ptr.h"
#include "common/detached_thread.h"
#include "tests/standins/com_server.h"
#include "tests/standins/line_protocol.h"

namespace {

std::wstring env_text(const wchar_t* name) {
    wchar_t text[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, text, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(text, length) : std::wstring();
}

void record(const std::string& line) {
    standin::append_record(L"ZELKOR_SPEECH_RECORD", line);
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();
    return out;
}

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

std::string hex64(ULONGLONG value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

constexpr UINT kNotifyMessage = WM_APP + 1;

// What is being spoken and the events queued for the launcher, shared by
// every voice of the process (the launcher has one) and the thread that waits
// for the test's end signal.
struct Utterances {
    std::mutex lock;
    std::condition_variable changed;
    unsigned last = 0;    // the number of the latest stream
    unsigned current = 0; // the one speaking, 0 when idle
    ULONGLONG queued_interest = 0;
    std::deque<SPEVENT> events;
    HWND notify_window = nullptr; // on the thread that set the callback
    SPNOTIFYCALLBACK* callback = nullptr;
    WPARAM callback_wparam = 0;
    LPARAM callback_lparam = 0;

    // Held lock.
    void queue_event(SPEVENTENUM id, unsigned stream) {
        if (!(queued_interest & (1ull << id))) return;
        SPEVENT event{};
        event.eEventId = id;
        event.elParamType = SPET_LPARAM_IS_UNDEFINED;
        event.ulStreamNum = stream;
        events.push_back(event);
        if (notify_window) PostMessageW(notify_window, kNotifyMessage, 0, 0);
    }
    // Held lock. A purge discards the stream without an end event.
    void end(const char* by) {
        if (current == 0) return;
        record("Ended " + std::to_string(current) + " by " + by);
        if (std::string(by) == "test") queue_event(SPEI_END_INPUT_STREAM, current);
        current = 0;
        changed.notify_all();
    }
};

Utterances& utterances() {
    static Utterances& shared = *new Utterances();
    return shared;
}

LRESULT CALLBACK notify_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kNotifyMessage) return DefWindowProcW(window, message, wparam, lparam);
    SPNOTIFYCALLBACK* callback = nullptr;
    WPARAM first = 0;
    LPARAM second = 0;
    {
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        callback = shared.callback;
        first = shared.callback_wparam;
        second = shared.callback_lparam;
    }
    if (callback) callback(first, second);
    return 0;
}

// A message-only window on the calling thread, as SAPI makes for a callback.
HWND make_notify_window() {
    static const wchar_t kClass[] = L"ZelkorStandinSpeechNotify";
    WNDCLASSW wc{};
    wc.lpfnWndProc = notify_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    return CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           nullptr);
}

// Ends the current utterance whenever the test sets the end event.
void watch_end_event() {
    const std::wstring name = env_text(L"ZELKOR_SPEECH_END");
    if (name.empty()) return;
    zelkor::UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    if (!event) return;
    zelkor::start_detached([event = std::make_shared<zelkor::UniqueHandle>(std::move(event))] {
        while (WaitForSingleObject(event->get(), INFINITE) == WAIT_OBJECT_0) {
            std::lock_guard hold(utterances().lock);
            utterances().end("test");
        }
    });
}

class VoiceRecorder : public zelkor::com_object<VoiceRecorder, ISpVoice> {
  public:
    // ISpNotifySource
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK* callback, WPARAM wparam,
                                                        LPARAM lparam) override {
        record("SetNotifyCallbackFunction");
        HWND window = make_notify_window();
        if (!window) return E_FAIL;
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        shared.notify_window = window;
        shared.callback = callback;
        shared.callback_wparam = wparam;
        shared.callback_lparam = lparam;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM,
                                                         LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
    // ISpEventSource
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG events, ULONGLONG queued) override {
        record("SetInterest " + hex64(events) + " " + hex64(queued));
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        shared.queued_interest = queued;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG count, SPEVENT* out, ULONG* fetched) override {
        if (!out || !fetched) return E_POINTER;
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        ULONG n = 0;
        for (; n < count && !shared.events.empty(); ++n) {
            out[n] = shared.events.front();
            shared.events.pop_front();
        }
        *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return E_NOTIMPL; }
    // ISpVoice
    HRESULT STDMETHODCALLTYPE SetOutput(IUnknown*, WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken* token) override {
        if (!token) {
            record("SetVoice -");
            return S_OK;
        }
        LPWSTR id = nullptr;
        const HRESULT hr = token->GetId(&id);
        record("SetVoice " + (SUCCEEDED(hr) && id ? standin::escape_field(utf8(id)) : "?"));
        if (id) CoTaskMemFree(id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* stream) override {
        if (stream) *stream = 0;
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        if (!text) {
            if (flags & SPF_PURGEBEFORESPEAK) shared.end("purge");
            record("Speak - " + hex(flags));
            return S_OK;
        }
        if (env_text(L"ZELKOR_SPEECH_SPEAK_FAILS") == L"1") {
            record("Speak refused " + hex(flags) + " " + standin::escape_field(utf8(text)));
            return E_FAIL;
        }
        if (flags & SPF_PURGEBEFORESPEAK) shared.end("purge");
        shared.current = ++shared.last;
        if (stream) *stream = shared.current;
        record("Speak " + std::to_string(shared.current) + " " + hex(flags) + " " +
               standin::escape_field(utf8(text)));
        shared.queue_event(SPEI_START_INPUT_STREAM, shared.current);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRate(LONG rate) override {
        record("SetRate " + std::to_string(rate));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG timeout) override {
        Utterances& shared = utterances();
        std::unique_lock hold(shared.lock);
        record("WaitUntilDone " + std::to_string(shared.current));
        const auto idle = [&] { return shared.current == 0; };
        if (timeout == INFINITE)
            shared.changed.wait(hold, idle);
        else if (!shared.changed.wait_for(hold, std::chrono::milliseconds(timeout), idle))
            return S_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override {
        return E_NOTIMPL;
    }
};

} // namespace

// A refused voice still gets its factory: when the class object itself is
// missing, COM goes on to look for a local server, which takes seconds.
extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_SpVoice)) return CLASS_E_CLASSNOTAVAILABLE;
    const bool refused = env_text(L"ZELKOR_SPEECH_REFUSE") == L"1";
    record(refused ? "DllGetClassObject refusing" : "DllGetClassObject 1");
    static std::once_flag watching;
    std::call_once(watching, watch_end_event);
    return standin::hand_out_factory<VoiceRecorder>(iid, out, refused ? E_FAIL : S_OK);
}

// Stays loaded: the launcher keeps its voice for the whole process, and the
// end-event thread runs in this DLL.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
