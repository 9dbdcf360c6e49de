// The demo application session: a tiny app runtime's call handling over the wire.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "demo_app.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace demo {
namespace {

// The text of a JSON string field in `text` ("key":"value"), escaped quotes
// aside; `quote` is how a quote is written there (escaped inside a JSON string).
std::string string_field(const std::string& text, const std::string& key,
                         const std::string& quote = "\\\"") {
    const std::string marker = quote + key + quote + ":" + quote;
    const auto at = text.find(marker);
    if (at == std::string::npos) return {};
    const auto start = at + marker.size();
    const auto end = text.find(quote, start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

// A JSON path value's text: its doubled backslashes single again.
std::string unescaped_path(std::string path) {
    for (auto at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\", at + 1))
        path.erase(at, 1);
    return path;
}

struct CallLine {
    std::string id;
    std::string method;
    std::string rest;
};

// "CALL <id> [<request text>, <origin>]" with the request's method name.
bool parse_call(const std::string& line, CallLine& out) {
    if (line.rfind("CALL ", 0) != 0) return false;
    const auto space = line.find(' ', 5);
    if (space == std::string::npos) return false;
    out.id = line.substr(5, space - 5);
    out.rest = line.substr(space + 1);
    out.method = string_field(out.rest, "method");
    return true;
}

std::string json_quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The launcher unescapes an EVAL script as a wire field, so a script that
// carries JSON (with its own backslashes) is escaped once more.
std::string wire_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

bool encoder_clsid(const wchar_t* mime, CLSID* clsid) {
    UINT count = 0, bytes = 0;
    Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes);
    if (!bytes) return false;
    std::vector<unsigned char> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// The runtime's menus, context menu, tray icon and taskbar state, sent once at the start.
void send_app_furniture(WireIo& io) {
    for (const char* line : {
             "MENUBEGIN",
             "MENU File",
             "ITEM new\tNew window\tCmd+n",
             "ITEM open\tOpen...\tCmd+o",
             "SEP",
             "ITEM quit\tQuit\tCmd+q",
             "MENUROLE edit",
             "ROLEITEM standard",
             "MENU View",
             "ITEM dark\tDark theme\t\tc",
             "SUB zoom\tZoom",
             "ITEM zoomin\tZoom in\tCmd+Shift+i",
             "ITEM zoomout\tZoom out\t\td",
             "SUBEND",
             "MENUEND",
             "CTXBEGIN",
             "ITEM copyLink\tCopy link\t\t\temoji:\xF0\x9F\x94\x97",
             "ROLEITEM copy",
             "SEP",
             "ITEM inspect\tAbout this page",
             "CTXEND",
             "TRAYBEGIN Zelkor demo\temoji:\xE2\x98\x95\t1\tZelkor demo is running\t1",
             "ITEM show\tShow the demo",
             "SEP",
             "ITEM quit\tQuit",
             "TRAYEND",
             "BADGE 3",
             "PROGRESS 0.6",
             // Below Wine's tray window and its balloon, in the top left corner.
             "SIZE 820 650",
             "WINOP pos 0 100",
         })
        io.send(line);
}

// The system queries and OS services the demo asks for once the main page is up;
// each reply shows on the page under the name before its colon.
constexpr const char* kSystemRequests[] = {
    "GET sys-window win",
    "GET sys-screens screens",
    "GET sys-frontmost frontmost",
    "GET sys-idle idle",
    "HKREG sys-hotkey demo\tctrl+alt+d",
    "SECRET sys-secret-set set\tzelkor-demo\tdemo-user\tkept by the Credential Manager",
    "SECRET sys-secret-get get\tzelkor-demo\tdemo-user",
    "POWER sys-keep-awake on\t1",
    "CAPTURE sys-screenshot 0",
    "VOICES sys-voices",
    "AUTH sys-auth Confirm it is you",
    "AUDIOTAP sys-audio-tap system\t0\t80",
};

bool is_choice(const std::string& line) {
    for (const char* word : {"MENU ", "CTX ", "TRAY ", "NOTIFYCLICK ", "NOTIFYACTION "})
        if (line.rfind(word, 0) == 0) return true;
    return line == "TRAYCLICK";
}

} // namespace

bool save_screenshot(const std::wstring& path) {
    using namespace Gdiplus::DllExports;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    bool saved = false;
    Gdiplus::GpBitmap* image = nullptr;
    CLSID png{};
    if (encoder_clsid(L"image/png", &png) &&
        GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
        saved = GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Gdiplus::Ok;
        GdipDisposeImage(image);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

bool run_app_session(WireIo& io, const AppOptions& options) {
    int info_calls = 0;
    bool second_opened = false, second_rendered = false, main_rendered = false;
    bool popup_rendered = false;
    bool download_ended = false;
    std::size_t system_answers = 0;
    std::chrono::steady_clock::time_point system_asked{};
    bool shot = options.screenshot.empty();
    std::vector<std::string> windows{"main"};
    // The main page lists the windows open now.
    const auto announce_windows = [&] {
        std::string list = "[";
        for (const auto& id : windows)
            list += (list.size() > 1 ? "," : "") + json_quote(id);
        io.send("EVAL window.__emit({event: 'windows', data: " + list + "]})");
    };
    // "GOT sys-<name> <json>": a system answer, shown on the main page.
    const auto show_system_answer = [&](const std::string& line) {
        if (line.rfind("GOT sys-", 0) != 0) return false;
        const auto space = line.find(' ', 8);
        const std::string name =
            line.substr(8, space == std::string::npos ? std::string::npos : space - 8);
        const std::string json = space == std::string::npos ? "null" : line.substr(space + 1);
        ++system_answers;
        if (name == "audio-tap") io.send("AUDIOTAP STOP");
        io.send("EVAL window.__emit({event: 'system', data: {name: " + json_quote(name) +
                ", answer: " + wire_escaped(json) + "}})");
        return true;
    };
    send_app_furniture(io);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string line;
    for (;;) {
        // A service the launcher cannot offer here never answers: the demo stops
        // waiting for the rest after a while.
        const bool system_done =
            system_answers == std::size(kSystemRequests) ||
            (system_asked != std::chrono::steady_clock::time_point{} &&
             std::chrono::steady_clock::now() - system_asked > std::chrono::seconds(15));
        if (main_rendered && second_rendered && popup_rendered && system_done && !shot) {
            // The pages' frames reach the widget windows through the browser host;
            // give the last ones a moment to be painted.
            Sleep(2500);
            shot = save_screenshot(options.screenshot);
            io.say("demo", shot ? "screenshot saved" : "screenshot failed");
            if (!shot) return false;
        }
        const bool done = main_rendered && second_rendered && popup_rendered && shot &&
                          download_ended && system_done;
        if (done && !options.keep_running) return true;
        if (!options.keep_running && std::chrono::steady_clock::now() > deadline) {
            io.say("demo", "the page never answered in time");
            return false;
        }
        if (!io.read(line, 1000)) {
            if (options.keep_running && main_rendered && GetLastError() == ERROR_BROKEN_PIPE)
                return true;
            continue;
        }
        io.say("launcher>", line.size() > 160 ? line.substr(0, 157) + "..." : line);
        CallLine call;
        if (is_choice(line)) {
            // What the user chose in a menu, the tray or a notification.
            io.send("EVAL window.__emit({event: 'chosen', data: " + wire_escaped(json_quote(line)) +
                    "})");
            if (line == "MENU quit" || line == "TRAY quit") io.send("QUIT");
            continue;
        }
        // "DOWNLOAD <json>": the page lists it; the run ends once the download did.
        if (line.rfind("DOWNLOAD ", 0) == 0) {
            const std::string json = line.substr(9);
            io.send("EVAL window.__emit({event: 'download', data: " + wire_escaped(json) + "})");
            const std::string state = string_field(json, "state", "\"");
            if (state == "done")
                io.say("demo", "downloaded to " + unescaped_path(string_field(json, "path", "\"")));
            download_ended = download_ended || (state != "started" && state != "progress");
            continue;
        }
        if (show_system_answer(line)) continue;
        if (line.rfind("WINCLOSED ", 0) == 0) {
            std::erase(windows, line.substr(10));
            announce_windows();
            continue;
        }
        // "POPUPQ <query> <popup id>\t<opener>\t<url>\t<policy>": the demo lets
        // every page popup open as a window of its own.
        if (line.rfind("POPUPQ ", 0) == 0) {
            const auto space = line.find(' ', 7);
            const auto tab = line.find('\t', space);
            if (space != std::string::npos && tab != std::string::npos) {
                io.send("POPUPR " + line.substr(7, space - 7) + " window");
                windows.push_back(line.substr(space + 1, tab - space - 1));
                announce_windows();
            }
            continue;
        }
        if (!parse_call(line, call)) continue;
        if (call.method == "app.info") {
            ++info_calls;
            const std::string from = call.id.find(':') != std::string::npos
                                         ? call.id.substr(0, call.id.find(':'))
                                         : "main";
            io.send("RET " + call.id + " 0 {\"name\":\"Zelkor demo\",\"version\":\"0.1.0\"," +
                    "\"answeredBy\":\"demo runtime\",\"window\":" + json_quote(from) +
                    ",\"call\":" + std::to_string(info_calls) + "}");
        } else if (call.method == "demo.confirm") {
            // The launcher shows the box and answers the page's call itself.
            io.send("DLG " + call.id +
                    " confirm\tKeep the demo running?\tThe app runtime asked the launcher for this"
                    " box.\tKeep running\tStop");
        } else if (call.method == "demo.copy") {
            io.send("CLIPWRITE Copied by the Zelkor demo's app runtime");
            io.send("RET " + call.id + " 0 true");
        } else if (call.method == "demo.rendered") {
            io.send("RET " + call.id + " 0 true");
            const std::string page = string_field(call.rest, "page");
            if (page == "/popup.html") {
                popup_rendered = true;
            } else if (page == "/second.html") {
                second_rendered = true;
                // The second page opens a popup the way any page does.
                io.send("EVAL@about window.open('https://demo.zelkor/popup.html', '',"
                        " 'left=840,top=390,width=420,height=230')");
            } else if (!second_opened) {
                main_rendered = true;
                io.send("NOTIFY hello\tZelkor demo\tThe demo app is running\t\t0\t");
                io.send("WINOPEN about\thttps://demo.zelkor/second.html\tAbout this demo\t420x260"
                        "\t\t\t\t\t\t\t840\t60");
                second_opened = true;
                // The main page's download link, clicked as a user would.
                io.send("EVAL document.getElementById('download').click()");
                windows.push_back("about");
                announce_windows();
                for (const char* request : kSystemRequests)
                    io.send(request);
                system_asked = std::chrono::steady_clock::now();
                // The page's handlers exist now: tell it the app theme reported at start-up.
                io.send(std::string("EVAL window.__emit({event: 'theme', data: {dark: ") +
                        (options.theme == "dark" ? "true" : "false") + "}})");
            }
        } else {
            // Everything else this small app does not offer.
            io.send("RET " + call.id + " 1 {\"message\":\"not offered by the demo\"}");
        }
    }
}

} // namespace demo
