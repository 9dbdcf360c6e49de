// A popup window's hold on the page's request: whatever becomes of its
// controller, the request is marked handled and its deferral completed exactly
// once, and the popups area hears when no browser was handed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/com_ptr.h"
#include "windows/secondary_windows.h"

namespace zelkor::windows {
namespace {

// One log shared by both fakes and the fallback callback, so a test can compare the order of calls
// across objects. It outlives each test, so every case clears it before making a new request.
std::vector<std::string> calls;

class FakeDeferral final : public com_object<FakeDeferral, ICoreWebView2Deferral> {
  public:
    HRESULT STDMETHODCALLTYPE Complete() override {
        calls.push_back("Complete");
        return S_OK;
    }
};

class FakeArgs final : public com_object<FakeArgs, ICoreWebView2NewWindowRequestedEventArgs> {
  public:
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
        calls.push_back("put_NewWindow");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        // The flag goes into the entry, so settling with FALSE would not match the expected
        // "put_Handled 1".
        calls.push_back(handled ? "put_Handled 1" : "put_Handled 0");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
        return E_NOTIMPL;
    }
};

// Builds a request whose three outward effects all land in calls. handed_over stays at its
// default; the handler tests below count on that meaning no browser was handed over, since they
// expect the fallback to run.
PopupRequest request_with_fallback() {
    PopupRequest request;
    request.args = com_ptr<ICoreWebView2NewWindowRequestedEventArgs>::adopt(new FakeArgs);
    request.deferral = com_ptr<ICoreWebView2Deferral>::adopt(new FakeDeferral);
    request.without_browser = [] { calls.push_back("without browser"); };
    return request;
}

TEST(PopupRequest, SettlesOnceAndReportsWhenNoBrowserWasHandedOver) {
    const struct {
        bool handed_over;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"put_Handled 1", "Complete", "without browser"}},
        {true, {"put_Handled 1", "Complete"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        PopupRequest request = request_with_fallback();
        // The flag must be set before settle, which reads it to decide whether the fallback runs
        // after the deferral is completed.
        request.handed_over = c.handed_over;
        request.settle();
        // The second call must add nothing: each expected list holds its entries once, so a repeat
        // would make the comparison fail.
        request.settle();
        EXPECT_EQ(calls, c.expected) << "handed over " << c.handed_over;
        // A settled request tests as false, which is how its holder can tell that nothing is left
        // to answer.
        EXPECT_FALSE(request);
    }
}

// The controller failed, or the handler was dropped before it came: the page
// is not left waiting either way.
TEST(PopupRequest, AFailedOrDroppedControllerRequestStillSettlesIt) {
    calls.clear();
    auto failed =
        make_com<SecCtrlHandler>("popup-unit-a", nullptr, false, false, request_with_fallback());
    // The failure is absorbed: Invoke still returns S_OK, and the request is settled within the
    // call, before the handler is released.
    EXPECT_EQ(failed->Invoke(E_FAIL, nullptr), S_OK);
    EXPECT_EQ(calls, (std::vector<std::string>{"put_Handled 1", "Complete", "without browser"}));
    // Releasing the handler after Invoke is the second chance to settle, so the count must stay at
    // three.
    failed.reset();
    EXPECT_EQ(calls.size(), 3u) << "settled once";

    calls.clear();
    auto dropped =
        make_com<SecCtrlHandler>("popup-unit-b", nullptr, false, false, request_with_fallback());
    // Moving the request into the handler must not settle it on the way. An empty log here shows
    // that the calls checked below come from the release alone.
    EXPECT_TRUE(calls.empty());
    dropped.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"put_Handled 1", "Complete", "without browser"}));

    calls.clear();
    // Without the last argument the handler holds an empty request, and neither the failure nor
    // the release may touch the log.
    auto plain = make_com<SecCtrlHandler>("unit-c", nullptr, false, false);
    EXPECT_EQ(plain->Invoke(E_FAIL, nullptr), S_OK);
    plain.reset();
    EXPECT_TRUE(calls.empty()) << "a window of WINOPEN has no request to settle";
}

} // namespace
} // namespace zelkor::windows
