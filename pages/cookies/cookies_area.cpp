#include "pages/cookies/cookies_area.h"

#include "common/co_string.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "pages/cookies/cookie_text.h"
#include "windows/window_state.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/wire_text.h"

namespace zelkor::cookies {
namespace {

CookieFacts read_cookie(ICoreWebView2Cookie* cookie) {
    CookieFacts facts;
    const auto name = read_co_string(cookie, &ICoreWebView2Cookie::get_Name);
    const auto value = read_co_string(cookie, &ICoreWebView2Cookie::get_Value);
    const auto domain = read_co_string(cookie, &ICoreWebView2Cookie::get_Domain);
    const auto path = read_co_string(cookie, &ICoreWebView2Cookie::get_Path);
    facts.texts_read = name && value && domain && path;
    facts.name = name.value_or("");
    facts.value = value.value_or("");
    facts.domain = domain.value_or("");
    facts.path = path.value_or("");
    BOOL flag = TRUE;
    facts.session = FAILED(cookie->get_IsSession(&flag)) || flag;
    double expires = -1;
    if (SUCCEEDED(cookie->get_Expires(&expires))) facts.expires = expires;
    flag = FALSE;
    facts.secure = SUCCEEDED(cookie->get_IsSecure(&flag)) && flag;
    flag = FALSE;
    facts.http_only = SUCCEEDED(cookie->get_IsHttpOnly(&flag)) && flag;
    COREWEBVIEW2_COOKIE_SAME_SITE_KIND kind = COREWEBVIEW2_COOKIE_SAME_SITE_KIND_NONE;
    if (SUCCEEDED(cookie->get_SameSite(&kind))) facts.same_site = static_cast<int>(kind);
    return facts;
}

// Every cookie of the list in its order, with the object it came from; none
// when the list or its count cannot be read. Cookies the list will not hand
// out are skipped.
struct ListedCookie {
    com_ptr<ICoreWebView2Cookie> object;
    CookieFacts facts;
};

std::optional<std::vector<ListedCookie>> read_list(HRESULT result, ICoreWebView2CookieList* list) {
    UINT32 count = 0;
    if (FAILED(result) || !list || FAILED(list->get_Count(&count))) return std::nullopt;
    std::vector<ListedCookie> cookies;
    for (UINT32 i = 0; i < count; ++i) {
        com_ptr<ICoreWebView2Cookie> cookie;
        if (FAILED(list->GetValueAtIndex(i, cookie.put())) || !cookie) continue;
        CookieFacts facts = read_cookie(cookie.get());
        cookies.push_back({std::move(cookie), std::move(facts)});
    }
    return cookies;
}

// Both completions read the list alike and answer once; a list that cannot be
// read answers "GetCookies failed".
template <typename Handler>
class CookieListCompletion : public com_object<Handler, ICoreWebView2GetCookiesCompletedHandler> {
  public:
    explicit CookieListCompletion(std::string reply_id) : reply_id_(std::move(reply_id)) {}
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2CookieList* list) override {
        guarded("completing a cookies request", [&] {
            const auto cookies = read_list(result, list);
            wire::send_got(reply_id_, cookies ? static_cast<Handler*>(this)->reply(*cookies)
                                              : std::string(kGetFailed));
        });
        return S_OK;
    }

  private:
    std::string reply_id_;
};

class CookiesGetHandler final : public CookieListCompletion<CookiesGetHandler> {
  public:
    using CookieListCompletion::CookieListCompletion;
    std::string reply(const std::vector<ListedCookie>& cookies) const {
        std::vector<CookieFacts> facts;
        for (const ListedCookie& c : cookies)
            facts.push_back(c.facts);
        return cookies_reply(facts);
    }
};

class CookiesDeleteHandler final : public CookieListCompletion<CookiesDeleteHandler> {
  public:
    // The manager stays alive until the list arrives.
    CookiesDeleteHandler(com_ptr<ICoreWebView2CookieManager> manager, std::string reply_id,
                         DeleteRequest request)
        : CookieListCompletion(std::move(reply_id)), manager_(std::move(manager)),
          request_(std::move(request)) {}
    std::string reply(const std::vector<ListedCookie>& cookies) const {
        std::size_t removed = 0;
        for (const ListedCookie& c : cookies)
            if (request_.matches(c.facts) &&
                check_hr(manager_->DeleteCookie(c.object.get()), "DeleteCookie"))
                ++removed;
        return removed_reply(removed);
    }

