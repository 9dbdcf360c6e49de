/*
 * Ties pipe connections to the current Windows account by comparing token SIDs. A client handle is
 * opened first, then the process serving it is looked up and its user SID compared with ours. The
 * lock-down follows the same path and changes the access list only after that check passes,
 * reporting a failure at any step on standard error.
 */
#include "wire/pipe_security.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

#include "common/diagnostics.h"
#include "common/utf8.h"
#include "common/win_handles.h"

namespace zelkor::wire {

HANDLE open_pipe_client(const std::wstring& name, DWORD access, DWORD flags) {
    // SECURITY_SQOS_PRESENT makes Windows honour the identification flag; without it the level is
    // ignored and the server could impersonate the client.
    return CreateFileW(name.c_str(), access, 0, nullptr, OPEN_EXISTING,
                       flags | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}

SidBytes process_user_sid(HANDLE process) {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
    UniqueHandle token(raw);
    DWORD size = 0;
    // This first call is expected to fail: it has no buffer and only reports the size needed.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) return {};
    const auto* first = static_cast<const unsigned char*>(sid);
    // The SID lies inside the local buffer, so its bytes are copied out before the buffer is
    // freed.
    return SidBytes(first, first + GetLengthSid(sid));
}

bool same_user(const SidBytes& a, const SidBytes& b) {
    // An empty SID means the lookup failed. Two failed lookups must not count as the same user.
    if (a.empty() || b.empty() || a.size() != b.size()) return false;
    return EqualSid(const_cast<unsigned char*>(a.data()), const_cast<unsigned char*>(b.data())) !=
           FALSE;
}

bool server_identity_check(HANDLE pipe) {
    ULONG server_pid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &server_pid) || server_pid == 0) return false;
    UniqueHandle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server_pid));
    if (!server) return false;
    return same_user(process_user_sid(server.get()), process_user_sid(GetCurrentProcess()));
}

void pipe_lock_down(std::string_view pipe_name) {
    SidBytes own = process_user_sid(GetCurrentProcess());
    LPWSTR raw_sid_text = nullptr;
    if (own.empty() || !ConvertSidToStringSidW(own.data(), &raw_sid_text)) {
        write_stderr("launcher: PIPELOCK: no user SID\n");
        return;
    }
    const UniqueLocal sid_text(raw_sid_text);
    // D:P blocks inherited entries. Windows reads entries in order, so the denial for network
    // logons comes first and wins even when the same user connects remotely; then this user and
    // SYSTEM get full access.
    std::wstring sddl = L"D:P(D;;GA;;;NU)(A;;GA;;;";
    sddl += raw_sid_text;
    sddl += L")(A;;GA;;;SY)";

    PSECURITY_DESCRIPTOR raw_sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &raw_sd, nullptr)) {
        write_stderr("launcher: PIPELOCK: bad SDDL\n");
        return;
    }
    UniqueLocal descriptor(raw_sd);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // dacl points into descriptor, which must stay alive until SetSecurityInfo has run.
    GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted);

    DWORD error = 0;
    // Asks only for the rights to read and replace the access list, so this handle cannot carry
    // pipe data.
    UniqueFile pipe(open_pipe_client(to_utf16(pipe_name), WRITE_DAC | READ_CONTROL, 0));
    if (!pipe) {
        error = GetLastError();
    } else if (!server_identity_check(pipe.get())) {
        error = ERROR_ACCESS_DENIED;
    } else {
        error = SetSecurityInfo(pipe.get(), SE_KERNEL_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr);
    }
    if (error != 0) {
        std::string message = "launcher: PIPELOCK ";
        message.append(pipe_name);
        char code[32];
        std::snprintf(code, sizeof code, " failed (%lu)\n", static_cast<unsigned long>(error));
        message += code;
        write_stderr(message);
    }
}

} // namespace zelkor::wire
