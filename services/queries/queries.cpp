#include "services/queries/queries.h"

#include <windows.h>

#include <optional>
#include <string>

#include "common/guarded.h"
#include "common/utf8.h"
#include "common/win_handles.h"
#include "services/queries/query_text.h"
#include "wire/command_table.h"
#include "wire/pipe_transport.h"
#include "wire/query_keys.h"

namespace zelkor::queries {
namespace {

using wire::QueryKind;

std::string idle_answer() {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return "null";
    return idle_json(GetTickCount(), info.dwTime);
}

std::string battery_answer() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) return "null";
    return battery_json({status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent,
                         status.BatteryLifeTime});
}

std::string frontmost_answer() {
    const HWND front = GetForegroundWindow();
    if (!front) return "null";
    DWORD pid = 0;
    GetWindowThreadProcessId(front, &pid);
    std::optional<std::string> name;
    if (UniqueHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)}) {
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process.get(), 0, path, &size))
            name = frontmost_name(to_utf8(std::wstring_view(path, size)));
    }
    return frontmost_json(name, pid);
}

// The answer of the key the text matches; "null" for an unknown key and for a
// key whose owner is not installed.
std::string answer(std::string_view key) {
    const wire::Query query = wire::query_of(key);
    const wire::QueryAnswer& answer = wire::query_answer_of(query.kind);
    return answer ? answer(query.argument) : "null";
}

class QueriesArea final : public host::Area {
  public:
    QueriesArea() {
        wire::set_ui_handler(wire::CommandId::get, [](wire::CommandArgs& args) { get(args); });
        wire::set_query_answer(QueryKind::idle, [](std::string_view) { return idle_answer(); });
        wire::set_query_answer(QueryKind::battery,
                               [](std::string_view) { return battery_answer(); });
        wire::set_query_answer(QueryKind::frontmost,
                               [](std::string_view) { return frontmost_answer(); });
    }

  private:
    static void get(wire::CommandArgs& args) {
        std::string reply = "null";
        guarded("answering GET", [&] { reply = answer(args.text); });
        wire::send_got(args.reply_id, reply);
    }
};

} // namespace

std::unique_ptr<host::Area> install(host::Context&) {
    return std::make_unique<QueriesArea>();
}

} // namespace zelkor::queries
