// The Win32 half of the engine host: the top-level window, the widget that
// holds the browser control, the message-only window that runs dispatched
// closures, DPI-aware sizing and the life cycle of the control. UI thread,
// except dispatch.
#pragma once

#include <windows.h>

#include <atomic>

#include "common/com_init.h"
#include "common/com_ptr.h"
#include "common/win_handles.h"
#include "webview/detail/backends/webview2_abi.h"
#include "webview/detail/backends/webview2_com_handler.h"
#include "webview/detail/engine_base.h"

namespace webview::detail {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

class win32_edge_engine final : public engine_base {
  public:
    // Raises webview::exception; a partly built host is torn down first.
    win32_edge_engine(bool debug, HWND parent);
    ~win32_edge_engine() override;

    void navigate(const std::string& url) override;
    result<void*> window_handle() const override;
    result<void*> widget_handle() const override;
    result<void*> controller_handle() const override;
    void run() override;
    void terminate() override;
    void dispatch(std::function<void()> closure) override;
    void set_title(const std::string& title) override;
    void set_size(int width, int height, int hint) override;
    void set_html(const std::string& html) override;
    void eval(const std::string& script) override;
    user_script create_document_script(const std::string& script) override;
    void remove_document_scripts(std::list<user_script>& scripts) override;
    void pump_messages_while(std::function<bool()> keep_pumping) override;

    // Current DPI of the top-level window, as last seen.
    UINT dpi() const noexcept { return dpi_; }

  private:
    static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM) noexcept;
    static LRESULT CALLBACK widget_proc(HWND, UINT, WPARAM, LPARAM) noexcept;
    static LRESULT CALLBACK message_proc(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT on_window_message(HWND, UINT, WPARAM, LPARAM);

    void create_windows(HWND parent);
    void embed(bool debug);
    void apply_settings(bool debug);
    void resize_widget();
    void resize_controller();
    void focus_control();
    void teardown(bool run_queued) noexcept;

    HWND window_ = nullptr;
    HWND widget_ = nullptr;
    std::atomic<HWND> message_window_{nullptr};
    zelkor::UniqueComInit com_init_;
    POINT min_size_{};
    POINT max_size_{};
    DWORD ui_thread_ = 0;
    com_ptr<ICoreWebView2> webview_;
    com_ptr<ICoreWebView2Controller> controller_;
    com_ptr<webview2_com_handler> com_handler_;
    zelkor::UniqueModule loader_;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool window_shown_ = false;
};

} // namespace webview::detail
