// The platform-neutral half of the engine host: bindings, document scripts,
// page message routing, reply delivery, the default size and the count of
// open engine windows. The Win32 half derives from it (win32_edge_engine.h).
// Everything runs on the UI thread except dispatch.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "webview/errors.h"

namespace webview::detail {

// A document script as WebView2 knows it; the id is empty when registration failed.
struct user_script {
    std::string text;
    std::wstring id;
    std::wstring wide_text;
};

using binding_callback =
    std::function<void(const std::string& id, const std::string& params, void* arg)>;

struct binding {
    binding_callback callback;
    void* arg = nullptr;
};

enum size_hint : int { hint_none = 0, hint_min = 1, hint_max = 2, hint_fixed = 3 };

inline constexpr int default_width = 640;
inline constexpr int default_height = 480;

class engine_base {
  public:
    engine_base() = default;
    engine_base(const engine_base&) = delete;
    engine_base& operator=(const engine_base&) = delete;
    virtual ~engine_base() = default;

    virtual void navigate(const std::string& url) = 0;
    virtual result<void*> window_handle() const = 0;
    virtual result<void*> widget_handle() const = 0;
    virtual result<void*> controller_handle() const = 0;
    virtual void run() = 0;
    virtual void terminate() = 0;
    virtual void dispatch(std::function<void()> closure) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_size(int width, int height, int hint) = 0;
    virtual void set_html(const std::string& html) = 0;
    virtual void eval(const std::string& script) = 0;
    virtual user_script* add_document_script(const std::string& script);
    virtual user_script create_document_script(const std::string& script) = 0;
    virtual void remove_document_scripts(std::list<user_script>& scripts) = 0;
    virtual bool same_document_script(const user_script& a, const user_script& b) const;
    virtual user_script* replace_document_script(const user_script& old_script,
                                                 const std::string& new_script);
    virtual void handle_page_message(const std::string& message);
    virtual void window_opened();
    virtual void window_closed(bool skip_quit);
    virtual void pump_messages_while(std::function<bool()> keep_pumping) = 0;

    // Raises status 1 when the name is already bound.
    void bind(const std::string& name, binding_callback callback, void* arg);
    void resolve(const std::string& id, int status, const std::string& result);
    void init(const std::string& script) { add_document_script(script); }

    // After a size was applied on purpose, the queued default size stays away.
    void mark_size_set() { size_set_ = true; }
    bool size_set() const { return size_set_; }

    const std::list<user_script>& document_scripts() const { return scripts_; }
    const user_script* bound_names_script() const { return bind_script_; }

    static std::int32_t open_window_count() { return open_windows_.load(); }

  protected:
    // Queues set_size(640, 480) unless somebody sizes the window first.
    void queue_default_size();
    // Adds the post function and the page-side engine object, in that order.
    void add_engine_scripts();

    std::map<std::string, binding> bindings_;
    user_script* bind_script_ = nullptr;
    std::list<user_script> scripts_;
    bool init_script_added_ = false;
    bool size_set_ = false;
    bool owns_window_ = false;

  private:
    static std::atomic<std::int32_t> open_windows_;
};

} // namespace webview::detail
