#include "webview/detail/backends/webview_settings.h"

#include "launcher/env_settings_win.h"
#include "common/com_ptr.h"
#include "common/utf8.h"

namespace webview::detail {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

using zelkor::launcher::env_id;
using zelkor::launcher::read_setting;

const std::wstring& configured_user_agent() {
    static const std::wstring agent = [] {
        const auto value = read_setting(env_id::user_agent);
        return value ? zelkor::to_utf16(*value) : std::wstring();
    }();
    return agent;
}

void apply_user_agent(ICoreWebView2* webview) {
    const std::wstring& agent = configured_user_agent();
    if (webview == nullptr || agent.empty()) return;
    com_ptr<ICoreWebView2Settings> settings;
    if (FAILED(webview->get_Settings(settings.put())) || !settings) return;
    if (auto settings2 = settings.query<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2))
        settings2->put_UserAgent(agent.c_str());
}

void apply_webview_settings(ICoreWebView2* webview) {
    if (webview == nullptr) return;
    apply_user_agent(webview);
    com_ptr<ICoreWebView2Settings> settings;
    if (FAILED(webview->get_Settings(settings.put())) || !settings) return;
    settings->put_AreDevToolsEnabled(read_setting(env_id::debug) ? TRUE : FALSE);
    if (auto settings3 = settings.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
        settings3->put_AreBrowserAcceleratorKeysEnabled(
            read_setting(env_id::browser_accel) ? TRUE : FALSE);
}

} // namespace webview::detail
