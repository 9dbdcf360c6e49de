// Checks our WebView2 declarations against the published ABI: interface IDs, and the
// absolute vtable index each method call lands on. A slot left out anywhere in an
// interface chain shifts every later index and fails here.
#include "native/include/webview/detail/backends/webview2_abi.h"

#include <gtest/gtest.h>

#include <array>
#include <cwctype>
#include <string>
#include <utility>

namespace {

// Turns an interface ID into the form the table below uses: lower case, hyphens kept, braces
// removed. StringFromGUID2 writes upper-case hex inside braces, so an ID it writes as
// {B96D755E-0319-4E92-A296-23436F46A1FC} becomes b96d755e-0319-4e92-a296-23436f46a1fc.
std::string iid_text(const IID& iid) {
    // The braced text is 38 characters and its null makes 39, so 40 is enough. Zero-filling also
    // means that the loop below would stop at once, giving an empty string, if nothing were
    // written.
    wchar_t buf[40] = {};
    StringFromGUID2(iid, buf, 40);
    std::string out;
    for (const wchar_t* p = buf; *p; ++p) {
        // The cast to char loses nothing, because GUID text holds only hex digits and hyphens once
        // the braces are skipped.
        if (*p != L'{' && *p != L'}') out += static_cast<char>(std::towlower(*p));
    }
    return out;
}

// Holds the same ID from two places. __uuidof reads what is attached to the type, while the IID_
// constant is an object of its own, so one can be right while the other is wrong; each is kept in
// order to be compared separately with the expected text.
struct IidCase {
    const char* name;
    IID by_uuidof;
    IID by_constant;
    const char* expected;
};

// Builds a row from one type name: #type makes the label and IID_##type pastes together the
// constant's name. ICoreWebView2File thus yields "ICoreWebView2File", __uuidof(ICoreWebView2File)
// and IID_ICoreWebView2File. A type declared without an attached ID or without a matching constant
// fails to compile here.
#define IID_CASE(type, text)                                                                       \
    { #type, __uuidof(type), IID_##type, text }

// The expected text must be lower case and without braces, since the comparison is an exact string
// match. Each numbered successor, such as ICoreWebView2_2 after ICoreWebView2, is a separate COM
// interface with an ID of its own and needs its own row. Nothing finds new declarations by itself:
// an interface added to the header is checked only once a row is added here. A wrong ID would
// still compile, but QueryInterface would then ask for a different interface from the one whose
// methods get called.
const IidCase kIidCases[] = {
    IID_CASE(ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc"),
    IID_CASE(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"),
    IID_CASE(ICoreWebView2Controller, "4d00c0d1-9434-4eb6-8078-8697a560334f"),
    IID_CASE(ICoreWebView2Controller2, "c979903e-d4ca-4228-92eb-47ee3fa96eab"),
    IID_CASE(ICoreWebView2Controller3, "f9614724-5d2b-41dc-aef7-73d62b51543b"),
    IID_CASE(ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e"),
    IID_CASE(ICoreWebView2_2, "9e8f0cf8-e670-4b5e-b2bc-73e061e3184c"),
    IID_CASE(ICoreWebView2_3, "a0d6df20-3b92-416d-aa0c-437a9c727857"),
    IID_CASE(ICoreWebView2_4, "20d02d59-6df2-42dc-bd06-f98a694b1302"),
    IID_CASE(ICoreWebView2_5, "bedb11b8-d63c-11eb-b8bc-0242ac130003"),
    IID_CASE(ICoreWebView2_6, "499aadac-d92c-4589-8a75-111bfc167795"),
    IID_CASE(ICoreWebView2_7, "79c24d83-09a3-45ae-9418-487f32a58740"),
    IID_CASE(ICoreWebView2_8, "e9632730-6e1e-43ab-b7b8-7b2c9e62e094"),
    IID_CASE(ICoreWebView2_9, "4d7b2eab-9fdc-468d-b998-a9260b5ed651"),
    IID_CASE(ICoreWebView2_10, "b1690564-6f5a-4983-8e48-31d1143fecdb"),
    IID_CASE(ICoreWebView2_11, "0be78e56-c193-4051-b943-23b460c08bdb"),
    IID_CASE(ICoreWebView2_12, "35d69927-bcfa-4566-9349-6b3e0d154cac"),
    IID_CASE(ICoreWebView2_13, "f75f09a8-667e-4983-88d6-c8773f315e84"),
    IID_CASE(ICoreWebView2_14, "6daa4f10-4a90-4753-8898-77c5df534165"),
    IID_CASE(ICoreWebView2_15, "517b2d1d-7dae-4a66-a4f4-10352ffb9518"),
    IID_CASE(ICoreWebView2_16, "0eb34dc9-9f91-41e1-8639-95cd5943906b"),
    IID_CASE(ICoreWebView2_17, "702e75d4-fd44-434d-9d70-1a68a6b1192a"),
    IID_CASE(ICoreWebView2_18, "7a626017-28be-49b2-b865-3ba2b3522d90"),
    IID_CASE(ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00"),
    IID_CASE(ICoreWebView2Settings2, "ee9a0f68-f46c-4e32-ac23-ef8cac224d2a"),
    IID_CASE(ICoreWebView2Settings3, "fdb5ab74-af33-4854-84f0-0a631deb5eba"),
    IID_CASE(ICoreWebView2NavigationStartingEventArgs, "5b495469-e119-438a-9b18-7604f25f2e49"),
    IID_CASE(ICoreWebView2NavigationStartingEventArgs2, "9086be93-91aa-472d-a7e0-579f2ba006ad"),
    IID_CASE(ICoreWebView2NavigationStartingEventArgs3, "ddffe494-4942-4bd2-ab73-35b8ff40e19f"),
    IID_CASE(ICoreWebView2NavigationCompletedEventArgs, "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1"),
    IID_CASE(ICoreWebView2ContentLoadingEventArgs, "0c8a1275-9b6b-4901-87ad-70df25bafa6e"),
    IID_CASE(ICoreWebView2ScriptDialogOpeningEventArgs, "7390bb70-abe0-4843-9529-f143b31b03d6"),
    IID_CASE(ICoreWebView2PermissionRequestedEventArgs, "973ae2ef-ff18-4894-8fb2-3c758f046810"),
    IID_CASE(ICoreWebView2ProcessFailedEventArgs, "8155a9a4-1474-4a86-8cae-151b0fa6b8ca"),
    IID_CASE(ICoreWebView2WebMessageReceivedEventArgs, "0f99a40c-e962-4207-9e92-e3d542eff849"),
    IID_CASE(ICoreWebView2WebMessageReceivedEventArgs2, "06fc7ab7-c90c-4297-9389-33ca01cf6d5e"),
    IID_CASE(ICoreWebView2ObjectCollectionView, "0f36fd87-4f69-4415-98da-888f89fb9a33"),
    IID_CASE(ICoreWebView2File, "f2c19559-6bc1-4583-a757-90021be9afec"),
    IID_CASE(ICoreWebView2NewWindowRequestedEventArgs, "34acb11c-fc37-4418-9132-f9c21d1eafb9"),
    IID_CASE(ICoreWebView2WindowFeatures, "5eaf559f-b46e-4397-8860-e422f287ff1e"),
    IID_CASE(ICoreWebView2AcceleratorKeyPressedEventArgs, "9f760f8a-fb79-42be-9990-7b56900fa9c7"),
    IID_CASE(ICoreWebView2LaunchingExternalUriSchemeEventArgs,
             "07d1a6c3-7175-4ba1-9306-e593ca07e46c"),
    IID_CASE(ICoreWebView2Deferral, "c10e7f7b-b585-46f0-a623-8befbf3e4ee0"),
    IID_CASE(ICoreWebView2WebResourceRequestedEventArgs, "453e667f-12c7-49d4-be6d-ddbe7956f57a"),
    IID_CASE(ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5"),
    IID_CASE(ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9"),
    IID_CASE(ICoreWebView2HttpRequestHeaders, "e86cac0e-5523-465c-b536-8fb9fc8c8c60"),
    IID_CASE(ICoreWebView2HttpResponseHeaders, "03c5ff5a-9b45-4a88-881c-89a9f328619c"),
    IID_CASE(ICoreWebView2HttpHeadersCollectionIterator, "0702fc30-f43b-47bb-ab52-a42cb552ad9f"),
    IID_CASE(ICoreWebView2DownloadStartingEventArgs, "e99bbe21-43e9-4544-a732-282764eafa60"),
    IID_CASE(ICoreWebView2DownloadOperation, "3d6b6cf2-afe1-44c7-a995-c65117714336"),
    IID_CASE(ICoreWebView2ContextMenuRequestedEventArgs, "a1d309ee-c03f-11eb-8529-0242ac130003"),
    IID_CASE(ICoreWebView2ContextMenuTarget, "b8611d99-eed6-4f3f-902c-a198502ad472"),
    IID_CASE(ICoreWebView2ContextMenuItemCollection, "f562a2f5-c415-45cf-b909-d4b7c1e276d3"),
    IID_CASE(ICoreWebView2ContextMenuItem, "7aed49e3-a93f-497a-811c-749c6b6b6c65"),
    IID_CASE(ICoreWebView2CookieManager, "177cd9e7-b6f5-451a-94a0-5d7a3a4c4141"),
    IID_CASE(ICoreWebView2Cookie, "ad26d6be-1486-43e6-bf87-a2034006ca21"),
    IID_CASE(ICoreWebView2CookieList, "f7f6f714-5d2a-43c6-9503-346ece02d186"),
    IID_CASE(ICoreWebView2PrintSettings, "377f3721-c74e-48ca-8db1-df68e51d60e2"),
    IID_CASE(ICoreWebView2Environment2, "41f3632b-5ef4-404f-ad82-2d606c5a9a21"),
    IID_CASE(ICoreWebView2Environment3, "80a22ae3-be7c-4ce2-afe1-5a50056cdeeb"),
    IID_CASE(ICoreWebView2Environment4, "20944379-6dcf-41d6-a0a0-abc0fc50de0d"),
    IID_CASE(ICoreWebView2Environment5, "319e423d-e0d7-4b8d-9254-ae9475de9b17"),
    IID_CASE(ICoreWebView2Environment6, "e59ee362-acbd-4857-9a8e-d3644d9459a9"),
    IID_CASE(ICoreWebView2Environment7, "43c22296-3bbd-43a4-9c00-5c0df6dd29a2"),
    IID_CASE(ICoreWebView2Environment8, "d6eb91dd-c3d2-45e5-bd29-6dc2bc4de9cf"),
    IID_CASE(ICoreWebView2Environment9, "f06f41bf-4b5a-49d8-b9f6-fa16cd29f274"),
    IID_CASE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
             "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"),
    IID_CASE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
             "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"),
    IID_CASE(ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"),
    IID_CASE(ICoreWebView2ContentLoadingEventHandler, "364471e7-f2be-4910-bdba-d72077d51c4b"),
    IID_CASE(ICoreWebView2NavigationCompletedEventHandler, "d33a35bf-1c49-4f98-93ab-006e0533fe1c"),
    IID_CASE(ICoreWebView2ScriptDialogOpeningEventHandler, "ef381bf9-afa8-4e37-91c4-8ac48524bdfb"),
    IID_CASE(ICoreWebView2PermissionRequestedEventHandler, "15e1c6a3-c72a-4df3-91d7-d097fbec6bfd"),
    IID_CASE(ICoreWebView2ProcessFailedEventHandler, "79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1"),
    IID_CASE(ICoreWebView2WebMessageReceivedEventHandler, "57213f19-00e6-49fa-8e07-898ea01ecbd2"),
    IID_CASE(ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651"),
    IID_CASE(ICoreWebView2DocumentTitleChangedEventHandler, "f5f2b923-953e-4042-9f95-f3a118e1afd4"),
    IID_CASE(ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71"),
    IID_CASE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
             "b99369f3-9b11-47b5-bc6f-8e7895fcea17"),
    IID_CASE(ICoreWebView2ExecuteScriptCompletedHandler, "49511172-cc67-4bca-9923-137112f4c4cc"),
    IID_CASE(ICoreWebView2DownloadStartingEventHandler, "efedc989-c396-41ca-83f7-07f845a55724"),
    IID_CASE(ICoreWebView2StateChangedEventHandler, "81336594-7ede-4ba9-bf71-acf0a95b58dd"),
    IID_CASE(ICoreWebView2BytesReceivedChangedEventHandler, "828e8ab6-d94c-4264-9cef-5217170d6251"),
    IID_CASE(ICoreWebView2EstimatedEndTimeChangedEventHandler,
             "28f0d425-93fe-4e63-9f8d-2aeec6d3ba1e"),
    IID_CASE(ICoreWebView2PrintToPdfCompletedHandler, "ccf1ef04-fd8e-4d5f-b2de-0983e41b8c36"),
    IID_CASE(ICoreWebView2ContextMenuRequestedEventHandler, "04d3fe1d-ab87-42fb-a898-da241d35b63c"),
    IID_CASE(ICoreWebView2CustomItemSelectedEventHandler, "49e1d0bc-fe9e-4481-b7c2-32324aa21998"),
    IID_CASE(ICoreWebView2LaunchingExternalUriSchemeEventHandler,
             "74f712e0-8165-43a9-a13f-0cce597e75df"),
    IID_CASE(ICoreWebView2AcceleratorKeyPressedEventHandler,
             "b29c7e28-fa79-41a8-8e44-65811c76dcb2"),
    IID_CASE(ICoreWebView2GetCookiesCompletedHandler, "5a4f5069-5c15-47c3-8646-f4de1c116670"),
    IID_CASE(ICoreWebView2BasicAuthenticationRequestedEventHandler,
             "58b4d6c2-18d4-497e-b39b-9a96533fa278"),
    IID_CASE(ICoreWebView2BrowserProcessExitedEventHandler, "fa504257-a216-4911-a860-fe8825712861"),
    IID_CASE(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
             "5c4889f0-5ef6-4c5a-952c-d8f1b92d0574"),
    IID_CASE(ICoreWebView2CapturePreviewCompletedHandler, "697e05e9-3d8f-45fa-96f4-8ffe1ededaf5"),
    IID_CASE(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler,
             "3b40aac6-acfe-4ffd-8211-f607b96e2d5b"),
    IID_CASE(ICoreWebView2ClientCertificateRequestedEventHandler,
             "d7175ba2-bcc3-11eb-8529-0242ac130003"),
    IID_CASE(ICoreWebView2ContainsFullScreenElementChangedEventHandler,
             "e45d98b1-afef-45be-8baf-6c7728867f73"),
    IID_CASE(ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler,
             "02fab84b-1428-4fb7-ad45-1b2e64736184"),
    IID_CASE(ICoreWebView2DOMContentLoadedEventHandler, "4bac7e9c-199e-49ed-87ed-249303acf019"),
    IID_CASE(ICoreWebView2FaviconChangedEventHandler, "2913da94-833d-4de0-8dca-900fc524a1a4"),
    IID_CASE(ICoreWebView2FocusChangedEventHandler, "05ea24bd-6452-4926-9014-4b82b498135d"),
    IID_CASE(ICoreWebView2FrameCreatedEventHandler, "38059770-9baa-11eb-a8b3-0242ac130003"),
    IID_CASE(ICoreWebView2GetFaviconCompletedHandler, "a2508329-7da8-49d7-8c05-fa125e4aee8d"),
    IID_CASE(ICoreWebView2HistoryChangedEventHandler, "c79a420c-efd9-4058-9295-3e8b4bcab645"),
    IID_CASE(ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler,
             "3117da26-ae13-438d-bd46-edbeb2c4ce81"),
    IID_CASE(ICoreWebView2IsDocumentPlayingAudioChangedEventHandler,
             "5def109a-2f4b-49fa-b7f6-11c39e513328"),
    IID_CASE(ICoreWebView2IsMutedChangedEventHandler, "57d90347-cd0e-4952-a4a2-7483a2756f08"),
    IID_CASE(ICoreWebView2MoveFocusRequestedEventHandler, "69035451-6dc7-4cb8-9bce-b2bd70ad289f"),
    IID_CASE(ICoreWebView2NewBrowserVersionAvailableEventHandler,
             "f9a2976e-d34e-44fc-adee-81b6b57ca914"),
    IID_CASE(ICoreWebView2PrintCompletedHandler, "8fd80075-ed08-42db-8570-f5d14977461e"),
    IID_CASE(ICoreWebView2PrintToPdfStreamCompletedHandler, "4c9f8229-8f93-444f-a711-2c0dfd6359d5"),
    IID_CASE(ICoreWebView2ProcessInfosChangedEventHandler, "f4af0c39-44b9-40e9-8b11-0484cfb9e0a1"),
    IID_CASE(ICoreWebView2RasterizationScaleChangedEventHandler,
             "9c98c8b1-ac53-427e-a345-3049b5524bbe"),
    IID_CASE(ICoreWebView2ServerCertificateErrorDetectedEventHandler,
             "969b3a26-d85e-4795-8199-fef57344da22"),
    IID_CASE(ICoreWebView2SourceChangedEventHandler, "3c067f9f-5388-4772-8b48-79f7ef1ab37c"),
    IID_CASE(ICoreWebView2StatusBarTextChangedEventHandler, "a5e3b0d0-10df-4156-bfad-3b43867acac6"),
    IID_CASE(ICoreWebView2TrySuspendCompletedHandler, "00f206a7-9d17-4605-91f6-4e8e4de192e3"),
    IID_CASE(ICoreWebView2WebResourceResponseReceivedEventHandler,
             "7de9898a-24f5-40c3-a2de-d4f458e69828"),
    IID_CASE(ICoreWebView2WindowCloseRequestedEventHandler, "5c19e9e0-092f-486b-affa-ca8231913039"),
    IID_CASE(ICoreWebView2ZoomFactorChangedEventHandler, "b52d71d6-c4df-4543-a90c-64a3e60f38cb"),
};

// Uses EXPECT for both comparisons, so one run lists all the mismatches, and the suffix in the
// message tells whether the type's attached ID or the constant is wrong.
TEST(Webview2Abi, InterfaceIdsMatchThePublishedValues) {
    for (const auto& c : kIidCases) {
        EXPECT_EQ(iid_text(c.by_uuidof), c.expected) << c.name << " via __uuidof";
        EXPECT_EQ(iid_text(c.by_constant), c.expected) << c.name << " via IID_ constant";
    }
}

// An object whose vtable entry i records i when called. Every COM method here takes
// `this` first and returns HRESULT; on x64 the callee may ignore the remaining
// arguments, so one recording function per index serves every signature.
struct SlotRecorder {
    // Must stay the first member, and the struct must have no virtual functions. A COM call reads
    // the vtable pointer from the first bytes of the object, so anything placed before this field
    // would be taken for the table's address.
    const void* const* vtable;
    // No slot has the index -1, so a call that reached no recording function cannot match an
    // expected index.
    int last = -1;
};

// Must exceed the highest index in the slot table, now 118, and leaves entries 119 to 127 as room
// for a declaration with a few slots too many. Raise it before adding a method whose index is 128
// or more.
constexpr int kRecordedSlots = 128;

// Each N gives a separate function with its index built in, which is how a call can tell the slot
// it came through. The `this` of the COM call arrives as self. The single parameter relies on the
// x64 convention, where the caller cleans up the arguments; under 32-bit stdcall the callee
// removes them, and a function declared with fewer parameters than were passed would leave the
// stack unbalanced.
template <int N> HRESULT STDMETHODCALLTYPE record_slot(SlotRecorder* self) {
    self->last = N;
    // The calls made through SLOT discard this value; the result of a call is what was stored in
    // last.
    return S_OK;
}

// The sequence serves only to deduce the pack N, which is why its parameter has no name. The pack
// expands in order, so with 0, 1, 2 the array holds record_slot<0>, record_slot<1>,
// record_slot<2>, and the position of an entry equals the number it records. The slot check
// depends on that equality.
template <int... N> constexpr auto make_recording_vtable(std::integer_sequence<int, N...>) {
    // The casts give functions of 128 different template instances one element type. A
    // reinterpret_cast is not allowed in a constant expression, which is why the table made from
    // this is const and not constexpr.
    return std::array<const void*, sizeof...(N)>{reinterpret_cast<const void*>(&record_slot<N>)...};
}

// One table serves all the recorders, because it is never written to; what a call changes lies in
// the SlotRecorder. It has static storage, so the pointers to it stay valid for the whole run.
const auto kRecordingVtable =
    make_recording_vtable(std::make_integer_sequence<int, kRecordedSlots>{});

// A row pairs the published index with a function that makes the real call. The index is absolute,
// counted from the start of the vtable with the inherited methods included, and not from the first
// method the interface itself adds.
struct SlotCase {
    const char* method;
    int expected;
    // Takes void* so that calls on unrelated interfaces fit one function pointer type. The lambdas
    // in SLOT capture nothing, which is what lets them convert to it.
    void (*call)(void* object);
};

// The cast from void* makes the compiler treat the recorder as the interface, so the slot it picks
// comes from our declaration alone. Each {} becomes a null pointer or zero of the parameter's
// type, so the row needs no real arguments. Commas inside the method's parentheses do not split
// the macro argument, which lets add_ProcessFailed({}, {}) pass as one. The label for Navigate
// reads ICoreWebView2::Navigate({}).
#define SLOT(type, invocation, index)                                                              \
    {                                                                                              \
#type "::" #invocation, index,                                                             \
            [](void* object) { static_cast<void>(static_cast<type*>(object)->invocation); }        \
    }

// IUnknown takes slots 0 to 2, so an interface directly above it starts at 3, and a successor
// starts right after its base ends: ICoreWebView2Controller ends at 25 and
// ICoreWebView2Controller2 begins at 26. A property with a getter and a setter takes two slots,
// such as 26 and 27. The first and last rows of an interface fix how many slots it spans, but not
// the order of the methods between them; a method whose exact place matters needs its own row, as
// in the first group.
const SlotCase kSlotCases[] = {
    // Methods the host calls most, away from the interface edges.
    SLOT(ICoreWebView2Controller, put_Bounds({}), 6),
    SLOT(ICoreWebView2Controller, put_ZoomFactor({}), 8),
    SLOT(ICoreWebView2Controller, MoveFocus({}), 12),
    SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed({}, {}), 19),
    SLOT(ICoreWebView2Controller, get_ParentWindow({}), 21),
    SLOT(ICoreWebView2Controller, Close(), 24),
    SLOT(ICoreWebView2, Navigate({}), 5),
    SLOT(ICoreWebView2, NavigateToString({}), 6),
    SLOT(ICoreWebView2, add_NavigationCompleted({}, {}), 15),
    SLOT(ICoreWebView2, add_ProcessFailed({}, {}), 25),
    SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated({}, {}), 27),
    SLOT(ICoreWebView2, ExecuteScript({}, {}), 29),
    SLOT(ICoreWebView2, Reload(), 31),
    SLOT(ICoreWebView2, add_WebMessageReceived({}, {}), 34),
    SLOT(ICoreWebView2, add_NewWindowRequested({}, {}), 44),
    SLOT(ICoreWebView2, get_DocumentTitle({}), 48),
    SLOT(ICoreWebView2, OpenDevToolsWindow(), 51),
    SLOT(ICoreWebView2, AddWebResourceRequestedFilter({}, {}), 57),
    SLOT(ICoreWebView2_2, get_CookieManager({}), 66),
    SLOT(ICoreWebView2_4, add_DownloadStarting({}, {}), 75),
    SLOT(ICoreWebView2_11, add_ContextMenuRequested({}, {}), 100),
    SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled({}), 12),
    SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel({}), 8),
    SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke({}, {}), 3),
    SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke({}, {}), 3),
    // First and last method of every interface.
    SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller({}, {}), 3),
    SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable({}), 7),
    SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments({}), 3),
    SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount({}), 10),
    SLOT(ICoreWebView2Controller, get_IsVisible({}), 3),
    SLOT(ICoreWebView2Controller, get_CoreWebView2({}), 25),
    SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor({}), 26),
    SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor({}), 27),
    SLOT(ICoreWebView2Controller3, get_RasterizationScale({}), 28),
    SLOT(ICoreWebView2Controller3, put_BoundsMode({}), 35),
    SLOT(ICoreWebView2, get_Settings({}), 3),
    SLOT(ICoreWebView2, remove_WindowCloseRequested({}), 60),
    SLOT(ICoreWebView2_2, add_WebResourceResponseReceived({}, {}), 61),
    SLOT(ICoreWebView2_2, get_Environment({}), 67),
    SLOT(ICoreWebView2_3, TrySuspend({}), 68),
    SLOT(ICoreWebView2_3, ClearVirtualHostNameToFolderMapping({}), 72),
    SLOT(ICoreWebView2_4, add_FrameCreated({}, {}), 73),
    SLOT(ICoreWebView2_4, remove_DownloadStarting({}), 76),
    SLOT(ICoreWebView2_5, add_ClientCertificateRequested({}, {}), 77),
    SLOT(ICoreWebView2_5, remove_ClientCertificateRequested({}), 78),
    SLOT(ICoreWebView2_6, OpenTaskManagerWindow(), 79),
    SLOT(ICoreWebView2_7, PrintToPdf({}, {}, {}), 80),
    SLOT(ICoreWebView2_8, add_IsMutedChanged({}, {}), 81),
    SLOT(ICoreWebView2_8, get_IsDocumentPlayingAudio({}), 87),
    SLOT(ICoreWebView2_9, add_IsDefaultDownloadDialogOpenChanged({}, {}), 88),
    SLOT(ICoreWebView2_9, put_DefaultDownloadDialogMargin({}), 96),
    SLOT(ICoreWebView2_10, add_BasicAuthenticationRequested({}, {}), 97),
    SLOT(ICoreWebView2_10, remove_BasicAuthenticationRequested({}), 98),
    SLOT(ICoreWebView2_11, CallDevToolsProtocolMethodForSession({}, {}, {}, {}), 99),
    SLOT(ICoreWebView2_11, remove_ContextMenuRequested({}), 101),
    SLOT(ICoreWebView2_12, add_StatusBarTextChanged({}, {}), 102),
    SLOT(ICoreWebView2_12, get_StatusBarText({}), 104),
    SLOT(ICoreWebView2_13, get_Profile({}), 105),
    SLOT(ICoreWebView2_14, add_ServerCertificateErrorDetected({}, {}), 106),
    SLOT(ICoreWebView2_14, ClearServerCertificateErrorActions({}), 108),
    SLOT(ICoreWebView2_15, add_FaviconChanged({}, {}), 109),
    SLOT(ICoreWebView2_15, GetFavicon({}, {}), 112),
    SLOT(ICoreWebView2_16, Print({}, {}), 113),
    SLOT(ICoreWebView2_16, PrintToPdfStream({}, {}), 115),
    SLOT(ICoreWebView2_17, PostSharedBufferToScript({}, {}, {}), 116),
    SLOT(ICoreWebView2_18, add_LaunchingExternalUriScheme({}, {}), 117),
    SLOT(ICoreWebView2_18, remove_LaunchingExternalUriScheme({}), 118),
    SLOT(ICoreWebView2Settings, get_IsScriptEnabled({}), 3),
    SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled({}), 20),
    SLOT(ICoreWebView2Settings2, get_UserAgent({}), 21),
    SLOT(ICoreWebView2Settings2, put_UserAgent({}), 22),
    SLOT(ICoreWebView2Settings3, get_AreBrowserAcceleratorKeysEnabled({}), 23),
    SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled({}), 24),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri({}), 3),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId({}), 9),
    SLOT(ICoreWebView2NavigationStartingEventArgs2, get_AdditionalAllowedFrameAncestors({}), 10),
    SLOT(ICoreWebView2NavigationStartingEventArgs2, put_AdditionalAllowedFrameAncestors({}), 11),
    SLOT(ICoreWebView2NavigationStartingEventArgs3, get_NavigationKind({}), 12),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess({}), 3),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId({}), 5),
    SLOT(ICoreWebView2ContentLoadingEventArgs, get_IsErrorPage({}), 3),
    SLOT(ICoreWebView2ContentLoadingEventArgs, get_NavigationId({}), 4),
    SLOT(ICoreWebView2ScriptDialogOpeningEventArgs, get_Uri({}), 3),
    SLOT(ICoreWebView2ScriptDialogOpeningEventArgs, GetDeferral({}), 10),
    SLOT(ICoreWebView2PermissionRequestedEventArgs, get_Uri({}), 3),
    SLOT(ICoreWebView2PermissionRequestedEventArgs, GetDeferral({}), 8),
    SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind({}), 3),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source({}), 3),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString({}), 5),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs2, get_AdditionalObjects({}), 6),
    SLOT(ICoreWebView2ObjectCollectionView, get_Count({}), 3),
    SLOT(ICoreWebView2ObjectCollectionView, GetValueAtIndex({}, {}), 4),
    SLOT(ICoreWebView2File, get_Path({}), 3),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri({}), 3),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures({}), 10),
    SLOT(ICoreWebView2WindowFeatures, get_HasPosition({}), 3),
    SLOT(ICoreWebView2WindowFeatures, get_ShouldDisplayScrollBars({}), 12),
    SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventKind({}), 3),
    SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled({}), 8),
    SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, get_Uri({}), 3),
    SLOT(ICoreWebView2LaunchingExternalUriSchemeEventArgs, GetDeferral({}), 8),
    SLOT(ICoreWebView2Deferral, Complete(), 3),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request({}), 3),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_ResourceContext({}), 7),
    SLOT(ICoreWebView2WebResourceRequest, get_Uri({}), 3),
    SLOT(ICoreWebView2WebResourceRequest, get_Headers({}), 9),
    SLOT(ICoreWebView2WebResourceResponse, get_Content({}), 3),
    SLOT(ICoreWebView2WebResourceResponse, put_ReasonPhrase({}), 9),
    SLOT(ICoreWebView2HttpRequestHeaders, GetHeader({}, {}), 3),
    SLOT(ICoreWebView2HttpRequestHeaders, GetIterator({}), 8),
    SLOT(ICoreWebView2HttpResponseHeaders, AppendHeader({}, {}), 3),
    SLOT(ICoreWebView2HttpResponseHeaders, GetIterator({}), 7),
    SLOT(ICoreWebView2HttpHeadersCollectionIterator, GetCurrentHeader({}, {}), 3),
    SLOT(ICoreWebView2HttpHeadersCollectionIterator, MoveNext({}), 5),
    SLOT(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation({}), 3),
    SLOT(ICoreWebView2DownloadStartingEventArgs, GetDeferral({}), 10),
    SLOT(ICoreWebView2DownloadOperation, add_BytesReceivedChanged({}, {}), 3),
    SLOT(ICoreWebView2DownloadOperation, get_CanResume({}), 21),
    SLOT(ICoreWebView2ContextMenuRequestedEventArgs, get_MenuItems({}), 3),
    SLOT(ICoreWebView2ContextMenuRequestedEventArgs, GetDeferral({}), 10),
    SLOT(ICoreWebView2ContextMenuTarget, get_Kind({}), 3),
    SLOT(ICoreWebView2ContextMenuTarget, get_SelectionText({}), 15),
    SLOT(ICoreWebView2ContextMenuItemCollection, get_Count({}), 3),
    SLOT(ICoreWebView2ContextMenuItemCollection, InsertValueAtIndex({}, {}), 6),
    SLOT(ICoreWebView2ContextMenuItem, get_Name({}), 3),
    SLOT(ICoreWebView2ContextMenuItem, remove_CustomItemSelected({}), 15),
    SLOT(ICoreWebView2CookieManager, CreateCookie({}, {}, {}, {}, {}), 3),
    SLOT(ICoreWebView2CookieManager, DeleteAllCookies(), 10),
    SLOT(ICoreWebView2Cookie, get_Name({}), 3),
    SLOT(ICoreWebView2Cookie, get_IsSession({}), 16),
    SLOT(ICoreWebView2CookieList, get_Count({}), 3),
    SLOT(ICoreWebView2CookieList, GetValueAtIndex({}, {}), 4),
    SLOT(ICoreWebView2PrintSettings, get_Orientation({}), 3),
    SLOT(ICoreWebView2PrintSettings, put_FooterUri({}), 28),
    SLOT(ICoreWebView2Environment2, CreateWebResourceRequest({}, {}, {}, {}, {}), 8),
    SLOT(ICoreWebView2Environment3, CreateCoreWebView2CompositionController({}, {}), 9),
    SLOT(ICoreWebView2Environment3, CreateCoreWebView2PointerInfo({}), 10),
    SLOT(ICoreWebView2Environment4, GetAutomationProviderForWindow({}, {}), 11),
    SLOT(ICoreWebView2Environment5, add_BrowserProcessExited({}, {}), 12),
    SLOT(ICoreWebView2Environment5, remove_BrowserProcessExited({}), 13),
    SLOT(ICoreWebView2Environment6, CreatePrintSettings({}), 14),
    SLOT(ICoreWebView2Environment7, get_UserDataFolder({}), 15),
    SLOT(ICoreWebView2Environment8, add_ProcessInfosChanged({}, {}), 16),
    SLOT(ICoreWebView2Environment8, GetProcessInfos({}), 18),
    SLOT(ICoreWebView2Environment9, CreateContextMenuItem({}, {}, {}, {}), 19),
};

