// Our own declarations of the Windows Runtime interfaces the toast path calls
// (mingw-w64 ships none of them): each interface's id and its methods in
// vtable order up to the last one we call. Methods before it that we never
// call keep their slots with opaque parameters. The stand-in toast runtime of
// the tests implements these same declarations.
#pragma once

#include <windows.h>
#include <activation.h>
#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>

namespace zelkor::notifications::abi {

// Windows.Data.Xml.Dom: we only hand the document on.
struct IXmlDocument : IInspectable {};

// A separate interface of the XML document object, reached through QueryInterface; the document
// pointer itself offers no way to load text.
struct IXmlDocumentIO : IInspectable {
    // Takes the whole document as one HSTRING and reports malformed XML through its HRESULT.
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

// Declared ahead because the callback below names the notification, and the notification in turn
// takes the callback.
struct IToastNotification;

// TypedEventHandler<ToastNotification, Object>: what Activated calls.
struct IToastActivatedCallback : IUnknown {
    // Delegates derive from IUnknown and not IInspectable, so Invoke sits in slot 3, right after
    // Release. With IInspectable as the base it would move to slot 6 and the runtime would call
    // the wrong method.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender, IInspectable* args) = 0;
};

// The order of these methods is the binary contract: removing or swapping one shifts those after
// it, and the compiler cannot notice.
struct IToastNotification : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable** value) = 0;
    // The handler is typed as plain IUnknown, which has the same pointer size as the real delegate
    // type and so keeps the slot callable in form.
    virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown* handler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) = 0;
    // Slot 11: six methods from IInspectable, then five above. The token it fills in is what
    // remove_Activated needs to undo the registration.
    virtual HRESULT STDMETHODCALLTYPE add_Activated(IToastActivatedCallback* handler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) = 0;
};

// Creating a toast takes content, so it goes through this factory of the class and not through
// plain activation.
struct IToastNotificationFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                              IToastNotification** value) = 0;
};

// Bound to one app identity when it is created; Show then needs only the notification.
struct IToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;
};

struct IToastNotificationManagerStatics : IInspectable {
    // Keeps slot 6 so that the variant with an id stays in slot 7.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** value) = 0;
    // The app id is passed explicitly as an HSTRING, which the caller still owns afterwards.
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING app_id,
                                                                IToastNotifier** value) = 0;
};

struct IToastActivatedEventArgs : IInspectable {
    // Hands back the arguments attribute of the button that was pressed. The returned HSTRING
    // belongs to the caller, who must delete it.
    virtual HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* value) = 0;
};

// Windows.Foundation.Collections.IPropertySet: we only ask it for its map.
struct IPropertySet : IInspectable {};

// Not derived from IToastActivatedEventArgs: it is a second interface of the same object with its
// own id and must be asked for through QueryInterface.
struct IToastActivatedEventArgs2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_UserInput(IPropertySet** value) = 0;
};

// IMap<String, Object>.
struct IStringObjectMap : IInspectable {
    // The value comes back as a bare IInspectable; a text typed by the user is boxed and must be
    // queried for IPropertyValue before it can be read.
    virtual HRESULT STDMETHODCALLTYPE Lookup(HSTRING key, IInspectable** value) = 0;
};

// GetString is in slot 19, six from IInspectable plus the thirteen getters before it, so each of
// those has to stay even though just the last is wanted.
struct IPropertyValue : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Type(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsNumericScalar(BOOLEAN* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt8(BYTE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt16(INT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt16(UINT16* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt32(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt32(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInt64(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUInt64(UINT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSingle(FLOAT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDouble(DOUBLE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChar16(WCHAR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBoolean(BOOLEAN* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(HSTRING* value) = 0;
};

// The runtime finds classes by these exact names, so a misspelling shows up only as a failed
// activation at run time.
inline constexpr const wchar_t* kXmlDocumentClass = L"Windows.Data.Xml.Dom.XmlDocument";
inline constexpr const wchar_t* kToastNotificationClass =
    L"Windows.UI.Notifications.ToastNotification";
inline constexpr const wchar_t* kToastManagerClass =
    L"Windows.UI.Notifications.ToastNotificationManager";

} // namespace zelkor::notifications::abi

// These stand outside the namespace because the macro specialises a global template, which is what
// lets __uuidof work on the types. QueryInterface matches on the id alone, so an id must belong to
// exactly the method list declared above. The ids of the activation callback and the string map
// are those of one particular instantiation; other type arguments would have other ids.
__CRT_UUID_DECL(zelkor::notifications::abi::IXmlDocument, 0xf7f3a506, 0x1e87, 0x42d6, 0xbc, 0xfb,
                0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94)
__CRT_UUID_DECL(zelkor::notifications::abi::IXmlDocumentIO, 0x6cd0e74e, 0xee65, 0x4489, 0x9e, 0xbf,
                0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastActivatedCallback, 0xab54de2d, 0x97d9, 0x5528,
                0xb6, 0xad, 0x10, 0x5a, 0xfe, 0x15, 0x65, 0x30)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastNotification, 0x997e2675, 0x059e, 0x4e60, 0x8b,
                0x06, 0x17, 0x60, 0x91, 0x7c, 0x8b, 0x80)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastNotificationFactory, 0x04124b20, 0x82c6, 0x4229,
                0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastNotifier, 0x75927b93, 0x03f3, 0x41ec, 0x91, 0xd3,
                0x6e, 0x5b, 0xac, 0x1b, 0x38, 0xe7)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastNotificationManagerStatics, 0x50ac103f, 0xd235,
                0x4598, 0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastActivatedEventArgs, 0xe3bf92f3, 0xc197, 0x436f,
                0x82, 0x65, 0x06, 0x25, 0x82, 0x4f, 0x8d, 0xac)
__CRT_UUID_DECL(zelkor::notifications::abi::IPropertySet, 0x8a43ed9f, 0xf4e6, 0x4421, 0xac, 0xf9,
                0x1d, 0xab, 0x29, 0x86, 0x82, 0x0c)
__CRT_UUID_DECL(zelkor::notifications::abi::IToastActivatedEventArgs2, 0xab7da512, 0xcc61, 0x568e,
                0x81, 0xbe, 0x30, 0x4a, 0xc3, 0x10, 0x38, 0xfa)
__CRT_UUID_DECL(zelkor::notifications::abi::IStringObjectMap, 0x1b0d3570, 0x0877, 0x5ec2, 0x8a,
                0x2c, 0x3b, 0x95, 0x39, 0x50, 0x6a, 0xca)
__CRT_UUID_DECL(zelkor::notifications::abi::IPropertyValue, 0x4bd682dd, 0x7554, 0x40e9, 0x9a, 0x9b,
                0x82, 0x65, 0x4e, 0xde, 0x7e, 0x62)
