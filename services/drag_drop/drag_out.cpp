#include "services/drag_drop/drag_out.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/com_init.h"
#include "common/data_transfer_owners.h"
#include "common/detached_thread.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "services/drag_drop/hdrop_data_object.h"

namespace zelkor::drag_drop {
namespace {

constexpr DWORD kPumpIntervalMs = 100;

bool key_down(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

// The drag starts where the user pressed the button: joining the input state
// of the window's thread there lets the drag loop see that press and take
// over the mouse.
UniqueInputLink join_input_under_cursor() {
    UniqueInputLink link;
    POINT at{};
    const HWND window = GetCursorPos(&at) ? WindowFromPoint(at) : nullptr;
    const DWORD self = GetCurrentThreadId();
    const DWORD owner = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    if (owner != 0 && owner != self && AttachThreadInput(self, owner, TRUE))
        link.reset(InputLink{self, owner});
    debug_log(std::string("input attach: ") + (link ? "ok" : "no"));
    return link;
}

// Posts a mouse move to the drag thread every 100 ms until it goes, so the
// drag loop polls even while no input arrives.
class MousePump {
  public:
    explicit MousePump(DWORD target) : thread_([this, target] { run(target); }) {}
    MousePump(const MousePump&) = delete;
    MousePump& operator=(const MousePump&) = delete;
    ~MousePump() {
        stop_.store(true);
        thread_.join();
    }

  private:
    void run(DWORD target) noexcept {
        guarded("the drag mouse pump", [&] {
            while (!stop_.load()) {
                PostThreadMessageW(target, WM_MOUSEMOVE, 0, 0);
                Sleep(kPumpIntervalMs);
            }
        });
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void drag(const std::vector<std::string>& paths) {
    HRESULT hr = S_OK;
    const UniqueOleInit ole = initialize_ole(hr);
    if (!ole) return;
    debug_log(std::string("thread start, button=") + (key_down(VK_LBUTTON) ? "down" : "UP"));
    const UniqueInputLink link = join_input_under_cursor();
    ReleaseCapture();
    if (!key_down(VK_LBUTTON)) {
        debug_log("ABORT: button already up before DoDragDrop");
        return;
    }
    const MousePump pump(GetCurrentThreadId());
    UniqueGlobal block = hdrop_global(paths);
    if (!block) {
        log_win32_failure(GetLastError(), "GlobalAlloc for the dragged files");
        return;
    }
    const auto data = make_com<HDropDataObject>(std::move(block));
    const auto source = make_com<DropSource>();
    debug_log("DoDragDrop: entering (" + std::to_string(paths.size()) + " file(s))");
    DWORD effect = DROPEFFECT_NONE;
    hr = DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
    debug_log(drag_result_trace(hr, effect));
}

void drag_thread(std::vector<std::string> paths) noexcept {
    guarded("a drag out", [&] { drag(paths); });
}

std::string class_under_cursor() {
    POINT at{};
    const HWND window = GetCursorPos(&at) ? WindowFromPoint(at) : nullptr;
    char name[64]{};
    if (window) GetClassNameA(window, name, sizeof name);
    return name;
}

} // namespace

void do_dragout(wire::CommandArgs& args) {
    // A list without a name would read as one empty name: nothing to drag.
    if (args.fields.empty()) return;
    if (!start_detached([paths = args.fields] { drag_thread(paths); }))
        log_win32_failure(GetLastError(), "CreateThread (drag out)");
}

HRESULT STDMETHODCALLTYPE DropSource::QueryContinueDrag(BOOL escape_pressed, DWORD) {
    try {
        const DragPolls::Poll poll =
            polls_.poll(escape_pressed || key_down(VK_ESCAPE), key_down(VK_LBUTTON));
        for (const std::string& trace : poll.traces)
            debug_log(trace);
        switch (poll.step) {
        case DragStep::cancel:
            return DRAGDROP_S_CANCEL;
        case DragStep::drop:
            return DRAGDROP_S_DROP;
        case DragStep::go_on:
            break;
        }
    } catch (...) {
        log_exception("a drag out's poll");
        return DRAGDROP_S_CANCEL;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropSource::GiveFeedback(DWORD effect) {
    guarded("a drag out's feedback", [&] {
        if (polls_.new_effect(effect)) debug_log(feedback_trace(effect, class_under_cursor()));
    });
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

} // namespace zelkor::drag_drop
