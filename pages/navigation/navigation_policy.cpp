#include "pages/navigation/navigation_policy.h"

#include <cctype>
#include <vector>

#include "wire/events.h"
#include "common/file_url.h"
#include "common/json_text.h"

namespace zelkor::pages {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool reportable_url(std::string_view url) {
    return url.empty() || url == "about:blank" || is_web_url(url) || starts_with(url, "file://");
}

std::optional<std::string> nav_event_line(std::string_view window, std::string_view kind,
                                          std::string_view url,
                                          std::optional<std::string_view> error) {
    if (!reportable_url(url)) return std::nullopt;
    std::string line = wire::events::kNav;
    line += "{\"window\":" + json_string(window) + ",\"kind\":\"";
    line += kind;
    line += "\",\"url\":" + json_string(url);
    if (error) line += ",\"error\":" + json_string(*error);
    line += '}';
    return line;
}

std::optional<std::string> web_error_text(int status) {
    switch (status) {
    case 9:
    case 14:
        return std::nullopt;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return "certificate error";
    case 7:
        return "timeout";
    case 8:
        return "invalid server response";
    case 10:
        return "connection reset";
    case 11:
        return "internet disconnected";
    case 12:
        return "cannot connect";
    case 13:
        return "host name not resolved";
    default:
        return "web error " + std::to_string(status);
    }
}

NavDecision parse_decision(std::string_view text) {
    if (text == "deny") return NavDecision::deny;
    if (text == "external") return NavDecision::external;
    return NavDecision::allow;
}

bool safe_external_url(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    if (lower(url.substr(0, colon)) == "file") return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

std::string NavPolicy::next_request_id() {
    return "n" + std::to_string(++sequence_);
}

void NavPolicy::send_event(const std::string& window, std::string_view kind, const std::string& url,
                           std::optional<std::string_view> error) {
    if (auto line = nav_event_line(window, kind, url, error)) fx_.send(*line);
}

void NavPolicy::drop_deferred(const std::string& window) {
    auto it = deferred_.find(window);
    if (it == deferred_.end()) return;
    if (it->second.fallback) {
        fx_.kill_timer(it->second.fallback);
        timers_.erase(it->second.fallback);
    }
    deferred_.erase(it);
}

bool NavPolicy::on_starting(const std::string& window, const std::string& url, std::uint64_t nav_id,
                            NavKind kind) {
    ++start_counts_[window];
    if (auto it = tokens_.find(window); it != tokens_.end()) {
        const Token t = it->second;
        tokens_.erase(it);
        const std::uint64_t now = fx_.now_ms();
        if (t.url == url && now >= t.issued && now - t.issued <= kTokenLifetimeMs) {
            current_urls_[window] = url;
            send_event(window, "start", url);
            return false;
        }
    }
    drop_deferred(window);
    if (!is_web_url(url) || kind == NavKind::back_or_forward) {
        current_urls_[window] = url;
        send_event(window, "start", url);
        return false;
    }
    cancelled_[window] = nav_id;
    const std::string id = next_request_id();
    const TimerId timer = fx_.start_timer(kReplyWaitMs);
    questions_[id] = {window, url, timer, kind == NavKind::reload, false, nav_id};
    if (timer) timers_[timer] = {TimerRole::reply, id, {}};
    fx_.send(wire::events::kNavq + id + " " + window + "\t" + url + "\tmain");
    return true;
}

void NavPolicy::on_external_scheme(const std::string& window, const std::string& url) {
    const std::string id = next_request_id();
    const TimerId timer = fx_.start_timer(kReplyWaitMs);
    questions_[id] = {window, url, timer, false, true, 0};
    if (timer) timers_[timer] = {TimerRole::reply, id, {}};
    fx_.send(wire::events::kNavq + id + " " + window + "\t" + url + "\t");
}

void NavPolicy::answer(const std::string& request_id, std::string_view decision) {
    decide(request_id, parse_decision(decision));
}

void NavPolicy::decide(const std::string& request_id, NavDecision decision) {
    auto it = questions_.find(request_id);
    if (it == questions_.end()) return;
    const Question q = it->second;
    questions_.erase(it);
    if (q.timer && timers_.erase(q.timer)) fx_.kill_timer(q.timer);

    if (decision == NavDecision::external) {
        if (safe_external_url(q.url)) fx_.open_external(q.url);
        return;
    }
    if (q.external || decision == NavDecision::deny) return;

    auto cancelled = cancelled_.find(q.window);
    if (cancelled == cancelled_.end() || cancelled->second != q.nav_id) {
        reissue(q.window, q.url, q.reload, 0);
        return;
    }
    drop_deferred(q.window);
    const TimerId fallback = fx_.start_timer(kFallbackMs);
    deferred_[q.window] = {q, fallback};
    if (fallback) timers_[fallback] = {TimerRole::fallback, q.window, {}};
}

void NavPolicy::on_timer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    const TimerEntry entry = it->second;
    timers_.erase(it);
    switch (entry.role) {
    case TimerRole::reply:
        if (auto q = questions_.find(entry.key); q != questions_.end()) {
            q->second.timer = 0; // already gone
            if (q->second.external) {
                questions_.erase(q); // an unanswered launch is dropped
                return;
            }
        }
        decide(entry.key, NavDecision::allow);
        return;
    case TimerRole::fallback: {
        cancelled_.erase(entry.key);
        auto d = deferred_.find(entry.key);
        if (d == deferred_.end()) return;
        const Question q = d->second.q;
        deferred_.erase(d);
        reissue(q.window, q.url, q.reload, 0);
        return;
    }
    case TimerRole::watchdog: {
        const Watchdog& dog = entry.dog;
        if (start_counts_[dog.window] == dog.start_count && dog.attempt <= kMaxReissueAttempt)
            reissue(dog.window, dog.url, dog.reload, dog.attempt + 1);
        return;
    }
    }
}

void NavPolicy::reissue(const std::string& window, const std::string& url, bool reload,
                        int attempt) {
    if (!fx_.has_webview(window)) return;
    // Token and watchdog come first: the call's own NavigationStarting may
    // arrive before it returns.
    tokens_[window] = {url, fx_.now_ms()};
    const TimerId dog = fx_.start_timer(kWatchdogMs);
    if (dog)
        timers_[dog] = {
            TimerRole::watchdog, window, {window, url, reload, start_counts_[window], attempt}};
    fx_.reissue(window, url, reload);
}

void NavPolicy::on_completed(const std::string& window, std::uint64_t nav_id, bool success,
                             int web_error, const std::string& source) {
    if (auto c = cancelled_.find(window); c != cancelled_.end() && c->second == nav_id) {
        cancelled_.erase(c);
        if (auto d = deferred_.find(window); d != deferred_.end() && d->second.q.nav_id == nav_id) {
            const Question q = d->second.q;
            drop_deferred(window);
            reissue(q.window, q.url, q.reload, 0);
        }
    }
    if (success) {
        send_event(window, "finish", source);
        return;
    }
    const auto error = web_error_text(web_error);
    if (!error) return;
    const auto current = current_urls_.find(window);
    send_event(window, "fail", current == current_urls_.end() ? std::string() : current->second,
               *error);
}

void NavPolicy::on_content_loading(const std::string& window, const std::string& source) {
    send_event(window, "commit", source);
}

void NavPolicy::on_process_failed(const std::string& window, const std::string& source) {
    send_event(window, "crash", source);
}

void NavPolicy::forget_window(const std::string& window) {
    drop_deferred(window);
    cancelled_.erase(window);
    start_counts_.erase(window);
    std::vector<TimerId> dogs;
    for (const auto& [id, entry] : timers_)
        if (entry.role == TimerRole::watchdog && entry.dog.window == window) dogs.push_back(id);
    for (TimerId id : dogs) {
        fx_.kill_timer(id);
        timers_.erase(id);
    }
}

} // namespace zelkor::pages