  private:
    com_ptr<ICoreWebView2CookieManager> manager_;
    DeleteRequest request_;
};

com_ptr<ICoreWebView2CookieManager> main_cookie_manager() {
    com_ptr<ICoreWebView2CookieManager> manager;
    const auto webview2 =
        windows::webview_of_id(wire::kMainWindowId).query<ICoreWebView2_2>(IID_ICoreWebView2_2);
    if (webview2) check_hr(webview2->get_CookieManager(manager.put()), "get_CookieManager");
    return manager;
}

void get_cookies(ICoreWebView2CookieManager* manager, const std::string& reply_id,
                 const std::string& url) {
    auto handler = make_com<CookiesGetHandler>(reply_id);
    if (!check_hr(manager->GetCookies(to_utf16(url).c_str(), handler.get()), "GetCookies"))
        wire::send_got(reply_id, kGetFailed);
}

void set_cookie(ICoreWebView2CookieManager* manager, const std::string& reply_id,
                const SetRequest& set) {
    com_ptr<ICoreWebView2Cookie> cookie;
    if (!check_hr(manager->CreateCookie(to_utf16(set.name).c_str(), to_utf16(set.value).c_str(),
                                        to_utf16(set.domain).c_str(), to_utf16(set.path).c_str(),
                                        cookie.put()),
                  "CreateCookie")) {
        wire::send_got(reply_id, kInvalidCookie);
        return;
    }
    if (!cookie) {
        wire::send_got(reply_id, kOk);
        return;
    }
    if (set.expires_seconds) check_hr(cookie->put_Expires(*set.expires_seconds), "put_Expires");
    check_hr(cookie->put_IsSecure(set.secure ? TRUE : FALSE), "put_IsSecure");
    check_hr(cookie->put_IsHttpOnly(set.http_only ? TRUE : FALSE), "put_IsHttpOnly");
    if (set.same_site)
        check_hr(
            cookie->put_SameSite(static_cast<COREWEBVIEW2_COOKIE_SAME_SITE_KIND>(*set.same_site)),
            "put_SameSite");
    const bool added = check_hr(manager->AddOrUpdateCookie(cookie.get()), "AddOrUpdateCookie");
    wire::send_got(reply_id, added ? kOk : kInvalidCookie);
}

void delete_cookies(const com_ptr<ICoreWebView2CookieManager>& manager, const std::string& reply_id,
                    DeleteRequest request) {
    auto handler = make_com<CookiesDeleteHandler>(manager, reply_id, std::move(request));
    if (!check_hr(manager->GetCookies(L"", handler.get()), "GetCookies"))
        wire::send_got(reply_id, kGetFailed);
}

void cookies_handler(wire::CommandArgs& args) {
    const CookiesRequest request = parse_cookies_request(args.text);
    const com_ptr<ICoreWebView2CookieManager> manager = main_cookie_manager();
    if (!manager) {
        wire::send_got(args.reply_id, kNoWebview);
        return;
    }
    switch (request.op()) {
    case CookiesOp::get:
        get_cookies(manager.get(), args.reply_id, request.field(1));
        return;
    case CookiesOp::set:
        set_cookie(manager.get(), args.reply_id, set_request_of(request));
        return;
    case CookiesOp::remove:
        delete_cookies(manager, args.reply_id, delete_request_of(request));
        return;
    case CookiesOp::unknown:
        wire::send_got(args.reply_id, kBadOp);
        return;
    }
}

} // namespace

// The area keeps nothing of its own: the cookie manager is the main window's
// webview's, asked for on each request.
void install(host::Context&) {
    wire::set_ui_handler(wire::CommandId::cookies, cookies_handler);
}

} // namespace zelkor::cookies
