// SECRET on the Credential Manager: one generic credential per secret, the
// blob holding the value's bytes exactly as received. UI thread.
#include <windows.h>
#include <wincred.h>

#include "common/diagnostics.h"
#include "common/shell_owners.h"
#include "common/utf8.h"
#include "services/os/os_services.h"

namespace zelkor::services {
namespace {

std::string read_secret(const std::wstring& target) {
    PCREDENTIALW found = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND) return secret_value_reply(std::nullopt);
        log_win32_failure(error, "CredReadW");
        return std::string(kCredentialReadFailedReply);
    }
    const UniqueCredential credential(found);
    const std::string_view value(reinterpret_cast<const char*>(credential.get()->CredentialBlob),
                                 credential.get()->CredentialBlobSize);
    return secret_value_reply(value);
}

std::string write_secret(const std::wstring& target, const SecretRequest& request) {
    if (auto refusal = secret_too_large_reply(request.value.size())) return *refusal;
    std::wstring user = to_utf16(request.account);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<wchar_t*>(target.c_str());
    credential.CredentialBlobSize = static_cast<DWORD>(request.value.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(request.value.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = user.data();
    if (CredWriteW(&credential, 0)) return std::string(kOkReply);
    const DWORD error = GetLastError();
    log_win32_failure(error, "CredWriteW");
    return credential_write_failed_reply(error);
}

std::string delete_secret(const std::wstring& target) {
    if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return std::string(kOkReply);
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return std::string(kOkReply);
    log_win32_failure(error, "CredDeleteW");
    return std::string(kCredentialDeleteFailedReply);
}

} // namespace

std::string answer_secret(const SecretRequest& request) {
    const std::wstring target = to_utf16(secret_target(request));
    if (request.op == "get") return read_secret(target);
    if (request.op == "set") return write_secret(target, request);
    if (request.op == "del") return delete_secret(target);
    return std::string(kUnknownOpReply);
}

} // namespace zelkor::services
