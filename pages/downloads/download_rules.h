// Plain rules of the downloads area: where a file goes when nobody is asked,
// how often progress is reported, and the text of a DOWNLOAD event. Standard
// C++ only; the clock and the file system come from the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor::downloads {

// The part of a path after its last backslash or slash; the whole path when
// it has neither.
std::string_view last_path_part(std::string_view path);

// The name a download is known by before its target is chosen: the last part
// of the proposed path, "download" when that is empty.
std::string proposed_file_name(std::string_view proposed_path);

// The first of folder\name, folder\base (2).ext ... folder\base (999).ext for
// which `exists` is false (base up to the name's last dot, ext from it, empty
// without a dot); folder\name again when all of them exist.
std::string free_target_path(std::string_view folder, std::string_view file_name,
                             const std::function<bool(const std::string& path)>& exists);

// The Downloads folder: the known folder when it is there, else the user
// profile + "\Downloads", else empty.
std::string downloads_folder_from(const std::optional<std::string>& known_folder,
                                  const std::optional<std::string>& user_profile);

// Progress of one download is reported at most every 250 ms; its first event
// always is.
class ProgressSpacing {
  public:
    static constexpr std::uint64_t kMinimumGapMs = 250;
    // Whether an event at `now_ms` is reported; a reported one sets the time.
    bool take(std::uint64_t now_ms);

  private:
    std::optional<std::uint64_t> last_report_;
};

// What a download's life is reported as.
enum class DownloadState { started, progress, done, failed, cancelled, denied };

struct DownloadEvent {
    std::uint32_t id = 0;
    std::string url;
    std::string filename;
    std::string path; // empty: null
    DownloadState state = DownloadState::started;
    // Progress events only.
    std::int64_t bytes = 0;
    std::int64_t total = 0;
    std::string error; // empty: none
};

// The runtime reports an unknown size as a total below 1.
std::int64_t reported_total(std::int64_t total_bytes);

// The event for an interrupted download: the user's cancel (reason 26)
// without a path, anything else a failure naming the reason.
DownloadEvent interrupted_event(DownloadEvent base, int reason);

// The JSON object of the event, members in the protocol's order, no spaces.
std::string download_json(const DownloadEvent& event);
// The whole wire line.
std::string download_line(const DownloadEvent& event);

} // namespace zelkor::downloads
