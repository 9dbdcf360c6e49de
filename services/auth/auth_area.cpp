#include "services/auth/auth_area.h"

#include <atomic>
#include <memory>
#include <string>

#include "services/auth/auth_reply.h"
#include "services/auth/consent_abi.h"
#include "common/com_ptr.h"
#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "common/winrt_runtime.h"
#include "wire/command_table.h"
#include "wire/dispatcher.h"
#include "wire/pipe_transport.h"

namespace zelkor::auth {
namespace {

using Reply = std::shared_ptr<AuthReply>;
using Statics = com_ptr<abi::IUserConsentVerifierStatics>;

Reply make_reply(std::string reply_id) {
    return AuthReply::make(std::move(reply_id), [](std::string_view id, std::string_view json) {
        guarded("answering AUTH", [&] { wire::send_got(id, json); });
    });
}

// Whether an operation completed with `wanted`: only a completed operation
// whose result can be read counts.
template <typename Result>
bool completed_with(abi::IAsyncOperation<Result>* operation, abi::AsyncStatus status,
                    Result wanted) {
    Result result{};
    return status == abi::AsyncStatus::completed && operation &&
           check_hr(operation->GetResults(&result), "GetResults") && result == wanted;
}

// Verification completed: the one outcome that answers ok true.
class AuthResultHandler final : public com_object<AuthResultHandler, abi::IVerificationHandler> {
  public:
    explicit AuthResultHandler(Reply reply) : reply_(std::move(reply)) {}

    HRESULT STDMETHODCALLTYPE Invoke(abi::IVerificationOperation* operation,
                                     abi::AsyncStatus status) override {
        try {
            reply_->answer(completed_with(operation, status, abi::VerificationResult::verified));
        } catch (...) {
            log_exception("completing a user verification");
            reply_->answer(false);
        }
        return S_OK;
    }

  private:
    const Reply reply_;
};

// The prompt owned by `owner` where the desktop form exists (Windows 11);
// otherwise, or when it refuses, the form without a window, whose prompt may
// open behind ours.
com_ptr<abi::IVerificationOperation> start_verification(const Statics& statics, HWND owner,
                                                        HSTRING message) {
    com_ptr<abi::IVerificationOperation> operation;
    if (const auto interop = owner ? statics.query<abi::IUserConsentVerifierInterop>(
                                         __uuidof(abi::IUserConsentVerifierInterop))
                                   : com_ptr<abi::IUserConsentVerifierInterop>()) {
        if (check_hr(interop->RequestVerificationForWindowAsync(
                         owner, message, __uuidof(abi::IVerificationOperation),
                         reinterpret_cast<void**>(operation.put())),
                     "RequestVerificationForWindowAsync") &&
            operation)
            return operation;
        operation.reset();
    }
    check_hr(statics->RequestVerificationAsync(message, operation.put()),
             "RequestVerificationAsync");
    return operation;
}

// UI thread: shows the system prompt.
void request_verification(const Reply& reply, const Statics& statics, HWND owner,
                          const std::string& reason) {
    const WinRtFunctions* api = winrt_on_ui_thread();
    if (!api) {
        reply->answer(false);
        return;
    }
    const HString message(*api, to_utf16(verification_message(reason)));
    com_ptr<abi::IVerificationOperation> operation;
    if (!message || !(operation = start_verification(statics, owner, message.get()))) {
        reply->answer(false);
        return;
    }
    const auto handler = make_com<AuthResultHandler>(reply);
    if (!check_hr(operation->put_Completed(handler.get()), "put_Completed")) reply->answer(false);
}

// Availability completed: an available verifier gets the prompt, posted back
// to the UI thread; anything else is refused here.
class AuthAvailHandler final : public com_object<AuthAvailHandler, abi::IAvailabilityHandler> {
  public:
    AuthAvailHandler(Reply reply, Statics statics, HWND owner, std::string reason)
        : reply_(std::move(reply)), statics_(std::move(statics)), owner_(owner),
          reason_(std::move(reason)) {}

    HRESULT STDMETHODCALLTYPE Invoke(abi::IAvailabilityOperation* operation,
                                     abi::AsyncStatus status) override {
        try {
            // An operation completes once; a second call must not prompt the
            // user a second time.
            if (invoked_.exchange(true)) return S_OK;
            if (!completed_with(operation, status, abi::Availability::available)) {
                reply_->answer(false);
                return S_OK;
            }
            // A post that is dropped (shutdown began) frees the task, and the
            // reply's last holder then refuses it.
            wire::post_to_ui(std::make_unique<UiTask>(
                [reply = reply_, statics = statics_, owner = owner_, reason = reason_] {
                    request_verification(reply, statics, owner, reason);
                }));
        } catch (...) {
            log_exception("completing a consent availability check");
            reply_->answer(false);
        }
        return S_OK;
    }

  private:
    const Reply reply_;
    const Statics statics_;
    const HWND owner_;
    const std::string reason_;
    std::atomic<bool> invoked_{false};
};

// `owner` is the window the prompt belongs to: the main window, or the host
// window without one.
void auth_handler(wire::CommandArgs& args, HWND owner) {
    const Reply reply = make_reply(args.reply_id);
    const WinRtFunctions* api = winrt_on_ui_thread();
    if (!api) {
        reply->answer(false);
        return;
    }
    const auto statics =
        activation_factory<abi::IUserConsentVerifierStatics>(*api, abi::kUserConsentVerifierClass);
    com_ptr<abi::IAvailabilityOperation> operation;
    if (!statics ||
        !check_hr(statics->CheckAvailabilityAsync(operation.put()), "CheckAvailabilityAsync") ||
        !operation) {
        reply->answer(false);
        return;
    }
    const auto handler = make_com<AuthAvailHandler>(reply, statics, owner, std::move(args.text));
    if (!check_hr(operation->put_Completed(handler.get()), "put_Completed")) reply->answer(false);
}

// No state of its own: each request's reply and handlers carry what it needs.
class AuthArea final : public host::Area {
  public:
    explicit AuthArea(host::Context& context) {
        wire::set_ui_handler(wire::CommandId::auth, [&context](wire::CommandArgs& args) {
            auth_handler(args, context.facts.owner_window);
        });
    }
};

} // namespace

std::unique_ptr<host::Area> install(host::Context& context) {
    return std::make_unique<AuthArea>(context);
}

} // namespace zelkor::auth
