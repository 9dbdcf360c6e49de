// Navigation policy: which top-level navigations are put to the runtime as
// questions, how answers and timeouts re-issue them, and the NAV event texts.
// Plain code; the platform side feeds it WebView2 events and carries out its
// effects. One instance per process, touched on the UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::pages {

inline constexpr unsigned kReplyWaitMs = 400;
inline constexpr unsigned kFallbackMs = 2000;
inline constexpr unsigned kWatchdogMs = 1000;
inline constexpr std::uint64_t kTokenLifetimeMs = 10000;
inline constexpr int kMaxReissueAttempt = 2; // attempts 0..3 after the first issue

enum class nav_kind { reload, back_or_forward, new_document };
enum class nav_decision { allow, deny, external };

// What a NAV event may name: empty, "about:blank", http, https and file URLs.
bool reportable_url(std::string_view url);
// NAV {"window":...,"kind":...,"url":...[,"error":...]}; nothing for URLs that
// are not reported.
std::optional<std::string> nav_event_line(std::string_view window, std::string_view kind,
                                          std::string_view url,
                                          std::optional<std::string_view> error = std::nullopt);
// The error text of a failed load; nothing for the statuses that are not
// reported (connection aborted, operation cancelled).
std::optional<std::string> web_error_text(int status);
nav_decision parse_decision(std::string_view text);
// Whether the shell may be handed this URL: an absolute URI with a scheme of
// two or more characters that is not "file", and no spaces or control bytes.
bool safe_external_url(std::string_view url);

using timer_id = std::uintptr_t;

// The platform side of the policy.
class nav_effects {
  public:
    virtual ~nav_effects() = default;
    virtual std::uint64_t now_ms() = 0;
    // A one-shot timer; 0 when none could be started.
    virtual timer_id start_timer(unsigned ms) = 0;
    virtual void kill_timer(timer_id id) = 0;
    virtual void send(const std::string& line) = 0;
    virtual void open_external(const std::string& url) = 0;
    virtual bool has_webview(const std::string& window) = 0;
    // Navigate (or Reload) the window's webview.
    virtual void reissue(const std::string& window, const std::string& url, bool reload) = 0;
};

class nav_policy {
  public:
    explicit nav_policy(nav_effects& effects) : fx_(effects) {}

    // True when the navigation must be cancelled (it was put as a question).
    bool on_starting(const std::string& window, const std::string& url, std::uint64_t nav_id,
                     nav_kind kind);
    // The launch itself is always cancelled by the caller.
    void on_external_scheme(const std::string& window, const std::string& url);
    // NAVR: everything after the id's space is the decision.
    void answer(const std::string& request_id, std::string_view decision);
    // A timer this policy started has fired (the caller killed it already).
    void on_timer(timer_id id);
    void on_completed(const std::string& window, std::uint64_t nav_id, bool success, int web_error,
                      const std::string& source);
    void on_content_loading(const std::string& window, const std::string& source);
    void on_process_failed(const std::string& window, const std::string& source);
    // A secondary window or popup is gone.
    void forget_window(const std::string& window);

    std::size_t pending_questions() const { return questions_.size(); }
    std::size_t live_timers() const { return timers_.size(); }

  private:
    struct question {
        std::string window, url;
        timer_id timer = 0;
        bool reload = false, external = false;
        std::uint64_t nav_id = 0;
    };
    struct renav {
        question q;
        timer_id fallback = 0;
    };
    struct watchdog {
        std::string window, url;
        bool reload = false;
        std::int32_t start_count = 0;
        int attempt = 0;
    };
    struct token {
        std::string url;
        std::uint64_t issued = 0;
    };
    enum class timer_role { reply, fallback, watchdog };
    struct timer_entry {
        timer_role role;
        std::string key; // request id, or window id
        watchdog dog;
    };

    void send_event(const std::string& window, std::string_view kind, const std::string& url,
                    std::optional<std::string_view> error = std::nullopt);
    void reissue(const std::string& window, const std::string& url, bool reload, int attempt);
    void drop_deferred(const std::string& window);
    void decide(const std::string& request_id, nav_decision decision);
    std::string next_request_id();

    nav_effects& fx_;
    std::map<std::string, std::int32_t> start_counts_;
    std::map<std::string, token> tokens_;
    std::map<std::string, std::uint64_t> cancelled_;
    std::map<std::string, question> questions_;
    std::map<std::string, renav> deferred_;
    std::map<timer_id, timer_entry> timers_;
    std::map<std::string, std::string> current_urls_;
    std::uint32_t sequence_ = 0;
};

} // namespace zelkor::pages
