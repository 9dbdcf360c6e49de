// Cookie manager, cookies and cookie lists of the stand-in. GetCookies
// completes later on the calling thread, with copies of the matching cookies
// in the order they were first added.
#include "standin_cookies.h"

#include "line_protocol.h"
#include "standin_host.h"
#include "standin_objects.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace standin {
namespace {

// Plain values of one cookie, passed around by copy between the store, the COM objects and
// data_of. CreateCookie fills in only the four texts, so the defaults here decide what a new
// cookie is: a session cookie, readable by script, not limited to https, with SameSite Lax.
struct CookieData {
    std::wstring name, value, domain, path;
    double expires = -1; // -1: a session cookie
    BOOL http_only = FALSE;
    BOOL secure = FALSE;
    COREWEBVIEW2_COOKIE_SAME_SITE_KIND same_site = COREWEBVIEW2_COOKIE_SAME_SITE_KIND_LAX;

    // Identity is name, domain and path compared exactly, with case and any leading dot kept.
    // "sid" on "a.test" and "sid" on ".a.test" are therefore two entries. Value, expiry and flags
    // take no part, which lets an update change them.
    bool same_key(const CookieData& o) const {
        return name == o.name && domain == o.domain && path == o.path;
    }
};

// The lock guards the vector. Vector order is the order of first addition, because an update
// overwrites in place and only a new key is appended.
struct CookieStore {
    std::mutex lock;
    std::vector<CookieData> cookies;
};

// Finds or creates the store of a profile. Equal profile strings share one store, and the
// shared_ptr lets a manager use it without holding the map's lock. The map is allocated once and
// not freed, so it outlasts static destruction at process exit.
std::shared_ptr<CookieStore> store_of(const std::wstring& profile) {
    // Guards the map only; the cookies inside a store have that store's own lock.
    static std::mutex lock;
    static auto* stores = new std::map<std::wstring, std::shared_ptr<CookieStore>>;
    std::lock_guard guard(lock);
    // For a new profile operator[] inserts a null pointer, which the next line replaces.
    auto& store = (*stores)[profile];
    if (!store) store = std::make_shared<CookieStore>();
    return store;
}

// Makes the GetCookies call itself return an error, in which case the handler does not run. The
// static is shared by all managers in the process.
FailureBudget& refused_gets() {
    static FailureBudget b("ZELKOR_STANDIN_REFUSE_GET_COOKIES");
    return b;
}

// Makes GetCookies return S_OK but hand the error to the handler, the other way a host can see a
// failure.
FailureBudget& failed_gets() {
    static FailureBudget b("ZELKOR_STANDIN_FAIL_GET_COOKIES");
    return b;
}

// Fixed notation with six decimals: 1700000000.5 becomes "1700000000.500000". A number too long
// for the buffer is cut short by snprintf, not written past its end.
std::string seconds_field(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

// Ten characters and a terminator fit the buffer. The cast matches %lx and prints the bits of a
// negative HRESULT: E_INVALIDARG gives "0x80070057".
std::string hr_field(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

// Folds ASCII letters only and ignores the locale; other characters pass unchanged.
std::wstring lower(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// Whether a request to `uri` would carry the cookie: its host in the cookie's
// domain, its path under the cookie's path, https for a secure cookie.
bool sent_to(const CookieData& c, const std::wstring& uri) {
    // Without "://" there is no host to compare, so no cookie matches.
    const std::size_t marker = uri.find(L"://");
    if (marker == std::wstring::npos) return false;
    const std::wstring scheme = lower(uri.substr(0, marker));
    // The host runs to the first of / ? or #. If there is none, host_end is npos and substr below
    // clamps the huge length to the end of the text.
    const std::size_t host_end = uri.find_first_of(L"/?#", marker + 3);
    std::wstring host = lower(uri.substr(marker + 3, host_end - marker - 3));
    // Drops a port: "a.test:8443" becomes "a.test". Without a colon the whole host is kept.
    host = host.substr(0, host.find(L':'));
    std::wstring path = host_end == std::wstring::npos || uri[host_end] != L'/'
                            ? L"/"
                            : uri.substr(host_end, uri.find_first_of(L"?#", host_end) - host_end);
    // Host and domain are both lowercased, and ".a.test" is compared as "a.test".
    std::wstring domain = lower(c.domain);
    if (!domain.empty() && domain[0] == L'.') domain.erase(0, 1);
    // A longer host must have a dot just before the domain. For "a.test", "x.a.test" has it at
    // index 8 - 6 - 1 = 1 and matches, while "ba.test" has "b" at index 0 and does not. The size
    // test comes first because the index would wrap below zero without it.
    const bool host_ok = host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                                            host[host.size() - domain.size() - 1] == L'.');
    const std::wstring cookie_path = c.path.empty() ? L"/" : c.path;
    return host_ok && path.starts_with(cookie_path) && (!c.secure || scheme == L"https");
}

// A cookie object owns its own copy of the data, whether it came from CreateCookie or GetCookies.
// Its setters change that copy alone; the store sees the change when the host passes the object to
// AddOrUpdateCookie. Setters report the value before checking it, so refused values show up in the
// report too.
class CookieImpl final : public com_object<ICoreWebView2Cookie>, public Reporter {
  public:
    CookieImpl(std::string subject, CookieData data)
        : com_object({&IID_ICoreWebView2Cookie}), Reporter(std::move(subject)),
          data_(std::move(data)) {}

    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override {
        return co_task_copy(data_.name, name);
    }
    HRESULT STDMETHODCALLTYPE get_Value(LPWSTR* value) override {
        return co_task_copy(data_.value, value);
    }
    // Null is refused and leaves the old value in place; an empty string is accepted.
    HRESULT STDMETHODCALLTYPE put_Value(LPCWSTR value) override {
        say("Cookie.put_Value", {escape_optional(optional_utf8(value))});
        if (!value) return E_INVALIDARG;
        data_.value = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Domain(LPWSTR* domain) override {
        return co_task_copy(data_.domain, domain);
    }
    HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override {
        return co_task_copy(data_.path, path);
    }
    HRESULT STDMETHODCALLTYPE get_Expires(double* expires) override {
        if (!expires) return E_POINTER;
        *expires = data_.expires;
        return S_OK;
    }
    // Stored as given. A negative time turns the cookie into a session cookie.
    HRESULT STDMETHODCALLTYPE put_Expires(double expires) override {
        say("Cookie.put_Expires", {seconds_field(expires)});
        data_.expires = expires;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsHttpOnly(BOOL* value) override {
        return get(data_.http_only, value);
    }
    HRESULT STDMETHODCALLTYPE put_IsHttpOnly(BOOL value) override {
        return put("Cookie.put_IsHttpOnly", data_.http_only, value);
    }
    HRESULT STDMETHODCALLTYPE get_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = data_.same_site;
        return S_OK;
    }
    // The range test relies on the three kinds being consecutive, from 0 to 2. A kind of 3 is
    // reported, then refused, and the old kind stays.
    HRESULT STDMETHODCALLTYPE put_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND kind) override {
        say("Cookie.put_SameSite", {std::to_string(static_cast<int>(kind))});
        if (kind < COREWEBVIEW2_COOKIE_SAME_SITE_KIND_NONE ||
            kind > COREWEBVIEW2_COOKIE_SAME_SITE_KIND_STRICT)
            return E_INVALIDARG;
        data_.same_site = kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsSecure(BOOL* value) override {
        return get(data_.secure, value);
    }
    HRESULT STDMETHODCALLTYPE put_IsSecure(BOOL value) override {
        return put("Cookie.put_IsSecure", data_.secure, value);
    }
    // Derived from the expiry, so it can't disagree with it: -1 gives TRUE, 0 gives FALSE.
    HRESULT STDMETHODCALLTYPE get_IsSession(BOOL* value) override {
        return get(data_.expires < 0 ? TRUE : FALSE, value);
    }

  private:
    static HRESULT get(BOOL flag, BOOL* value) {
        if (!value) return E_POINTER;
        *value = flag;
        return S_OK;
    }
    // `flag` refers into data_, so the assignment changes the cookie. Any nonzero input is stored
    // as TRUE, so 5 reads back as 1.
    HRESULT put(const char* method, BOOL& flag, BOOL value) {
        say(method, {bool_field(value)});
        flag = value ? TRUE : FALSE;
        return S_OK;
    }

    CookieData data_;
};

// A fixed snapshot: the vector does not change after construction, and it keeps a reference to
// each cookie. Asking twice for one index gives the same object, so a change made through one
// pointer shows through the other.
class CookieListImpl final : public com_object<ICoreWebView2CookieList> {
  public:
    explicit CookieListImpl(std::vector<com_ptr<CookieImpl>> cookies)
        : com_object({&IID_ICoreWebView2CookieList}), cookies_(std::move(cookies)) {}

    HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
        if (!value) return E_POINTER;
        *value = static_cast<UINT32>(cookies_.size());
        return S_OK;
    }
    // The out pointer is cleared before the index check, so a refused call leaves null. On success
    // the temporary com_ptr adds a reference and detach passes it to the caller, who must release
    // it.
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2Cookie** value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        // With three cookies the last valid index is 2; an empty list refuses 0 as well.
        if (index >= cookies_.size()) return E_INVALIDARG;
        *value = com_ptr<CookieImpl>(cookies_[index]).detach();
        return S_OK;
    }

  private:
    std::vector<com_ptr<CookieImpl>> cookies_;
};

// A cookie handed in by the host, read through its interface.
std::optional<CookieData> data_of(ICoreWebView2Cookie* cookie) {
    if (!cookie) return std::nullopt;
    CookieData d;
    // Start as null, so a getter that fails without writing leaves nothing to free.
    LPWSTR texts[4] = {};
    // All four getters run before any result is checked, so the loop can free every text that came
    // back even when another getter failed.
    const HRESULT hrs[4] = {cookie->get_Name(&texts[0]), cookie->get_Value(&texts[1]),
                            cookie->get_Domain(&texts[2]), cookie->get_Path(&texts[3])};
    std::wstring* slots[4] = {&d.name, &d.value, &d.domain, &d.path};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        // Success with a null text also counts as failure. The freeing below does not depend on
        // `ok`.
        ok = ok && SUCCEEDED(hrs[i]) && texts[i];
        if (texts[i]) {
            *slots[i] = texts[i];
            CoTaskMemFree(texts[i]);
        }
    }
    // One failed getter drops the whole cookie, so callers don't act on half-read data.
    if (!ok || FAILED(cookie->get_Expires(&d.expires)) ||
        FAILED(cookie->get_IsHttpOnly(&d.http_only)) || FAILED(cookie->get_IsSecure(&d.secure)) ||
        FAILED(cookie->get_SameSite(&d.same_site)))
        return std::nullopt;
    return d;
}

// Managers made for one profile share its store, while the subject only labels their reports.
// Store access happens under the store's lock, and the host's cookie object is read before that
// lock is taken.
class CookieManagerImpl final : public com_object<ICoreWebView2CookieManager>, public Reporter {
  public:
    CookieManagerImpl(std::string subject, std::shared_ptr<CookieStore> store)
        : com_object({&IID_ICoreWebView2CookieManager}), Reporter(std::move(subject)),
          store_(std::move(store)) {}