// Makes a real virtual call per row on a fake object and reads back which slot it used. A method
// missing from the declarations shows as indices that are one too low from that point on, in its
// own interface and in those derived from it, so the first failing row of a chain is the place to
// start looking.
TEST(Webview2Abi, MethodsSitAtThePublishedVtableIndices) {
    for (const auto& c : kSlotCases) {
        // ASSERT ends the whole test before the call, since a method at such an index would fetch
        // its function pointer from beyond the recording table.
        ASSERT_LT(c.expected, kRecordedSlots) << c.method;
        // A new recorder per row starts again with last at -1, so an index left by the previous
        // row cannot satisfy this one. The braces set only the table pointer and leave last to its
        // default.
        SlotRecorder object{kRecordingVtable.data()};
        // For Navigate the compiled call loads the table pointer from the object, takes entry 5
        // and jumps to record_slot<5>, which stores 5 in last. No WebView2 runtime takes part, so
        // this needs neither a browser nor a window.
        c.call(&object);
        EXPECT_EQ(object.last, c.expected) << c.method;
    }
}

// These structs cross the COM boundary as raw memory, so both sides must agree on the place of
// each field; a mismatch would compile and then read the wrong bytes.
TEST(Webview2Abi, StructLayoutsMatchThePublishedOffsets) {
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, A), 0u);
    // With A at 0 and B at 3, the four channels are single bytes with alpha first, which differs
    // from the order of a Win32 COLORREF.
    EXPECT_EQ(offsetof(COREWEBVIEW2_COLOR, B), 3u);
    EXPECT_EQ(offsetof(COREWEBVIEW2_PHYSICAL_KEY_STATUS, ScanCode), 4u);
    // From ScanCode at 4 to this field at 20 lie 16 bytes, four fields of 4 bytes each. Declaring
    // the flags as one-byte bool instead of BOOL would bring the offset down and fail here.
    EXPECT_EQ(offsetof(COREWEBVIEW2_PHYSICAL_KEY_STATUS, IsKeyReleased), 20u);
    // The token wraps a 64-bit integer, hence the alignment of 8; a token built from smaller parts
    // could have the same size and still differ here.
    EXPECT_EQ(alignof(EventRegistrationToken), 8u);
}

TEST(Webview2Abi, EnumValuesMatchThePublishedNumbers) {
    // The runtime passes these values as bare numbers. Where an enum counts up implicitly,
    // checking a late member also covers those before it: leaving one out would turn the expected
    // 12 of the first row into 11. The enums convert to int without a cast, so one table can hold
    // members of different types.
    const std::pair<int, int> cases[] = {
        {COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT, 12},
        {COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED, 9},
        {COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED, 18},
        {COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER, 16},
        {COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_DOWNLOAD_PROCESS_CRASHED, 29},
        {COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, 2},
        {COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP, 3},
        {COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU, 4},
        {COREWEBVIEW2_COOKIE_SAME_SITE_KIND_STRICT, 2},
        {COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS, 2},
    };
    // A failure prints just the two numbers, because the rows carry no name; the expected value is
    // what leads back to the row.
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

} // namespace
