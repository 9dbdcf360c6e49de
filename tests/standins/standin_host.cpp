// Control pipe, dispatch windows and process-wide state of the stand-in runtime.
// The control thread reads injected lines; everything that touches stand-in objects
// is posted to the thread that owns them.
#include "standin_host.h"

#include "com_support.h"
#include "line_protocol.h"

#include "common/detached_thread.h"
#include "common/win_handles.h"
#include "tests/support/icon_probe.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace standin {
namespace {

// Carries text lines between a named pipe and objects that live on the host's threads.
// connect_control opens the pipe and starts a detached reader, which cuts the bytes into lines and
// passes each to handle_injected. That function answers process-wide lines on the spot and posts
// webview lines through post_to to a dispatch window, whose thread then runs the sink registered
// for that id. Reports from any thread go out through one locked channel. Registry, script
// results, deferred work and holds are process-wide, so a webview must be registered before a line
// can reach it.
constexpr UINT kRunWorkMessage = WM_APP + 1;
constexpr wchar_t kDispatcherClass[] = L"ZelkorStandinDispatcher";

// Opened once; reports from any thread are serialized by `write_lock`.
struct ControlChannel {
    std::mutex write_lock;
    zelkor::UniqueFile pipe;
    // Manual-reset and shared by all writes, which works because `write_lock` allows one write in
    // flight at a time.
    zelkor::UniqueHandle write_event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Set by the first failed or short write; later lines are then dropped instead of following
    // half a line.
    bool broken = false;

    void send(const std::string& line) {
        // Held until the overlapped write has finished, so lines cannot interleave. A reader that
        // stops draining the pipe therefore blocks the reporting threads.
        std::lock_guard guard(write_lock);
        if (!pipe || broken) return;
        const std::string bytes = line + "\n";
        OVERLAPPED ov{};
        ov.hEvent = write_event.get();
        ResetEvent(ov.hEvent);
        DWORD moved = 0;
        if (!WriteFile(pipe.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &ov) &&
            GetLastError() != ERROR_IO_PENDING) {
            broken = true;
            return;
        }
        // Waits for completion because the kernel still uses `ov` and `bytes`, both locals, until
        // the write ends.
        if (!GetOverlappedResult(pipe.get(), &ov, &moved, TRUE) || moved != bytes.size())
            broken = true;
    }
};

ControlChannel& channel() {
    static ControlChannel* c = new ControlChannel; // lives until the process ends
    return *c;
}

// Where a webview's lines go: the window picks the thread, the sink is what runs there.
struct WebviewEntry {
    HWND dispatcher = nullptr;
    InjectionSink sink;
};

struct SharedState {
    std::mutex lock;
    std::map<int, WebviewEntry> webviews;
    // Keyed by webview id but independent of `webviews`: results may be queued before the id is
    // registered.
    std::map<int, std::deque<ScriptResult>> script_results;
    int last_id = 0;
};

SharedState& state() {
    // Never freed, so the detached reader can still use it while the process shuts down.
    static SharedState* s = new SharedState;
    return *s;
}

// WM_GETICON answers 0 to other processes under Wine, so tests ask from inside:
// "<width>x<height>@0x<AARRGGBB centre pixel>", or "-" for no icon.
std::string icon_field(HWND window, WPARAM which) {
    const auto image = icon_probe::read_icon(icon_probe::window_icon(window, which));
    if (!image) return "-";
    // Room for the longest text: 11 + 1 + 11 + 3 + 8 = 34 characters and the terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d@0x%08x", image->width, image->height,
                  static_cast<unsigned>(image->centre));
    return text;
}

void report_window_icons(const std::string& window_field) {
    // Base 0 accepts decimal as well as the "0x..." form hwnd_field writes; text that is no number
    // gives a null window.
    const auto window = reinterpret_cast<HWND>(
        static_cast<UINT_PTR>(std::strtoull(window_field.c_str(), nullptr, 0)));
    report({"standin", "window-icons", escape_field(window_field), icon_field(window, ICON_BIG),
            icon_field(window, ICON_SMALL)});
}

