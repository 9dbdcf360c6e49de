// Toast notifications through the Windows Runtime: the XML loaded into a
// document, a toast made from it with an activation handler, shown by a
// notifier of our app id. The last toasts stay referenced so that their
// handlers live. UI thread; activations arrive on a runtime thread and only
// send one wire line.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "common/com_ptr.h"
#include "common/event_subscription.h"
#include "services/notifications/notify_text.h"
#include "services/notifications/toast_abi.h"

namespace zelkor::notifications {

inline constexpr std::size_t kLiveToasts = 32;

class ToastPath {
  public:
    // `identity` gives the app id the notifier shows toasts for; it is asked
    // once, before the first toast, and may set up the process's identity.
    explicit ToastPath(std::function<std::wstring()> identity) : identity_(std::move(identity)) {}

    // False when the runtime is missing or any step failed: nothing was shown.
    bool show(const NotifyRequest& request);
    // Lets every toast go, with its handler.
    void release_all() { live_.clear(); }

  private:
    struct LiveToast {
        com_ptr<abi::IToastNotification> toast;
        EventSubscription<abi::IToastNotification, EventRegistrationToken> activated;
    };

    std::function<std::wstring()> identity_;
    std::optional<std::wstring> app_id_;
    std::deque<LiveToast> live_;
};

} // namespace zelkor::notifications
