// One webview's page in the browser host (browser mode): forwards the webview's
// calls as lines, owns the widget window that shows the page's latest frame and
// forwards mouse clicks and keys to the page. Lives on the thread that created
// the controller; every method runs there.
#pragma once

#include <windows.h>

#include "com_support.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace standin {

class BrowserPage {
  public:
    BrowserPage(int id, HWND parent, RECT bounds);
    ~BrowserPage();
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    // Sends "w<id> <verb> <fields...>" (fields unescaped); false when the host is gone.
    bool send(const std::string& verb, const std::vector<std::string>& fields = {}) const;

    // ExecuteScript: the handler (may be null) gets the page's result later.
    void execute(const std::wstring& script,
                 com_ptr<ICoreWebView2ExecuteScriptCompletedHandler> handler);
    // A script run for the test: its result is reported as "w<id> probed <json>".
    void probe(const std::string& script);
    // "script-done <seq> <hr> <json>" from the host.
    void script_done(const std::string& seq, HRESULT hr, const std::wstring& json);

    void set_bounds(RECT bounds);
    void set_visible(bool visible);
    void set_parent(HWND parent);
    // "frame <base64 png>" from the host: shown on the next paint.
    void show_frame(const std::string& base64);

    // The widget's messages (bound_widget_proc).
    LRESULT on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  private:
    void paint(HWND hwnd);
    void place();

    std::string subject_;
    HWND widget_ = nullptr;
    HBITMAP frame_ = nullptr;
    SIZE frame_size_{};
    RECT bounds_{};
    bool visible_ = true;
    bool pressed_ = false;
    long long last_seq_ = 0;
    std::map<std::string, com_ptr<ICoreWebView2ExecuteScriptCompletedHandler>> waiting_;
    std::set<std::string> probes_;
};

} // namespace standin
