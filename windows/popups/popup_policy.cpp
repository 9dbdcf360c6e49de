#include "windows/popups/popup_policy.h"

#include "common/json_text.h"
#include "wire/events.h"

namespace zelkor::popups {
namespace {

bool external_or_deny(std::string_view text) {
    return text == "external" || text == "deny";
}

PopupAction action_of(std::string_view external_or_deny_text) {
    return external_or_deny_text == "deny" ? PopupAction::deny : PopupAction::external;
}

} // namespace

std::string_view action_text(PopupAction action) {
    switch (action) {
    case PopupAction::window:
        return "window";
    case PopupAction::deny:
        return "deny";
    case PopupAction::external:
        break;
    }
    return "external";
}

windows::Size popup_size(const RequestedFeatures& features) {
    windows::Size size = kDefaultPopupSize;
    if (!features.has_size) return size;
    if (features.width >= static_cast<std::uint32_t>(kMinPopupWidth))
        size.width = windows::saturate_to_int(features.width);
    if (features.height >= static_cast<std::uint32_t>(kMinPopupHeight))
        size.height = windows::saturate_to_int(features.height);
    return size;
}

windows::Size popup_outer_size(windows::Size client, windows::Size frame) {
    return windows::outer_size_for(frame, {0, 0}, client);
}

PopupPlacement popup_placement(const RequestedFeatures& features, double main_scale,
                               std::span<const windows::Screen> screens) {
    PopupPlacement p;
    p.scale = main_scale;
    if (features.has_position) {
        const windows::PixelPoint converted =
            windows::logical_point_to_pixels(screens, features.left, features.top);
        p.scale = converted.scale;
        p.position = converted.point;
    }
    p.client = windows::to_pixels(popup_size(features), p.scale);
    return p;
}

std::string popupq_line(std::string_view query_id, std::string_view popup_id,
                        std::string_view opener, std::string_view url, std::string_view policy) {
    std::string line = wire::events::kPopupq;
    line.append(query_id).append(" ").append(popup_id).append("\t").append(opener);
    line.append("\t").append(url).append("\t").append(policy);
    return line;
}

std::string popup_line(std::optional<std::string_view> popup_id, std::string_view url,
                       PopupAction action) {
    std::string line = wire::events::kPopup;
    line += "{\"window\":";
    line += popup_id ? json_string(*popup_id) : "null";
    line += ",\"url\":" + json_string(url);
    line += ",\"action\":\"" + std::string(action_text(action)) + "\"}";
    return line;
}

PopupAction final_action(std::string_view decision, std::string_view policy, bool has_window) {
    if (external_or_deny(decision)) return action_of(decision);
    if (has_window) return PopupAction::window;
    if (external_or_deny(policy)) return action_of(policy);
    return PopupAction::external;
}

std::string PopupQueries::ask(const std::string& popup_id, std::string_view opener,
                              const std::string& url, const std::string& policy) {
    const TimerId timer = fx_.start_timer(kAnswerWaitMs);
    if (!timer) {
        // As silence would decide it, only sooner.
        resolve({popup_id, url, policy, 0}, policy);
        return {};
    }
    const std::string id = "p" + std::to_string(++counter_);
    pending_[id] = {popup_id, url, policy, timer};
    timers_[timer] = id;
    fx_.send(popupq_line(id, popup_id, opener, url, policy));
    return id;
}

void PopupQueries::decide_now(const std::string& url) {
    resolve({std::string(kNoWindow), url, "external", 0}, "external");
}

void PopupQueries::browser_failed(const std::string& popup_id) {
    if (std::optional<Pending> query = take_for_window(popup_id)) {
        resolve(*query, "external");
        return;
    }
    const auto shown = shown_.find(popup_id);
    if (shown == shown_.end()) return;
    const Pending again{popup_id, std::move(shown->second), std::string(kWindowPolicy), 0};
    shown_.erase(shown);
    resolve(again, "external");
}

void PopupQueries::window_closed(const std::string& popup_id) {
    shown_.erase(popup_id);
    if (std::optional<Pending> query = take_for_window(popup_id))
        fx_.send(popup_line(popup_id, query->url, PopupAction::deny));
}

std::optional<PopupQueries::Pending> PopupQueries::take_for_window(const std::string& popup_id) {
    if (popup_id == kNoWindow) return std::nullopt;
    for (auto found = pending_.begin(); found != pending_.end(); ++found) {
        if (found->second.popup_id != popup_id) continue;
        Pending query = std::move(found->second);
        pending_.erase(found);
        if (query.timer) {
            fx_.kill_timer(query.timer);
            timers_.erase(query.timer);
        }
        return query;
    }
    return std::nullopt;
}

void PopupQueries::answer(const std::string& query_id, std::string_view decision) {
    take_and_resolve(query_id, decision);
}

void PopupQueries::take_and_resolve(const std::string& query_id, std::string_view decision) {
    const auto found = pending_.find(query_id);
    if (found == pending_.end()) return;
    const Pending query = std::move(found->second);
    pending_.erase(found);
    if (query.timer) {
        fx_.kill_timer(query.timer);
        timers_.erase(query.timer);
    }
    resolve(query, decision);
}

void PopupQueries::on_timer(TimerId id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return;
    const std::string query_id = found->second;
    timers_.erase(found);
    const auto query = pending_.find(query_id);
    if (query == pending_.end()) return;
    // Silence counts as the policy the question was asked under.
    const Pending pending = std::move(query->second);
    pending_.erase(query);
    resolve(pending, pending.policy);
}

void PopupQueries::resolve(const Pending& query, std::string_view decision) {
    const bool has_window = query.popup_id != kNoWindow;
    const PopupAction action = final_action(decision, query.policy, has_window);
    // Only http and https addresses are handed to the shell.
    const bool web = is_web_url(query.url);
    if (action == PopupAction::external && web) fx_.open_external(query.url);
    if (has_window) {
        if (action == PopupAction::window) {
            shown_[query.popup_id] = query.url;
            fx_.show_window(query.popup_id);
        } else {
            fx_.close_window(query.popup_id);
        }
    }
    fx_.send(popup_line(has_window ? std::optional<std::string_view>(query.popup_id) : std::nullopt,
                        query.url, action));
}

} // namespace zelkor::popups
