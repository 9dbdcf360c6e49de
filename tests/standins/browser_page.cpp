// A browser-mode page: calls out as lines, frames in as PNG images painted with
// GDI on WM_PAINT, input out as mouse and key lines.
#include "browser_page.h"

#include "browser_link.h"
#include "line_protocol.h"
#include "standin_host.h"
#include "widget_window.h"

#include <gdiplus.h>
#include <wincrypt.h>

#include <cstring>
#include <mutex>

namespace standin {
namespace {

// Stands in for a webview by pairing a child window with a page in the browser host. Calls become
// lines that begin with the page's subject; scripts also carry a sequence number, under which
// script_done later finds the waiting handler or probe. Frames arrive as base64 images, are kept
// as one bitmap and drawn by paint. Mouse and key messages of the window go back out as lines. The
// constructor sends "open" before anything else and the destructor sends "close" before it takes
// the window down.
constexpr wchar_t kWidgetClass[] = L"ZelkorStandinPage";

// The static runs the startup once and keeps its result, so a failed start is not retried.
bool start_gdiplus() {
    static bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // Never shut down: frames may be decoded until the process ends.
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

// PNG (or any GDI+ format) bytes to a bitmap; null when they do not decode.
HBITMAP decode_image(const std::string& bytes, SIZE* size) {
    using namespace Gdiplus::DllExports;
    if (!start_gdiplus() || bytes.empty()) return nullptr;
    // CreateStreamOnHGlobal needs movable memory, hence the lock and unlock around the copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return nullptr;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, whose Release frees it; only when no stream was made
    // must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    Gdiplus::GpBitmap* image = nullptr;
    HBITMAP bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream, &image) == Gdiplus::Ok) {
        UINT width = 0, height = 0;
        GdipGetImageWidth(image, &width);
        GdipGetImageHeight(image, &height);
        // The last argument is opaque white, put behind transparent pixels. The size is written
        // only on success, together with the bitmap.
        if (GdipCreateHBITMAPFromBitmap(image, &bitmap, 0xffffffff) == Gdiplus::Ok)
            *size = {static_cast<LONG>(width), static_cast<LONG>(height)};
        // Goes before the stream's Release, since GDI+ may read from the stream as long as the
        // image exists.
        GdipDisposeImage(image);
    }
    stream->Release();
    return bitmap;
}

std::string decode_base64(const std::string& text) {
    // The first call only measures and the second decodes into a buffer of that size. Text that is
    // not base64 gives an empty string, which decode_image turns into null.
    DWORD n = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              nullptr, &n, nullptr, nullptr))
        return {};
    std::string out(n, '\0');
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(out.data()), &n, nullptr, nullptr))
        return {};
    out.resize(n);
    return out;
}

// Keys the page gets as named presses; printable text arrives through WM_CHAR.
const char* key_name(WPARAM vk) {
    switch (vk) {
    case VK_RETURN:
        return "Enter";
    case VK_BACK:
        return "Backspace";
    case VK_TAB:
        return "Tab";
    case VK_ESCAPE:
        return "Escape";
    case VK_DELETE:
        return "Delete";
    case VK_LEFT:
        return "ArrowLeft";
    case VK_RIGHT:
        return "ArrowRight";
    case VK_UP:
        return "ArrowUp";
    case VK_DOWN:
        return "ArrowDown";
    case VK_HOME:
        return "Home";
    case VK_END:
        return "End";
    default:
        return nullptr;
    }
}

} // namespace

BrowserPage::BrowserPage(int id, HWND parent, RECT bounds)
    : subject_(webview_subject(id)), bounds_(bounds) {
    send("open",
         {std::to_string(bounds.right - bounds.left), std::to_string(bounds.bottom - bounds.top)});
    static std::once_flag registered;
    std::call_once(registered, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = bound_widget_proc<BrowserPage>;
        wc.hInstance = this_module();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kWidgetClass;
        RegisterClassExW(&wc);
    });
    widget_ = CreateWindowExW(0, kWidgetClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, parent, nullptr, this_module(), this);
}

BrowserPage::~BrowserPage() {
    send("close");
    if (widget_) {
        // Cleared first, because DestroyWindow sends messages while this object is already being
        // destroyed.
        SetWindowLongPtrW(widget_, GWLP_USERDATA, 0);
        DestroyWindow(widget_);
    }
    if (frame_) DeleteObject(frame_);
    // Waiting completions end with the page, as the real runtime's do with its webview.
    for (auto& [seq, handler] : waiting_)
        if (handler) handler->Invoke(E_ABORT, L"null");
}

// The subject goes out as it is, while the verb and each field are escaped so that their content
// cannot break the line apart. False means the host was not reached.
bool BrowserPage::send(const std::string& verb, const std::vector<std::string>& fields) const {
    std::vector<std::string> line{subject_, escape_field(verb)};
    for (const auto& f : fields)
        line.push_back(escape_field(f));
    return browser::send(line);
}

// The handler waits under its sequence number until script_done brings the result.
void BrowserPage::execute(const std::wstring& script,
                          com_ptr<ICoreWebView2ExecuteScriptCompletedHandler> handler) {
    const std::string seq = std::to_string(++last_seq_);
    if (!send("exec", {seq, to_utf8(script)})) {
        // When the line cannot be sent, the failure is posted rather than invoked inside execute,
        // so the caller is not called back before execute returns.
        if (handler)
            post_here([handler] {
                handler->Invoke(HRESULT_FROM_WIN32(ERROR_CONNECTION_ABORTED), L"null");
            });
        return;
    }
    waiting_[seq] = std::move(handler);
}

