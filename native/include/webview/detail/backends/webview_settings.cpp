/*
 * Carries environment settings over to a live WebView2 instance. The full pass sets the user agent
 * first, then fetches the settings object again for the developer tools and the accelerator keys.
 * The newer options live on extended settings interfaces, so each is queried for separately, and a
 * runtime without one skips just that option. Failures go through check_hr and are not raised to
 * the caller.
 */
#include "webview/detail/backends/webview_settings.h"

#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/env_settings_win.h"

namespace webview::detail {

using zelkor::com_object;
using zelkor::com_ptr;
using zelkor::make_com;

using zelkor::EnvId;
using zelkor::read_setting;

// The static is filled on the first call, so later changes to the environment have no effect.
const std::wstring& configured_user_agent() {
    static const std::wstring agent = [] {
        const auto value = read_setting(EnvId::user_agent);
        return value ? zelkor::to_utf16(*value) : std::wstring();
    }();
    return agent;
}

namespace {

// Returns an empty pointer when get_Settings fails, so callers must test it before use.
com_ptr<ICoreWebView2Settings> settings_of(ICoreWebView2* webview) {
    com_ptr<ICoreWebView2Settings> settings;
    if (!zelkor::check_hr(webview->get_Settings(settings.put()), "getting a webview's settings"))
        settings.reset();
    return settings;
}

} // namespace

void apply_user_agent(ICoreWebView2* webview) {
    const std::wstring& agent = configured_user_agent();
    if (webview == nullptr || agent.empty()) return;
    const auto settings = settings_of(webview);
    if (!settings) return;
    com_ptr<ICoreWebView2Settings2> settings2;
    if (zelkor::check_hr(settings.query(IID_ICoreWebView2Settings2, settings2),
                         "asking for the user-agent setting"))
        zelkor::check_hr(settings2->put_UserAgent(agent.c_str()), "setting the user agent");
}

void apply_webview_settings(ICoreWebView2* webview) {
    if (webview == nullptr) return;
    apply_user_agent(webview);
    const auto settings = settings_of(webview);
    if (!settings) return;
    // Only the presence of a setting is tested here, not its text.
    zelkor::check_hr(settings->put_AreDevToolsEnabled(read_setting(EnvId::debug) ? TRUE : FALSE),
                     "setting the developer tools");
    com_ptr<ICoreWebView2Settings3> settings3;
    if (zelkor::check_hr(settings.query(IID_ICoreWebView2Settings3, settings3),
                         "asking for the accelerator-key setting"))
        zelkor::check_hr(settings3->put_AreBrowserAcceleratorKeysEnabled(
                             read_setting(EnvId::browser_accel) ? TRUE : FALSE),
                         "setting the browser accelerator keys");
}

} // namespace webview::detail
