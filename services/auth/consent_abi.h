// Our own declarations of the Windows Runtime interfaces the consent check
// calls (mingw-w64 ships none of them): each interface's id and its methods in
// vtable order up to the last one we call. The stand-in verifier of the tests
// implements these same declarations.
#pragma once

#include <windows.h>
#include <hstring.h>
#include <inspectable.h>

namespace zelkor::auth::abi {

// Windows.Foundation.AsyncStatus.
enum class AsyncStatus : INT32 { started = 0, completed = 1, canceled = 2, error = 3 };

// Windows.Security.Credentials.UI.UserConsentVerifierAvailability: 0 is
// Available; the rest say why not (no device, not set up, policy, busy).
enum class Availability : INT32 { available = 0 };
// Windows.Security.Credentials.UI.UserConsentVerificationResult: 0 is
// Verified; the rest (cancelled among them) are refusals.
enum class VerificationResult : INT32 { verified = 0, canceled = 6 };

// IAsyncOperation<T> and AsyncOperationCompletedHandler<T> for one result type:
// put_Completed takes the handler, GetResults reads the result once completed.
template <typename Result> struct IAsyncOperation;

template <typename Result> struct IAsyncCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperation<Result>* operation,
                                             AsyncStatus status) = 0;
};

template <typename Result> struct IAsyncOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAsyncCompletedHandler<Result>* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAsyncCompletedHandler<Result>** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(Result* results) = 0;
};

using IAvailabilityOperation = IAsyncOperation<Availability>;
using IAvailabilityHandler = IAsyncCompletedHandler<Availability>;
using IVerificationOperation = IAsyncOperation<VerificationResult>;
using IVerificationHandler = IAsyncCompletedHandler<VerificationResult>;

struct IUserConsentVerifierStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CheckAvailabilityAsync(IAvailabilityOperation** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestVerificationAsync(HSTRING message,
                                                               IVerificationOperation** result) = 0;
};

// The desktop form of the prompt (Windows 11), on the verifier's activation
// factory: the prompt belongs to the given window, so it never opens behind it.
struct IUserConsentVerifierInterop : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RequestVerificationForWindowAsync(HWND window,
                                                                        HSTRING message,
                                                                        REFIID operation_iid,
                                                                        void** operation) = 0;
};

inline constexpr const wchar_t* kUserConsentVerifierClass =
    L"Windows.Security.Credentials.UI.UserConsentVerifier";

} // namespace zelkor::auth::abi

__CRT_UUID_DECL(zelkor::auth::abi::IUserConsentVerifierStatics, 0xaf4f3f91, 0x564c, 0x4ddc, 0xb8,
                0xb5, 0x97, 0x34, 0x47, 0x62, 0x7c, 0x65)
__CRT_UUID_DECL(zelkor::auth::abi::IUserConsentVerifierInterop, 0x39e050c3, 0x4e74, 0x441a, 0x8d,
                0xc0, 0xb8, 0x11, 0x04, 0xdf, 0x94, 0x9c)

// The four ids below are those of parameterized interfaces, which the runtime
// derives rather than declares: the first 16 bytes of SHA-1 over the namespace
// id 11f47ad5-7b73-42c0-abae-878b1e16adee followed by the UTF-8 signature
//   pinterface({<generic id>};enum(Windows.Security.Credentials.UI.<enum>;i4))
// with the version nibble set to 5 and the variant bits to 10 (RFC 4122). The
// generic ids are IAsyncOperation`1 {9fc2b0bb-e446-44e2-aa61-9cab8f636af2} and
// AsyncOperationCompletedHandler`1 {fcdcf02c-e5d8-4478-915a-4d90b74b83a5}; the
// same derivation gives the documented 3e1fe603-f897-5263-b328-0806426b8a79 for
// IAsyncOperation<String>.
__CRT_UUID_DECL(zelkor::auth::abi::IAvailabilityOperation, 0xddd384f3, 0xd818, 0x5d83, 0xab, 0x4b,
                0x32, 0x11, 0x9c, 0x28, 0x58, 0x7c)
__CRT_UUID_DECL(zelkor::auth::abi::IAvailabilityHandler, 0x28988174, 0xace2, 0x5c15, 0xa0, 0xdf,
                0x58, 0x0a, 0x26, 0xd9, 0x42, 0x94)
__CRT_UUID_DECL(zelkor::auth::abi::IVerificationOperation, 0xfd596ffd, 0x2318, 0x558f, 0x9d, 0xbe,
                0xd2, 0x1d, 0xf4, 0x37, 0x64, 0xa5)
__CRT_UUID_DECL(zelkor::auth::abi::IVerificationHandler, 0x0cffc6c9, 0x4c2b, 0x5cd4, 0xb3, 0x8c,
                0x7b, 0x8d, 0xf3, 0xff, 0x5a, 0xfb)
