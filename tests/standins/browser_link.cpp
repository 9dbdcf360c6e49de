// The loopback link to the browser host. Writes come from the webview threads
// (serialized here); one reader thread hands each received line to the same
// dispatch that injected control-pipe lines take.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "browser_link.h"
#include "common/detached_thread.h"

#include "line_protocol.h"
#include "standin_host.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace standin::browser {
namespace {

// Keeps one TCP socket per process and moves text lines over it in both directions. The first
// connect or send opens it and starts the reader thread, which cuts the byte stream into lines for
// deliver_line. Both directions share this state: either side marks the link broken on failure,
// and it then stays broken, as nothing reconnects.
struct LinkState {
    std::mutex write_lock;
    SOCKET socket = INVALID_SOCKET;
    bool broken = false;
};

LinkState& link() {
    static LinkState* s = new LinkState; // the reader thread may outlive static destruction
    return *s;
}

// A read may end inside a line, so the rest waits in pending: "ab\ncd" delivers "ab" and keeps
// "cd" until its line feed arrives. Empty lines are dropped.
void read_lines(SOCKET s) {
    std::string pending;
    char buf[65536];
    for (;;) {
        const int n = recv(s, buf, sizeof buf, 0);
        // Zero is an orderly close by the host and a negative value an error; both end the link.
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (auto lf = pending.find('\n', start); lf != std::string::npos;
             lf = pending.find('\n', start)) {
            std::string line = pending.substr(start, lf - start);
            start = lf + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) deliver_line(line);
        }
        pending.erase(0, start);
    }
    std::lock_guard guard(link().write_lock);
    link().broken = true;
    report({"standin", "browser-host-gone"});
}

} // namespace

bool enabled() {
    return !env_text("ZELKOR_STANDIN_BROWSER").empty();
}

// The attempt is made once; after a failure later calls return false without trying again.
bool connect() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Text that is not a number becomes 0 and is refused by the range check below.
        const int port = std::atoi(env_text("ZELKOR_STANDIN_BROWSER").c_str());
        WSADATA data;
        if (port <= 0 || port > 65535 || WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            std::fprintf(stderr, "standin: no usable browser host port\n");
            return;
        }
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (s == INVALID_SOCKET ||
            ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "standin: browser host on port %d unreachable (%d)\n", port,
                         WSAGetLastError());
            if (s != INVALID_SOCKET) closesocket(s);
            return;
        }
        // Sends short lines at once instead of letting TCP hold them back to merge them.
        const BOOL no_delay = TRUE;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
                   sizeof no_delay);
        link().socket = s;
        report({"standin", "browser-host", std::to_string(port)});
        zelkor::start_detached([s] { read_lines(s); });
    });
    return link().socket != INVALID_SOCKET;
}

bool send(const std::vector<std::string>& fields) {
    if (!connect()) return false;
    const std::string bytes = join_fields(fields) + "\n";
    // Held for the whole line, so lines from different threads do not mix when ::send takes only
    // part of the bytes.
    std::lock_guard guard(link().write_lock);
    if (link().broken) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int n =
            ::send(link().socket, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        if (n <= 0) {
            // Part of the line may already be out, so a further line would be joined to the
            // fragment; the link is given up instead.
            link().broken = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace standin::browser
