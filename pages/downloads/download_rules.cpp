#include "pages/downloads/download_rules.h"

#include "common/json_text.h"
#include "wire/events.h"

namespace zelkor::downloads {
namespace {

constexpr int kLastSuffix = 999;
constexpr int kUserCancelledReason = 26;

std::string_view state_name(DownloadState state) {
    switch (state) {
    case DownloadState::started:
        return "started";
    case DownloadState::progress:
        return "progress";
    case DownloadState::done:
        return "done";
    case DownloadState::failed:
        return "failed";
    case DownloadState::cancelled:
        return "cancelled";
    case DownloadState::denied:
        return "denied";
    }
    return "failed";
}

} // namespace

std::string_view last_path_part(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string proposed_file_name(std::string_view proposed_path) {
    const std::string_view name = last_path_part(proposed_path);
    return name.empty() ? std::string("download") : std::string(name);
}

std::string free_target_path(std::string_view folder, std::string_view file_name,
                             const std::function<bool(const std::string& path)>& exists) {
    const std::string prefix = std::string(folder) + "\\";
    const std::string first = prefix + std::string(file_name);
    if (!exists(first)) return first;
    const std::size_t dot = file_name.rfind('.');
    const std::string_view base = file_name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : file_name.substr(dot);
    for (int n = 2; n <= kLastSuffix; ++n) {
        std::string candidate = prefix;
        candidate.append(base).append(" (").append(std::to_string(n)).append(")").append(extension);
        if (!exists(candidate)) return candidate;
    }
    return first;
}

std::string downloads_folder_from(const std::optional<std::string>& known_folder,
                                  const std::optional<std::string>& user_profile) {
    if (known_folder && !known_folder->empty()) return *known_folder;
    if (user_profile && !user_profile->empty()) return *user_profile + "\\Downloads";
    return {};
}

bool ProgressSpacing::take(std::uint64_t now_ms) {
    if (last_report_ && now_ms - *last_report_ < kMinimumGapMs) return false;
    last_report_ = now_ms;
    return true;
}

std::int64_t reported_total(std::int64_t total_bytes) {
    return total_bytes < 1 ? -1 : total_bytes;
}

DownloadEvent interrupted_event(DownloadEvent base, int reason) {
    if (reason == kUserCancelledReason) {
        base.state = DownloadState::cancelled;
        base.path.clear();
        return base;
    }
    base.state = DownloadState::failed;
    base.error = "download interrupted (" + std::to_string(reason) + ")";
    return base;
}

std::string download_json(const DownloadEvent& event) {
    std::string json = "{\"id\":" + std::to_string(event.id);
    json += ",\"url\":" + json_string(event.url);
    json += ",\"filename\":" + json_string(event.filename);
    json += ",\"path\":" + (event.path.empty() ? std::string("null") : json_string(event.path));
    json += ",\"state\":\"" + std::string(state_name(event.state)) + "\"";
    if (event.state == DownloadState::progress) {
        json += ",\"bytes\":" + std::to_string(event.bytes);
        json += ",\"total\":" + std::to_string(event.total);
    }
    if (!event.error.empty()) json += ",\"error\":" + json_string(event.error);
    return json + "}";
}

std::string download_line(const DownloadEvent& event) {
    return wire::events::kDownload + download_json(event);
}

} // namespace zelkor::downloads
