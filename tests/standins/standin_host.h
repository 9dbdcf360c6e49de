// Process-wide machinery of the stand-in runtime: the control pipe to the test
// (reports out, injected lines in), per-thread dispatch windows that run work on
// the thread that made a request, failure budgets and options from the environment.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Sends one report line (fields already escaped). Dropped when no test listens.
void report(const std::vector<std::string>& fields);

// Connects to the pipe named by ZELKOR_STANDIN_CONTROL once per process.
void connect_control();

// Handles one line as an injected control-pipe line (the browser host's lines too).
void deliver_line(const std::string& raw);

// The calling thread's message-only dispatch window, created on first use.
HWND thread_dispatcher();
// Runs `work` later on the thread owning `dispatcher`; false (and `work` dropped)
// when that window is gone.
bool post_to(HWND dispatcher, std::function<void()> work);
inline bool post_here(std::function<void()> work) {
    return post_to(thread_dispatcher(), std::move(work));
}
// Holds `work` back until the test injects `standin complete-deferred`, which
// posts everything held to its threads in the order it came.
void defer_to(HWND dispatcher, std::function<void()> work);

// A count of forced failures read from an environment variable "N" or "N:0xHRESULT".
class FailureBudget {
  public:
    explicit FailureBudget(const char* variable);
    // The HRESULT to fail with, while the budget lasts.
    std::optional<HRESULT> take();

  private:
    std::mutex lock_;
    const char* variable_;
    std::string seen_;
    long remaining_ = 0;
    HRESULT hr_ = E_FAIL;
};
FailureBudget& environment_failures();
FailureBudget& controller_failures();

std::string env_text(const char* name);

// Highest versioned interface answered, from an environment variable, clamped.
int interface_version(const char* variable, int highest);

// Injected lines addressed to a webview ("w<id> ...") go to whoever registered the id.
using InjectionSink = std::function<void(const std::vector<std::optional<std::string>>&)>;
void register_webview(int id, HWND dispatcher, InjectionSink sink);
void unregister_webview(int id);
int next_webview_id();

// Results the test queued for the next ExecuteScript calls of a webview.
struct ScriptResult {
    HRESULT hr = S_OK;
    std::string json = "null";
};
ScriptResult take_script_result(int id);

std::string webview_subject(int id);
std::string hwnd_field(HWND hwnd);
std::string bool_field(BOOL value);

// Writes `bytes` as the whole file at `path`; false when it cannot be made.
bool write_whole_file(const std::wstring& path, std::string_view bytes);

} // namespace standin
