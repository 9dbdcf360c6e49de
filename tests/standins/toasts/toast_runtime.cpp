// Stand-in Windows Runtime classes for toasts: XmlDocument (keeps the loaded
// XML), ToastNotification and ToastNotificationManager, exported through
// DllGetActivationFactory. Wine has none of them; the notification tests
// register this DLL for the three class names while they run.
//
// Every event is one TAB-separated line appended to the file named by
// ZELKOR_TOAST_RECORD, each field escaped as a typed reply is (\\ \n \t \r):
//   factory <class>                a factory was handed out
//   toast t<N> <xml>               the N-th toast was made from a document
//   notifier <app id>              CreateToastNotifierWithId
//   show t<N> <hresult>            Show; it fails with E_FAIL while
//                                  ZELKOR_TOAST_FAIL_SHOW is 1
//   released t<N>                  the toast's last reference went
//   activated t<N> <handlers>      an activation ran that many handlers
// Activation on demand: the test writes "<record>.request" holding one line
// "t<N> <arguments> [<reply>]" (fields escaped alike, no reply means the
// arguments carry no user input) and sets the event named by
// ZELKOR_TOAST_TRIGGER; a thread of this DLL then raises Activated on the
// toast's handlers, as the system does from a thread of its own.
#include <windows.h>
#include <winstring.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "common/win_handles.h"
#include "services/notifications/toast_abi.h"
#include "tests/standins/winrt_standin.h"
#include "wire/wire_text.h"

namespace {

using namespace zelkor;
using namespace winrt_standin;
namespace abi = zelkor::notifications::abi;

void record(std::initializer_list<std::string_view> fields) {
    record_to(env(L"ZELKOR_TOAST_RECORD"), fields);
}

std::string hresult_text(HRESULT hr) {
    char text[16];
    wsprintfA(text, "0x%08lx", static_cast<unsigned long>(hr));
    return text;
}

class XmlDocument final : public Inspectable<XmlDocument, abi::IXmlDocument, abi::IXmlDocumentIO> {
  public:
    HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) override {
        xml_ = text_of(xml);
        return S_OK;
    }
    const std::string& xml() const { return xml_; }

  private:
    std::string xml_;
};

// What activation needs of each live toast, kept apart from the toast objects
// so that the trigger thread never touches a toast that is going away.
using Handlers = std::map<INT64, com_ptr<abi::IToastActivatedCallback>>;
std::mutex g_lock;
std::map<int, Handlers> g_live;
int g_toasts_made = 0;

class Toast final : public Inspectable<Toast, abi::IToastNotification> {
  public:
    explicit Toast(int number) : number_(number) {
        std::lock_guard lock(g_lock);
        g_live[number_];
    }
    ~Toast() override {
        {
            std::lock_guard lock(g_lock);
            g_live.erase(number_);
        }
        record({"released", name()});
    }
    std::string name() const { return "t" + std::to_string(number_); }

