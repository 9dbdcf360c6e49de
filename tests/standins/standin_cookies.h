// The stand-in's cookie manager: cookies live in one in-memory store per
// profile (user-data folder), shared by every webview made with it, as a
// browser profile's cookie jar is. Calls are reported under the webview that
// handed the manager out.
#pragma once

#include "com_support.h"

#include <string>

namespace standin {

HRESULT make_cookie_manager(const std::string& subject, const std::wstring& profile,
                            ICoreWebView2CookieManager** manager);

} // namespace standin