// Draws numbers from the same counter as execute, so a result belongs to either a probe or a
// handler. The answer is reported instead of invoked, with "-" when the script could not be sent.
void BrowserPage::probe(const std::string& script) {
    const std::string seq = std::to_string(++last_seq_);
    if (send("exec", {seq, script}))
        probes_.insert(seq);
    else
        report({subject_, "probed", "-"});
}

void BrowserPage::script_done(const std::string& seq, HRESULT hr, const std::wstring& json) {
    if (probes_.erase(seq)) {
        report({subject_, "probed", escape_field(to_utf8(json))});
        return;
    }
    const auto it = waiting_.find(seq);
    // A result with an unknown or already answered number is ignored.
    if (it == waiting_.end()) return;
    // Taken out of the map before the call, because the handler may run another script and so
    // change waiting_.
    auto handler = std::move(it->second);
    waiting_.erase(it);
    if (handler) handler->Invoke(hr, json.c_str());
}

void BrowserPage::set_bounds(RECT bounds) {
    bounds_ = bounds;
    send("viewport",
         {std::to_string(bounds.right - bounds.left), std::to_string(bounds.bottom - bounds.top)});
    place();
}

void BrowserPage::set_visible(bool visible) {
    visible_ = visible;
    send("visible", {visible ? "1" : "0"});
    // SW_SHOWNA shows the window without activating it, so the focus stays where it was.
    if (widget_) ShowWindow(widget_, visible ? SW_SHOWNA : SW_HIDE);
}

// A null parent leaves the window where it is. The bounds are relative to the parent, so they are
// applied again after the change.
void BrowserPage::set_parent(HWND parent) {
    if (widget_ && parent) SetParent(widget_, parent);
    place();
}

void BrowserPage::place() {
    if (widget_)
        SetWindowPos(widget_, nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                     bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void BrowserPage::show_frame(const std::string& base64) {
    SIZE size{};
    HBITMAP next = decode_image(decode_base64(base64), &size);
    // An image that does not decode leaves the previous frame on screen.
    if (!next) return;
    if (frame_) DeleteObject(frame_);
    frame_ = next;
    frame_size_ = size;
    if (widget_) InvalidateRect(widget_, nullptr, FALSE);
}

void BrowserPage::paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (frame_) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, frame_);
        BitBlt(dc, 0, 0, frame_size_.cx, frame_size_.cy, source, 0, 0, SRCCOPY);
        // The frame must be deselected before the DC goes; a bitmap still selected into a DC
        // cannot be deleted by show_frame later.
        SelectObject(source, old);
        DeleteDC(source);
        // Whatever the frame does not cover yet (the page is being resized).
        RECT right{frame_size_.cx, 0, client.right, client.bottom};
        // The two strips do not overlap: with a 640x480 frame in an 800x600 window, the right one
        // spans x 640 to 800 over the full height and this one x 0 to 640, y 480 to 600.
        RECT below{0, frame_size_.cy, frame_size_.cx, client.bottom};
        FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    EndPaint(hwnd, &ps);
}

LRESULT BrowserPage::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The cast to short keeps the sign: during capture the pointer may be left of the window, and
    // 0xFFFB must read as -5, not 65531.
    const auto x = std::to_string(static_cast<short>(LOWORD(lp)));
    const auto y = std::to_string(static_cast<short>(HIWORD(lp)));
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, which avoids a flash before paint covers the whole
        // client area.
        return 1;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a double click arrives as this message instead of a
    // button down, so both count as a press.
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        SetCapture(hwnd);
        pressed_ = true;
        // Moves without a pressed button are not sent, so the page first has to learn where the
        // pointer is.
        send("mouse", {"move", x, y});
        send("mouse", {"down", x, y});
        return 0;
    case WM_LBUTTONUP:
        if (pressed_) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; otherwise that
            // case would send a second "up".
            pressed_ = false;
            ReleaseCapture();
            send("mouse", {"up", x, y});
        }
        return 0;
    case WM_MOUSEMOVE:
        if (pressed_) send("mouse", {"move", x, y});
        return 0;
    case WM_CAPTURECHANGED:
        // The host took the press away (a move or size loop of its window
        // starts with ReleaseCapture): the page sees the button go up, as a
        // real browser does when it loses the capture.
        if (pressed_) {
            pressed_ = false;
            POINT at{};
            // This message carries no coordinates, its lParam being a window handle, so the
            // position is asked for and converted.
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            send("mouse", {"up", std::to_string(at.x), std::to_string(at.y)});
        }
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog-style message loop from taking Tab, Enter and the arrow keys for its own
        // navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (const char* name = key_name(wp)) {
            send("key", {name});
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter, Backspace, Tab and Escape also produce control characters here; they were sent as
        // named keys already and must not arrive twice.
        if (wp >= 0x20 && wp != 0x7f) {
            const wchar_t text[2] = {static_cast<wchar_t>(wp), 0};
            send("text", {to_utf8(text)});
        }
        return 0;
    case WM_NCDESTROY:
        // The window can go before the page does, for example with its parent; the null handle
        // makes the other methods skip it.
        widget_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace standin