// "standin hold <token>" arms a hold: the next line delivered to a webview's thread
// keeps that thread, once the line has run, until "standin release <token>". The
// held thread runs nothing meanwhile (no timers, no posted work), so a test can
// line up what it will find when it goes on, whatever the clock says.
class ThreadHold {
  public:
    // There is one slot, so arming again before a thread has taken the hold replaces the token.
    void arm(std::string token) {
        std::lock_guard guard(lock_);
        armed_ = std::move(token);
    }
    void release(const std::string& token) {
        {
            // The token is stored, not just signalled, so a release that comes before the thread
            // starts waiting is not lost.
            std::lock_guard guard(lock_);
            released_.insert(token);
        }
        // Several threads may be held under different tokens, so all wake and each checks for its
        // own.
        changed_.notify_all();
    }
    // On a webview's thread, after it ran a delivered line.
    void hold_if_armed() {
        std::unique_lock guard(lock_);
        if (!armed_) return;
        // Taking the token disarms the hold, so one arming stops one thread once.
        const std::string token = std::move(*armed_);
        armed_.reset();
        // The lock is dropped for the report, which can block on the pipe; arm and release must
        // stay callable meanwhile.
        guard.unlock();
        report({"standin", "held", escape_field(token)});
        guard.lock();
        // Bounded, so a test that dies holding it does not hang the host for ever.
        const bool released = changed_.wait_for(guard, std::chrono::minutes(2),
                                                [&] { return released_.count(token) > 0; });
        // Forgets the token, so the same one can be armed again later.
        released_.erase(token);
        guard.unlock();
        if (!released) report({"standin", "hold-expired", escape_field(token)});
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<std::string> armed_;
    std::set<std::string> released_;
};

struct DeferredWork {
    std::mutex lock;
    std::vector<std::pair<HWND, std::function<void()>>> held;
};

DeferredWork& deferred() {
    static DeferredWork* d = new DeferredWork; // lives until the process ends
    return *d;
}

// Posts everything held; the count posted.
std::size_t complete_deferred() {
    std::vector<std::pair<HWND, std::function<void()>>> held;
    {
        // Only the swap happens under the lock. Work deferred from now on lands in the emptied
        // list and waits for the next completion.
        std::lock_guard guard(deferred().lock);
        held.swap(deferred().held);
    }
    for (auto& [dispatcher, work] : held)
        post_to(dispatcher, std::move(work));
    // Moving out of the items leaves the vector's size unchanged, so this counts what was held,
    // including items whose window was gone.
    return held.size();
}

ThreadHold& holds() {
    static ThreadHold* h = new ThreadHold; // lives until the process ends
    return *h;
}

// Runs on the reader thread or on the caller of deliver_line, so it must not call into a webview
// directly. Subject and verb must both be present and non-null; later fields are optional.
void handle_injected(const std::string& raw) {
    const auto fields = parse_line(raw);
    if (!fields || fields->size() < 2 || !(*fields)[0] || !(*fields)[1]) {
        report({"standin", "error", "malformed", escape_field(raw)});
        return;
    }
    const std::string& subject = *(*fields)[0];
    const std::string& verb = *(*fields)[1];
    if (subject == "standin") {
        const std::string token = fields->size() > 2 ? escape_optional((*fields)[2]) : "-";
        if (verb == "ping") {
            report({"standin", "pong", token});
            return;
        }
        // Without a token these verbs fall through to the "unknown" report below.
        if ((verb == "hold" || verb == "release") && fields->size() > 2 && (*fields)[2]) {
            if (verb == "hold")
                holds().arm(*(*fields)[2]);
            else
                holds().release(*(*fields)[2]);
            return;
        }
        // Changes a setting the stand-in reads as it goes (the failure budgets), so a
        // scenario can start after the launcher's own first browsers.
        if (verb == "set-env" && fields->size() > 2 && (*fields)[2] &&
            (*fields)[2]->starts_with("ZELKOR_STANDIN_")) {
            // A missing or null value becomes a null pointer, which removes the variable instead
            // of setting it empty.
            const auto value = fields->size() > 3 ? (*fields)[3] : std::nullopt;
            SetEnvironmentVariableA((*fields)[2]->c_str(), value ? value->c_str() : nullptr);
            report({"standin", "env-set", escape_field(*(*fields)[2])});
            return;
        }
        if (verb == "complete-deferred") {
            report({"standin", "completed-deferred", std::to_string(complete_deferred())});
            return;
        }
        if (verb == "window-icons" && fields->size() > 2 && (*fields)[2]) {
            report_window_icons(*(*fields)[2]);
            return;
        }
        report({"standin", "error", "unknown", escape_field(raw)});
        return;
    }
    // "w12" gives 12; "w", "x3" and "wabc" give 0, which is rejected because ids start at 1.
    const int id = subject.size() > 1 && subject[0] == 'w' ? std::atoi(subject.c_str() + 1) : 0;
    if (id <= 0) {
        report({"standin", "error", "unknown", escape_field(raw)});
        return;
    }
    // Queued here rather than posted, so the result is in place before the next line is read.
    if (verb == "script-result" || verb == "script-error") {
        ScriptResult r;
        if (verb == "script-result") {
            r.json = fields->size() > 2 && (*fields)[2] ? *(*fields)[2] : "null";
        } else {
            // Base 0 lets the test write "0x80004005"; without a field the call fails with E_FAIL.
            r.hr = fields->size() > 2 && (*fields)[2]
                       ? static_cast<HRESULT>(std::strtoul((*fields)[2]->c_str(), nullptr, 0))
                       : E_FAIL;
            r.json = "null";
        }
        {
            std::lock_guard guard(state().lock);
            state().script_results[id].push_back(r);
        }
        report({subject, "queued", verb});
        return;
    }
    HWND target = nullptr;
    {
        // Only the window is fetched here. The sink is looked up again on the target thread, since
        // the webview may unregister before the work runs.
        std::lock_guard guard(state().lock);
        const auto it = state().webviews.find(id);
        if (it != state().webviews.end()) target = it->second.dispatcher;
    }
    // `subject` and `verb` refer into the moved vector, so they are not used below; `raw` is
    // copied because the fallback report still needs it.
    auto deliver = [id, line = std::move(*fields), raw]() {
        // Answered ahead of the sink lookup: a pong shows that the thread is running its posted
        // work.
        if (*line[1] == "ping") {
            report({webview_subject(id), "pong", line.size() > 2 ? escape_optional(line[2]) : "-"});
            holds().hold_if_armed();
            return;
        }
        // The sink is copied under the lock and called outside it, because a sink that unregisters
        // or takes a script result needs the same non-recursive mutex.
        InjectionSink sink;
        {
            std::lock_guard guard(state().lock);
            const auto it = state().webviews.find(id);
            if (it != state().webviews.end()) sink = it->second.sink;
        }
        if (sink)
            sink(line);
        else
            report({"standin", "error", "unknown-webview", escape_field(raw)});
        holds().hold_if_armed();
    };
    if (!target || !post_to(target, std::move(deliver)))
        report({"standin", "error", "unknown-webview", escape_field(raw)});
}

// Returns, ending its thread, when the pipe closes or a read fails. `pending` carries an
// unfinished line over to the next read.
void read_control(HANDLE pipe) {
    zelkor::UniqueHandle ev(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::string pending;
    char buf[4096];
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = ev.get();
        ResetEvent(ov.hEvent);
        DWORD moved = 0;
        if (!ReadFile(pipe, buf, sizeof buf, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
            return;
        if (!GetOverlappedResult(pipe, &ov, &moved, TRUE) || moved == 0) return;
        pending.append(buf, moved);
        // One read may hold several lines or part of one: "a\nb" handles "a" and keeps "b" for
        // later.
        for (auto lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
            std::string line = pending.substr(0, lf);
            pending.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) handle_injected(line);
        }
    }
}

LRESULT CALLBACK dispatcher_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == kRunWorkMessage) {
        // Takes over the record post_to allocated, so it is freed even if the work throws.
        std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lp));
        // An exception leaving this noexcept callback would end the process, so it becomes a
        // report.
        try {
            (*work)();
        } catch (...) {
            report({"standin", "error", "exception-in-posted-work"});
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A window can only be destroyed by the thread that created it; as a thread_local, this destructor
// runs there.
struct ThreadWindow {
    HWND hwnd = nullptr;
    ~ThreadWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

} // namespace

// The process environment as it is now (the C runtime's copy misses later changes).
std::string env_text(const char* name) {
    char buf[2048];
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // For a value that does not fit, the call returns the size needed, so overlong, empty and
    // unset all read as empty. The longest value returned has 2047 characters.
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

void deliver_line(const std::string& raw) {
    handle_injected(raw);
}

void report(const std::vector<std::string>& fields) {
    channel().send(join_fields(fields));
}

void connect_control() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = env_text("ZELKOR_STANDIN_CONTROL");
        // With no pipe named, the runtime works on and its reports are dropped.
        if (name.empty()) return;
        const std::wstring wname = to_utf16(name);
        // Tries for about ten seconds, so the host may start before the test listens.
        const ULONGLONG give_up = GetTickCount64() + 10000;
        HANDLE h = INVALID_HANDLE_VALUE;
        for (;;) {
            h = CreateFileW(wname.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
            if (h != INVALID_HANDLE_VALUE || GetTickCount64() >= give_up) break;
            // Busy or not yet listening: wait for an instance rather than spin.
            if (!WaitNamedPipeW(wname.c_str(), 1000)) Sleep(50);
        }
        if (h == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "standin: control pipe %s unavailable (%lu)\n", name.c_str(),
                         GetLastError());
            return;
        }
        // Stored before the reader starts, so the first injected line can already be answered. The
        // channel is never destroyed, which keeps the raw handle valid for the detached thread.
        channel().pipe.reset(h);
        report({"standin", "hello", std::to_string(GetCurrentProcessId())});
        zelkor::start_detached([h] { read_control(h); });
    });
}

