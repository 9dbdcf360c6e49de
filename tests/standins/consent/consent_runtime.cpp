// Stand-in user consent verifier of the Windows Runtime, exported through
// DllGetActivationFactory for "Windows.Security.Credentials.UI.UserConsentVerifier".
// Wine has none; the authentication tests register this DLL while they run.
// Its operations complete on a thread of their own, as the system's do.
//
// The test scripts each operation in "<record>.script", read when the
// operation starts (ZELKOR_CONSENT_RECORD names the record), one
// TAB-separated line a rule, fields escaped as below:
//   availability <status> <value>   how CheckAvailabilityAsync completes
//                                   (default 1 0: completed, Available)
//   verify <message> <status> <value>
//                                   how RequestVerificationAsync(message)
//                                   completes (default 1 0: completed, Verified)
//   fail <kind>                     put_Completed of that kind (availability or
//                                   verification) fails with E_FAIL
//   hold <message>                  that verification completes only once the
//                                   event named by ZELKOR_CONSENT_RELEASE is set
//                                   (once per held operation)
//   twice                           every operation completes twice
// A value "x" makes GetResults fail. Every event is one TAB-separated line
// appended to the record, each field escaped as a typed reply is (\\ \n \t \r):
//   check                           CheckAvailabilityAsync
//   verify <message>                RequestVerificationAsync
//   verify <message> <window>       RequestVerificationForWindowAsync (the
//                                   window's handle, 0x hex); absent with
//                                   ZELKOR_CONSENT_NO_INTEROP=1, as on Windows 10
//   held <message>                  a held verification waits for its release
//   completed <kind> <message> <n>  the n-th call of the completion handler returned
#include <windows.h>
#include <activation.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/auth/consent_abi.h"
#include "common/com_ptr.h"
#include "common/detached_thread.h"
#include "common/win_handles.h"
#include "tests/standins/winrt_standin.h"
#include "wire/wire_text.h"

namespace {

using namespace zelkor;
using namespace winrt_standin;
namespace abi = zelkor::auth::abi;

// E_ILLEGAL_METHOD_CALL: results asked of an operation that did not complete.
constexpr HRESULT kNoResults = static_cast<HRESULT>(0x8000000E);

std::wstring record_path() {
    return env(L"ZELKOR_CONSENT_RECORD");
}

void record(std::initializer_list<std::string_view> fields) {
    record_to(record_path(), fields);
}

// How one operation completes.
struct Plan {
    abi::AsyncStatus status = abi::AsyncStatus::completed;
    std::optional<INT32> value = 0; // none: GetResults fails
    bool fail_put_completed = false;
    bool hold = false;
    bool twice = false;
};

// The script's rules for an operation of `kind` ("availability" or
// "verification"), for `message` when it is a verification.
Plan plan_for(std::string_view kind, std::string_view message) {
    Plan plan;
    const std::string text = read_text(record_path() + L".script");
    std::size_t start = 0;
    for (std::size_t end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> f;
        for (const std::string& field : wire::split_tabs(text.substr(start, end - start)))
            f.push_back(wire::wire_unescape(field));
        if (f.empty()) continue;
        const bool ours = kind == "availability"
                              ? f[0] == "availability"
                              : f[0] == "verify" && f.size() > 1 && f[1] == message;
        if (ours && f.size() >= 3) {
            const std::size_t at = kind == "availability" ? 1 : 2;
            if (f.size() > at + 1) {
                plan.status = static_cast<abi::AsyncStatus>(std::atoi(f[at].c_str()));
                plan.value =
                    f[at + 1] == "x" ? std::nullopt : std::optional(std::atoi(f[at + 1].c_str()));
            }
        } else if (f[0] == "fail" && f.size() > 1 && f[1] == kind) {
            plan.fail_put_completed = true;
        } else if (f[0] == "hold" && kind == "verification" && f.size() > 1 && f[1] == message) {
            plan.hold = true;
        } else if (f[0] == "twice") {
            plan.twice = true;
        }
    }
    return plan;
}

void wait_for_release() {
    const std::wstring name = env(L"ZELKOR_CONSENT_RELEASE");
    UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    if (event) WaitForSingleObject(event.get(), INFINITE);
}

template <typename Result>
class Operation final : public Inspectable<Operation<Result>, abi::IAsyncOperation<Result>> {
  public:
    Operation(std::string kind, std::string message, Plan plan)
        : kind_(std::move(kind)), message_(std::move(message)), plan_(plan) {}

    HRESULT STDMETHODCALLTYPE put_Completed(abi::IAsyncCompletedHandler<Result>* handler) override {
        if (!handler) return E_POINTER;
        if (plan_.fail_put_completed) return E_FAIL;
        auto self = com_ptr<Operation>::share(this);
        auto callback = com_ptr<abi::IAsyncCompletedHandler<Result>>::share(handler);
        const bool started =
            start_detached([self = std::move(self), callback = std::move(callback)] {
                self->complete(callback.get());
            });
        return started ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(abi::IAsyncCompletedHandler<Result>**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetResults(Result* results) override {
        if (!results) return E_POINTER;
        if (plan_.status != abi::AsyncStatus::completed || !plan_.value) return kNoResults;
        *results = static_cast<Result>(*plan_.value);
        return S_OK;
    }

  private:
    void complete(abi::IAsyncCompletedHandler<Result>* handler) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (plan_.hold) {
            record({"held", message_});
            wait_for_release();
        }
        for (int n = 1; n <= (plan_.twice ? 2 : 1); ++n) {
            handler->Invoke(this, plan_.status);
            record({"completed", kind_, message_, std::to_string(n)});
        }
    }

    const std::string kind_;
    const std::string message_;
    const Plan plan_;
};

class VerifierStatics final
    : public Inspectable<VerifierStatics, IActivationFactory, abi::IUserConsentVerifierStatics,
                         abi::IUserConsentVerifierInterop> {
  public:
    // Windows 10 has no desktop form of the prompt.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out && IsEqualIID(iid, __uuidof(abi::IUserConsentVerifierInterop)) &&
            env(L"ZELKOR_CONSENT_NO_INTEROP") == L"1") {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return Inspectable::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE
    CheckAvailabilityAsync(abi::IAvailabilityOperation** result) override {
        if (!result) return E_POINTER;
        record({"check"});
        *result =
            new Operation<abi::Availability>("availability", "", plan_for("availability", ""));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    RequestVerificationAsync(HSTRING message, abi::IVerificationOperation** result) override {
        if (!result) return E_POINTER;
        const std::string text = text_of(message);
        record({"verify", text});
        *result = new Operation<abi::VerificationResult>("verification", text,
                                                         plan_for("verification", text));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestVerificationForWindowAsync(HWND window, HSTRING message,
                                                                REFIID operation_iid,
                                                                void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (!IsEqualIID(operation_iid, __uuidof(abi::IVerificationOperation))) return E_NOINTERFACE;
        if (!IsWindow(window)) return E_INVALIDARG;
        const std::string text = text_of(message);
        char handle[32];
        std::snprintf(handle, sizeof handle, "0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
        record({"verify", text, handle});
        *result = static_cast<abi::IVerificationOperation*>(new Operation<abi::VerificationResult>(
            "verification", text, plan_for("verification", text)));
        return S_OK;
    }
};

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING class_id, IActivationFactory** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text_of(class_id) != "Windows.Security.Credentials.UI.UserConsentVerifier")
        return CLASS_E_CLASSNOTAVAILABLE;
    *out = static_cast<IActivationFactory*>(new VerifierStatics());
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