    HRESULT STDMETHODCALLTYPE get_Content(abi::IXmlDocument**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown*, EventRegistrationToken*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_Activated(abi::IToastActivatedCallback* handler,
                                            EventRegistrationToken* token) override {
        if (!handler || !token) return E_POINTER;
        std::lock_guard lock(g_lock);
        token->value = ++next_token_;
        g_live[number_][token->value] = com_ptr<abi::IToastActivatedCallback>::share(handler);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) override {
        std::lock_guard lock(g_lock);
        g_live[number_].erase(token.value);
        return S_OK;
    }

  private:
    const int number_;
    INT64 next_token_ = 0;
};

class PropertyValue final : public Inspectable<PropertyValue, abi::IPropertyValue> {
  public:
    explicit PropertyValue(std::string text) : text_(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Type(INT32* value) override {
        *value = 12; // PropertyType_String
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsNumericScalar(BOOLEAN* value) override {
        *value = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUInt8(BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInt16(INT16*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUInt16(UINT16*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInt32(INT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUInt32(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInt64(INT64*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUInt64(UINT64*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSingle(FLOAT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDouble(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChar16(WCHAR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBoolean(BOOLEAN*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetString(HSTRING* value) override {
        return make_string(text_, value);
    }

  private:
    std::string text_;
};

// What a map answers for a key it does not hold (E_BOUNDS).
constexpr HRESULT kNoSuchKey = static_cast<HRESULT>(0x8000000B);

class UserInput final : public Inspectable<UserInput, abi::IPropertySet, abi::IStringObjectMap> {
  public:
    explicit UserInput(std::optional<std::string> reply) : reply_(std::move(reply)) {}
    HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, IInspectable** value) override {
        *value = nullptr;
        if (!reply_ || text_of(key) != "reply") return kNoSuchKey;
        *value = new PropertyValue(*reply_);
        return S_OK;
    }

  private:
    std::optional<std::string> reply_;
};

class ActivatedArgs final : public Inspectable<ActivatedArgs, abi::IToastActivatedEventArgs,
                                               abi::IToastActivatedEventArgs2> {
  public:
    ActivatedArgs(std::string arguments, std::optional<std::string> reply)
        : arguments_(std::move(arguments)), reply_(std::move(reply)) {}
    HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* value) override {
        return make_string(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE get_UserInput(abi::IPropertySet** value) override {
        *value = new UserInput(reply_);
        return S_OK;
    }

  private:
    std::string arguments_;
    std::optional<std::string> reply_;
};

class Notifier final : public Inspectable<Notifier, abi::IToastNotifier> {
  public:
    HRESULT STDMETHODCALLTYPE Show(abi::IToastNotification* notification) override {
        const HRESULT hr = env(L"ZELKOR_TOAST_FAIL_SHOW") == L"1" ? E_FAIL : S_OK;
        record({"show", static_cast<Toast*>(notification)->name(), hresult_text(hr)});
        return hr;
    }
};

class XmlFactory final : public Inspectable<XmlFactory, IActivationFactory> {
  public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** instance) override {
        *instance = static_cast<abi::IXmlDocument*>(new XmlDocument());
        return S_OK;
    }
};

class ToastFactory final
    : public Inspectable<ToastFactory, IActivationFactory, abi::IToastNotificationFactory> {
  public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToastNotification(abi::IXmlDocument* content,
                                                      abi::IToastNotification** value) override {
        if (!content || !value) return E_POINTER;
        int number = 0;
        {
            std::lock_guard lock(g_lock);
            number = ++g_toasts_made;
        }
        auto* toast = new Toast(number);
        record({"toast", toast->name(), static_cast<XmlDocument*>(content)->xml()});
        *value = toast;
        return S_OK;
    }
};

class ManagerFactory final : public Inspectable<ManagerFactory, IActivationFactory,
                                                abi::IToastNotificationManagerStatics> {
  public:
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToastNotifier(abi::IToastNotifier**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING app_id,
                                                        abi::IToastNotifier** value) override {
        record({"notifier", text_of(app_id)});
        *value = new Notifier();
        return S_OK;
    }
};

void activate(const std::string& request) {
    std::vector<std::string> fields;
    for (const std::string& field : wire::split_tabs(request))
        fields.push_back(wire::wire_unescape(field));
    if (fields.size() < 2 || fields[0].size() < 2) return;
    const int number = std::atoi(fields[0].c_str() + 1);
    Handlers handlers;
    {
        std::lock_guard lock(g_lock);
        if (const auto live = g_live.find(number); live != g_live.end()) handlers = live->second;
    }
    const std::optional<std::string> reply =
        fields.size() > 2 ? std::optional(fields[2]) : std::nullopt;
    const auto args = make_com<ActivatedArgs>(fields[1], reply);
    for (const auto& [token, handler] : handlers)
        handler->Invoke(nullptr, static_cast<abi::IToastActivatedEventArgs*>(args.get()));
    record({"activated", fields[0], std::to_string(handlers.size())});
}

std::string read_and_remove(const std::wstring& path) {
    std::string text = read_text(path);
    DeleteFileW(path.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

DWORD WINAPI trigger_thread(void* event) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::wstring request = env(L"ZELKOR_TOAST_RECORD") + L".request";
    while (WaitForSingleObject(static_cast<HANDLE>(event), INFINITE) == WAIT_OBJECT_0)
        activate(read_and_remove(request));
    return 0;
}

void start_trigger_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        const std::wstring name = env(L"ZELKOR_TOAST_TRIGGER");
        if (name.empty()) return;
        // Made here, before any toast exists, so that a test can set it as soon
        // as it sees one; the thread keeps it, and the DLL, for the process.
        const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
        if (!event) return;
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&start_trigger_once), &self);
        UniqueHandle thread(CreateThread(nullptr, 0, trigger_thread, event, 0, nullptr));
    });
}

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DllGetActivationFactory(HSTRING class_id, IActivationFactory** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::string name = text_of(class_id);
    record({"factory", name});
    start_trigger_once();
    if (name == "Windows.Data.Xml.Dom.XmlDocument")
        *out = new XmlFactory();
    else if (name == "Windows.UI.Notifications.ToastNotification")
        *out = static_cast<IActivationFactory*>(new ToastFactory());
    else if (name == "Windows.UI.Notifications.ToastNotificationManager")
        *out = static_cast<IActivationFactory*>(new ManagerFactory());
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return S_FALSE;
}
