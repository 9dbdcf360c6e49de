// SHELL: open with the user's handler, reveal in the file browser, and move to
// the recycle bin without asking (but never delete for good without asking). UI thread (its COM
// apartment serves the file browser call).
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "common/diagnostics.h"
#include "common/shell_open.h"
#include "common/shell_owners.h"
#include "common/utf8.h"
#include "services/os/os_services.h"

namespace zelkor::services {
namespace {

std::string open(const std::string& target) {
    const std::intptr_t code = shell_execute_open(target);
    if (code > 32) return std::string(kOkReply);
    return cannot_open_reply(code);
}

std::string reveal(const std::string& target) {
    const UniqueItemList items(ILCreateFromPathW(to_utf16(target).c_str()));
    if (!items) return std::string(kNoSuchFileReply);
    // The folder opens whether or not the item could be selected in it.
    SHOpenFolderAndSelectItems(items.get(), 0, nullptr, 0);
    return std::string(kOkReply);
}

std::string trash(const std::string& target, HWND owner) {
    std::wstring from = to_utf16(target);
    if (GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::string(kNoSuchFileReply);
    // The list of paths ends with an empty one.
    from.append(2, L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = owner;
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No question for a move to the bin, but the nuke warning still asks
    // before anything the bin cannot take is deleted for good.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT;
    const int result = SHFileOperationW(&operation);
    if (result != 0) log_win32_failure(static_cast<std::uint32_t>(result), "SHFileOperationW");
    return std::string(trash_reply(result, operation.fAnyOperationsAborted != FALSE));
}

} // namespace

std::string answer_shell(const ShellRequest& request, HWND owner) {
    if (request.op == "open") return open(request.target);
    if (request.op == "reveal") return reveal(request.target);
    if (request.op == "trash") return trash(request.target, owner);
    return std::string(kUnknownOpReply);
}

} // namespace zelkor::services