    // A cookie needs a name; the domain is checked when it is added.
    HRESULT STDMETHODCALLTYPE CreateCookie(LPCWSTR name, LPCWSTR value, LPCWSTR domain,
                                           LPCWSTR path, ICoreWebView2Cookie** cookie) override {
        say("CreateCookie",
            {escape_optional(optional_utf8(name)), escape_optional(optional_utf8(value)),
             escape_optional(optional_utf8(domain)), escape_optional(optional_utf8(path))});
        if (!cookie) return E_POINTER;
        *cookie = nullptr;
        // An empty value, domain or path passes; a null one does not.
        if (!name || !*name || !value || !domain || !path) return E_INVALIDARG;
        // The cookie exists only in the returned object until AddOrUpdateCookie is called with it.
        CookieData d;
        d.name = name;
        d.value = value;
        d.domain = domain;
        d.path = path;
        *cookie = make_com<CookieImpl>(subject(), std::move(d)).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyCookie(ICoreWebView2Cookie*, ICoreWebView2Cookie**) override {
        return unsupported("CopyCookie");
    }
    HRESULT STDMETHODCALLTYPE
    GetCookies(LPCWSTR uri, ICoreWebView2GetCookiesCompletedHandler* handler) override {
        say("GetCookies", {escape_optional(optional_utf8(uri))});
        // Comes before the handler check, so a refusal is used up even by a call with a null
        // handler.
        if (const auto refused = refused_gets().take()) return *refused;
        if (!handler) return E_POINTER;
        // A null URI acts like an empty one and selects every cookie in the store.
        const std::wstring target = uri ? uri : L"";
        std::vector<com_ptr<CookieImpl>> found;
        {
            // Held for the scan only. The matches are copied here, so a cookie added or deleted
            // before the handler runs does not alter the list.
            std::lock_guard guard(store_->lock);
            for (const CookieData& c : store_->cookies)
                if (target.empty() || sent_to(c, target))
                    found.push_back(make_com<CookieImpl>(subject(), c));
        }
        // Taken during the call and not in the callback, so failures go to calls in the order they
        // were made.
        const std::optional<HRESULT> failure = failed_gets().take();
        // The capture holds a reference to the handler, so the host may release its own after this
        // returns. A failure comes with a null list.
        post_here([h = com_ptr<ICoreWebView2GetCookiesCompletedHandler>(handler),
                   list = make_com<CookieListImpl>(std::move(found)), failure] {
            if (failure)
                h->Invoke(*failure, nullptr);
            else
                h->Invoke(S_OK, list.get());
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddOrUpdateCookie(ICoreWebView2Cookie* cookie) override {
        const std::optional<CookieData> d = data_of(cookie);
        // An unreadable cookie and one without a domain are both refused and leave the store
        // untouched.
        HRESULT hr = d && !d->domain.empty() ? S_OK : E_INVALIDARG;
        std::string outcome = hr_field(hr);
        if (SUCCEEDED(hr)) {
            std::lock_guard guard(store_->lock);
            outcome = "added";
            // Overwriting in place keeps the cookie's position. At most one entry can match, since
            // a cookie is appended only when its key is absent.
            for (CookieData& c : store_->cookies)
                if (c.same_key(*d)) {
                    c = *d;
                    outcome = "updated";
                }
            if (outcome == "added") store_->cookies.push_back(*d);
        }
        // Reported after the lock is released. A readable cookie is reported in full even when
        // refused, with the error code as its last field; an unreadable one has only the code to
        // show.
        if (d) {
            say("AddOrUpdateCookie",
                {escape_field(to_utf8(d->name)), escape_field(to_utf8(d->value)),
                 escape_field(to_utf8(d->domain)), escape_field(to_utf8(d->path)),
                 d->expires < 0 ? std::string(kAbsentField) : seconds_field(d->expires),
                 bool_field(d->secure), bool_field(d->http_only),
                 std::to_string(static_cast<int>(d->same_site)), outcome});
        } else {
            say("AddOrUpdateCookie", {outcome});
        }
        return hr;
    }
    // Deletes by key, so any cookie object with the same name, domain and path will do, even if
    // its value differs.
    HRESULT STDMETHODCALLTYPE DeleteCookie(ICoreWebView2Cookie* cookie) override {
        const std::optional<CookieData> d = data_of(cookie);
        if (!d) {
            say("DeleteCookie", {hr_field(E_INVALIDARG)});
            return E_INVALIDARG;
        }
        bool found = false;
        {
            std::lock_guard guard(store_->lock);
            auto& all = store_->cookies;
            for (auto it = all.begin(); it != all.end(); ++it)
                if (it->same_key(*d)) {
                    // erase invalidates the iterator, so the loop must stop here; keys are unique,
                    // so nothing is missed.
                    all.erase(it);
                    found = true;
                    break;
                }
        }
        // Deleting a cookie that isn't there still returns S_OK; only the final "0" tells the two
        // cases apart.
        say("DeleteCookie", {escape_field(to_utf8(d->name)), escape_field(to_utf8(d->domain)),
                             escape_field(to_utf8(d->path)), found ? "1" : "0"});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteCookies(LPCWSTR, LPCWSTR) override {
        return unsupported("DeleteCookies");
    }
    HRESULT STDMETHODCALLTYPE DeleteCookiesWithDomainAndPath(LPCWSTR, LPCWSTR, LPCWSTR) override {
        return unsupported("DeleteCookiesWithDomainAndPath");
    }
    HRESULT STDMETHODCALLTYPE DeleteAllCookies() override {
        return unsupported("DeleteAllCookies");
    }

  private:
    std::shared_ptr<CookieStore> store_;
};

} // namespace

// Each call makes a new manager, and the caller owns the reference it gets. A null out pointer is
// refused before a store is created for the profile.
HRESULT make_cookie_manager(const std::string& subject, const std::wstring& profile,
                            ICoreWebView2CookieManager** manager) {
    if (!manager) return E_POINTER;
    *manager = make_com<CookieManagerImpl>(subject, store_of(profile)).detach();
    return S_OK;
}

} // namespace standin
