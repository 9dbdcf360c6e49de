#include "services/notifications/toast_path.h"

#include "common/diagnostics.h"
#include "common/guarded.h"
#include "common/utf8.h"
#include "common/winrt_runtime.h"
#include "wire/pipe_transport.h"

namespace zelkor::notifications {
namespace {

// The typed reply of a button's box, "" when there is none or it cannot be read.
std::string reply_of(const WinRtFunctions& api, IInspectable* args) {
    com_ptr<abi::IToastActivatedEventArgs2> args2;
    com_ptr<abi::IPropertySet> input;
    com_ptr<abi::IStringObjectMap> map;
    com_ptr<IInspectable> value;
    com_ptr<abi::IPropertyValue> property;
    const HString key(api, L"reply");
    HSTRING text = nullptr;
    if (FAILED(args->QueryInterface(__uuidof(abi::IToastActivatedEventArgs2),
                                    reinterpret_cast<void**>(args2.put()))) ||
        FAILED(args2->get_UserInput(input.put())) || !input ||
        FAILED(input.query(__uuidof(abi::IStringObjectMap), map)) || !key ||
        FAILED(map->Lookup(key.get(), value.put())) || !value ||
        FAILED(value.query(__uuidof(abi::IPropertyValue), property)) ||
        FAILED(property->GetString(&text)))
        return {};
    return take_hstring(api, text);
}

std::string arguments_of(const WinRtFunctions& api, IInspectable* args) {
    com_ptr<abi::IToastActivatedEventArgs> activated;
    HSTRING text = nullptr;
    if (!args ||
        FAILED(args->QueryInterface(__uuidof(abi::IToastActivatedEventArgs),
                                    reinterpret_cast<void**>(activated.put()))) ||
        FAILED(activated->get_Arguments(&text)))
        return {};
    return take_hstring(api, text);
}

// Activated: a click on the toast's body or one of its buttons.
class ToastActivatedHandler final
    : public com_object<ToastActivatedHandler, abi::IToastActivatedCallback> {
  public:
    ToastActivatedHandler(const WinRtFunctions& api, std::string id)
        : api_(api), id_(std::move(id)) {}

    HRESULT STDMETHODCALLTYPE Invoke(abi::IToastNotification*, IInspectable* args) override {
        guarded("reporting a toast activation", [&] {
            const std::string arguments = arguments_of(api_, args);
            const std::string reply =
                arguments.starts_with(kActionPrefix) ? reply_of(api_, args) : std::string();
            wire::send_line(activation_line(id_, arguments, reply));
        });
        return S_OK;
    }

  private:
    const WinRtFunctions& api_;
    const std::string id_;
};

} // namespace

bool ToastPath::show(const NotifyRequest& request) {
    const WinRtFunctions* runtime = winrt_on_ui_thread();
    if (!runtime) return false;
    const WinRtFunctions& api = *runtime;
    if (!app_id_) app_id_ = identity_();

    const auto xml_factory = activation_factory<IActivationFactory>(api, abi::kXmlDocumentClass);
    com_ptr<IInspectable> document;
    if (!xml_factory || !check_hr(xml_factory->ActivateInstance(document.put()), "XmlDocument"))
        return false;
    const auto io = document.query<abi::IXmlDocumentIO>(__uuidof(abi::IXmlDocumentIO));
    if (debug_enabled() && !request.actions.empty()) {
        if (const std::size_t dropped = toast_actions(request.actions).dropped)
            debug_log("toast " + request.id + ": kept the first " +
                      std::to_string(kMaxToastActions) + " buttons, left out " +
                      std::to_string(dropped));
    }
    const HString xml(api, to_utf16(toast_xml(request)));
    if (!io || !xml || !check_hr(io->LoadXml(xml.get()), "LoadXml")) return false;
    const auto content = document.query<abi::IXmlDocument>(__uuidof(abi::IXmlDocument));

    const auto toast_factory =
        activation_factory<abi::IToastNotificationFactory>(api, abi::kToastNotificationClass);
    com_ptr<abi::IToastNotification> toast;
    if (!content || !toast_factory ||
        !check_hr(toast_factory->CreateToastNotification(content.get(), toast.put()),
                  "CreateToastNotification") ||
        !toast)
        return false;
    const auto handler = make_com<ToastActivatedHandler>(api, request.id);
    auto activated =
        subscribe(toast.get(), &abi::IToastNotification::add_Activated,
                  &abi::IToastNotification::remove_Activated, handler.get(), "add_Activated");
    if (!activated) return false;

    const auto manager =
        activation_factory<abi::IToastNotificationManagerStatics>(api, abi::kToastManagerClass);
    const HString app_id(api, *app_id_);
    com_ptr<abi::IToastNotifier> notifier;
    if (!manager || !app_id ||
        !check_hr(manager->CreateToastNotifierWithId(app_id.get(), notifier.put()),
                  "CreateToastNotifierWithId") ||
        !notifier || !check_hr(notifier->Show(toast.get()), "Show"))
        return false;

    live_.push_back({std::move(toast), std::move(activated)});
    while (live_.size() > kLiveToasts)
        live_.pop_front();
    return true;
}

} // namespace zelkor::notifications
