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

enum class NavKind { reload, back_or_forward, new_document };
enum class NavDecision { allow, deny, external };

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
NavDecision parse_decision(std::string_view text);
// Whether the shell may be handed this URL: an absolute URI with a scheme of
// two or more characters that is not "file", and no spaces or control bytes.
bool safe_external_url(std::string_view url);

using TimerId = std::uintptr_t;

// The platform side of the policy.
class NavEffects {
  public:
    virtual ~NavEffects() = default;
    virtual std::uint64_t now_ms() = 0;
    // A one-shot timer; 0 when none could be started.
    virtual TimerId start_timer(unsigned ms) = 0;
    virtual void kill_timer(TimerId id) = 0;
    virtual void send(const std::string& line) = 0;
    virtual void open_external(const std::string& url) = 0;
    virtual bool has_webview(const std::string& window) = 0;
    // Navigate (or Reload) the window's webview.
    virtual void reissue(const std::string& window, const std::string& url, bool reload) = 0;
};

class NavPolicy {
  public:
    explicit NavPolicy(NavEffects& effects) : fx_(effects) {}

    // True when the navigation must be cancelled (it was put as a question).
    bool on_starting(const std::string& window, const std::string& url, std::uint64_t nav_id,
                     NavKind kind);
    // The launch itself is always cancelled by the caller.
    void on_external_scheme(const std::string& window, const std::string& url);
    // NAVR: everything after the id's space is the decision.
    void answer(const std::string& request_id, std::string_view decision);
    // A timer this policy started has fired (the caller killed it already).
    void on_timer(TimerId id);
    void on_completed(const std::string& window, std::uint64_t nav_id, bool success, int web_error,
                      const std::string& source);
    void on_content_loading(const std::string& window, const std::string& source);
    void on_process_failed(const std::string& window, const std::string& source);
    // A secondary window or popup is gone.
    void forget_window(const std::string& window);

    std::size_t pending_questions() const { return questions_.size(); }
    std::size_t live_timers() const { return timers_.size(); }

  private:
    struct Question {
        std::string window, url;
        TimerId timer = 0;
        bool reload = false, external = false;
        std::uint64_t nav_id = 0;
    };
    struct Renav {
        Question q;
        TimerId fallback = 0;
    };
    struct Watchdog {
        std::string window, url;
        bool reload = false;
        std::int32_t start_count = 0;
        int attempt = 0;
    };
    struct Token {
        std::string url;
        std::uint64_t issued = 0;
    };
    enum class TimerRole { reply, fallback, watchdog };
    struct TimerEntry {
        TimerRole role;
        std::string key; // request id, or window id
        Watchdog dog;
    };

    void send_event(const std::string& window, std::string_view kind, const std::string& url,
                    std::optional<std::string_view> error = std::nullopt);
    void reissue(const std::string& window, const std::string& url, bool reload, int attempt);
    void drop_deferred(const std::string& window);
    void decide(const std::string& request_id, NavDecision decision);
    std::string next_request_id();

    NavEffects& fx_;
    std::map<std::string, std::int32_t> start_counts_;
    std::map<std::string, Token> tokens_;
    std::map<std::string, std::uint64_t> cancelled_;
    std::map<std::string, Question> questions_;
    std::map<std::string, Renav> deferred_;
    std::map<TimerId, TimerEntry> timers_;
    std::map<std::string, std::string> current_urls_;
    std::uint32_t sequence_ = 0;
};

} // namespace zelkor::pages
