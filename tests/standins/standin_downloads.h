// Downloads raised from injected lines, or in browser mode from the page's real
// downloads: DownloadStarting with its operation, which the lines then drive
// (bytes received, total, state, interrupt reason), and the report of what the
// host's handlers answered.
#pragma once

#include "com_support.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

class WebviewImpl;

// Whether `verb` is one of the download lines below.
bool is_download_verb(const std::string& verb);

// "w<N> download-starting ...", "w<N> download-progress ...", "w<N>
// download-state ...": raises DownloadStarting on `handlers`, or the
// operation events of the webview's latest download; "browser-download-begin"
// and "browser-download-progress" do the same for the browser's download of
// that guid.
void raise_download(WebviewImpl* webview,
                    const std::vector<com_ptr<ICoreWebView2DownloadStartingEventHandler>>& handlers,
                    const std::vector<std::optional<std::string>>& line);

} // namespace standin