HWND thread_dispatcher() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = dispatcher_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        // Names the module holding dispatcher_proc, which need not be the executable. Class lookup
        // goes by name and module, so CreateWindowExW below asks for the same one.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&dispatcher_proc), &wc.hInstance);
        wc.lpszClassName = kDispatcherClass;
        RegisterClassExW(&wc);
    });
    // One window per thread. Its posted work runs only while that thread pumps messages.
    thread_local ThreadWindow window;
    if (!window.hwnd) {
        HINSTANCE module = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&dispatcher_proc), &module);
        window.hwnd = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, module, nullptr);
    }
    return window.hwnd;
}

bool post_to(HWND dispatcher, std::function<void()> work) {
    // The work crosses as a raw pointer: once posted it belongs to dispatcher_proc, otherwise it
    // is deleted below.
    auto* record = new std::function<void()>(std::move(work));
    if (dispatcher &&
        PostMessageW(dispatcher, kRunWorkMessage, 0, reinterpret_cast<LPARAM>(record)))
        return true;
    delete record;
    return false;
}

void defer_to(HWND dispatcher, std::function<void()> work) {
    std::lock_guard guard(deferred().lock);
    deferred().held.emplace_back(dispatcher, std::move(work));
}

// Keeps the pointer, not a copy, so the name must outlive the budget; string literals do.
FailureBudget::FailureBudget(const char* variable) : variable_(variable) {}

