// A stand-in voice: Wine's SpVoice cannot speak (Speak is E_NOTIMPL), so the
// end-to-end tests register this DLL as the COM server of CLSID_SpVoice in
// their prefix. Each call the launcher makes appends one line to the file
// named by ZELKOR_SPEECH_RECORD:
//   DllGetClassObject 1|refusing
//   SetVoice <token id>
//   SetRate <rate>
//   Speak <utterance> <flags hex> <text>
//   Speak - <flags hex>                     (no text)
//   WaitUntilDone <utterance being waited for, 0 when idle>
//   Ended <utterance> by test|purge
// Texts and ids are escaped as the control-pipe fields are (line_protocol.h).
// An utterance is spoken until the test sets the named event of
// ZELKOR_SPEECH_END or a Speak with SPF_PURGEBEFORESPEAK discards it;
// WaitUntilDone returns once the utterance that was speaking when it was
// called has ended. With ZELKOR_SPEECH_REFUSE=1 in the creating process every
// creation fails.
#include <windows.h>
#include <sapi.h>

#include <condition_variable>
#include <cstdio>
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

// What is being spoken, shared by every voice of the process and the thread
// that waits for the test's end signal.
struct Utterances {
    std::mutex lock;
    std::condition_variable changed;
    unsigned last = 0;    // the number of the latest utterance
    unsigned current = 0; // the one speaking, 0 when idle

    void end(const char* by) {
        std::lock_guard hold(lock);
        if (current == 0) return;
        record("Ended " + std::to_string(current) + " by " + by);
        current = 0;
        changed.notify_all();
    }
};

Utterances& utterances() {
    static Utterances& shared = *new Utterances();
    return shared;
}

// Ends the current utterance whenever the test sets the end event.
void watch_end_event() {
    const std::wstring name = env_text(L"ZELKOR_SPEECH_END");
    if (name.empty()) return;
    zelkor::UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    if (!event) return;
    zelkor::start_detached([event = std::make_shared<zelkor::UniqueHandle>(std::move(event))] {
        while (WaitForSingleObject(event->get(), INFINITE) == WAIT_OBJECT_0)
            utterances().end("test");
    });
}

class VoiceRecorder : public zelkor::com_object<VoiceRecorder, ISpVoice> {
  public:
    // ISpNotifySource
    HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM,
                                                        LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM,
                                                         LPARAM) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD) override { return E_NOTIMPL; }
    HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
    // ISpEventSource
    HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG, ULONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT*, ULONG*) override { return E_NOTIMPL; }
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
        if (flags & SPF_PURGEBEFORESPEAK) utterances().end("purge");
        if (stream) *stream = 0;
        if (!text) {
            record("Speak - " + hex(flags));
            return S_OK;
        }
        Utterances& shared = utterances();
        std::lock_guard hold(shared.lock);
        shared.current = ++shared.last;
        record("Speak " + std::to_string(shared.current) + " " + hex(flags) + " " +
               standin::escape_field(utf8(text)));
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
        const unsigned waited = shared.current;
        record("WaitUntilDone " + std::to_string(waited));
        const auto ended = [&] { return shared.current != waited || waited == 0; };
        if (timeout == INFINITE)
            shared.changed.wait(hold, ended);
        else if (!shared.changed.wait_for(hold, std::chrono::milliseconds(timeout), ended))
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