std::optional<HRESULT> FailureBudget::take() {
    std::lock_guard guard(lock_);
    // A changed value starts a fresh budget, so one process can run several scenarios.
    const std::string text = env_text(variable_);
    // "2:0x80070005" fails two calls with that code, then none. Setting the same text again does
    // not refill the budget; different text does.
    if (text != seen_) {
        seen_ = text;
        remaining_ = 0;
        hr_ = E_FAIL;
        char* end = nullptr;
        if (!text.empty()) remaining_ = std::strtol(text.c_str(), &end, 10);
        // `end` stays null for an empty value; without a ':' the code remains E_FAIL.
        if (end && *end == ':') hr_ = static_cast<HRESULT>(std::strtoul(end + 1, nullptr, 0));
    }
    if (remaining_ <= 0) return std::nullopt;
    --remaining_;
    return hr_;
}

FailureBudget& environment_failures() {
    static FailureBudget b("ZELKOR_STANDIN_FAIL_ENVIRONMENT");
    return b;
}

FailureBudget& controller_failures() {
    static FailureBudget b("ZELKOR_STANDIN_FAIL_CONTROLLER");
    return b;
}

int interface_version(const char* variable, int highest) {
    const std::string text = env_text(variable);
    if (text.empty()) return highest;
    const int v = std::atoi(text.c_str());
    // With `highest` 3, "0" and "abc" give 1 and "9" gives 3.
    return v < 1 ? 1 : v > highest ? highest : v;
}

void register_webview(int id, HWND dispatcher, InjectionSink sink) {
    std::lock_guard guard(state().lock);
    state().webviews[id] = {dispatcher, std::move(sink)};
}

// Lines already posted find no sink afterwards and are reported as unknown-webview. Queued script
// results stay.
void unregister_webview(int id) {
    std::lock_guard guard(state().lock);
    state().webviews.erase(id);
}

int next_webview_id() {
    std::lock_guard guard(state().lock);
    return ++state().last_id;
}

ScriptResult take_script_result(int id) {
    std::lock_guard guard(state().lock);
    auto& queue = state().script_results[id];
    // With nothing queued the script succeeds with "null"; otherwise results leave in the order
    // they came.
    if (queue.empty()) return {};
    ScriptResult r = queue.front();
    queue.pop_front();
    return r;
}

std::string webview_subject(int id) {
    return "w" + std::to_string(id);
}

std::string hwnd_field(HWND hwnd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return buf;
}

std::string bool_field(BOOL value) {
    return value ? "1" : "0";
}

bool write_whole_file(const std::wstring& path, std::string_view bytes) {
    const zelkor::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

std::string to_utf8(const wchar_t* text) {
    if (!text || !*text) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // `n` counts the terminator, so the string is one shorter; the second call writes that
    // terminator over the string's own.
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string to_utf8(const std::wstring& text) {
    return to_utf8(text.c_str());
}

std::wstring to_utf16(const std::string& text) {
    // Converts by length, so embedded nulls survive here, unlike in to_utf8, which stops at the
    // first.
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

HRESULT co_task_copy(const std::wstring& text, LPWSTR* out) {
    if (!out) return E_POINTER;
    // Includes the terminator: "ab" takes 3 * 2 = 6 bytes. The caller frees the copy with
    // CoTaskMemFree.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

std::optional<std::string> optional_utf8(const wchar_t* text) {
    // Keeps a null pointer distinct from an empty string.
    if (!text) return std::nullopt;
    return to_utf8(text);
}

} // namespace standin
