// The owners in common/: each resource released exactly once, COM initialisation
// balanced only after a success, event registrations removed with their own
// token, and system exports looked up once per DLL. Real Win32 under Wine.
#include <windows.h>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "common/com_init.h"
#include "common/event_subscription.h"
#include "common/system_library.h"
#include "common/win_handles.h"

namespace zelkor {
namespace {

std::vector<int> closed_values;

struct CountingTraits {
    static int invalid() noexcept { return 0; }
    static void close(int v) noexcept { closed_values.push_back(v); }
};
using UniqueCounted = UniqueResource<CountingTraits>;

TEST(UniqueResource, ReleasesEachValueOnceWhateverPathItTakes) {
    closed_values.clear();
    {
        UniqueCounted a(1);
        UniqueCounted b(std::move(a)); // moved-from a holds nothing
        EXPECT_FALSE(a);
        UniqueCounted c(2);
        c = std::move(b); // 2 is released, c now holds 1
        EXPECT_EQ(closed_values, std::vector<int>{2});
        UniqueCounted d(3);
        EXPECT_EQ(d.release(), 3); // given up: never released here
        UniqueCounted e(4);
        e.reset(5);
        EXPECT_EQ(closed_values, (std::vector<int>{2, 4}));
    }
    EXPECT_EQ(closed_values, (std::vector<int>{2, 4, 5, 1}));
}

TEST(UniqueResource, WindowClassIsUnregisteredWithItsModule) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZelkorOwnerTestClass";
    WNDCLASSEXW found{};
    found.cbSize = sizeof found;
    {
        const UniqueWindowClass owned = register_window_class(wc);
        ASSERT_TRUE(owned);
        EXPECT_TRUE(GetClassInfoExW(wc.hInstance, wc.lpszClassName, &found));
        EXPECT_FALSE(register_window_class(wc)) << "a second registration of the same class";
    }
    EXPECT_FALSE(GetClassInfoExW(wc.hInstance, wc.lpszClassName, &found));
}

TEST(UniqueResource, RegistryKeyOpensOrStaysEmpty) {
    EXPECT_TRUE(open_registry_key(HKEY_CURRENT_USER, L"Software", KEY_READ));
    EXPECT_FALSE(
        open_registry_key(HKEY_CURRENT_USER, L"Software\\Zelkor\\No\\Such\\Key", KEY_READ));
}

// On a thread of its own, so the test's apartment is its own too.
TEST(ComInit, UninitialisesOnlyAfterASuccess) {
    std::thread([] {
        HRESULT hr = E_FAIL;
        UniqueComInit apartment = initialize_com(COINIT_APARTMENTTHREADED, hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_TRUE(apartment);
        {
            const UniqueComInit other_model = initialize_com(COINIT_MULTITHREADED, hr);
            EXPECT_EQ(hr, RPC_E_CHANGED_MODE);
            EXPECT_FALSE(other_model);
        }
        // Still initialised once: the failure above took nothing away.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        apartment.reset();
        // Fully uninitialised now, so another model is accepted.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
}

struct TestToken {
    long long value;
};

// A stand-in event source that records what is added and removed.
struct TestSource : IUnknown {
    ULONG refs = 1;
    HRESULT add_result = S_OK;
    long long next_token = 40;
    std::vector<IUnknown*> added;
    std::vector<long long> removed;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    virtual HRESULT STDMETHODCALLTYPE add_Thing(IUnknown* handler, TestToken* token) {
        if (FAILED(add_result)) return add_result;
        added.push_back(handler);
        token->value = ++next_token;
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE remove_Thing(TestToken token) {
        removed.push_back(token.value);
        return S_OK;
    }
};

using TestSubscription = EventSubscription<TestSource, TestToken>;

TestSubscription subscribe_to(TestSource& source, IUnknown* handler) {
    return subscribe(&source, &TestSource::add_Thing, &TestSource::remove_Thing, handler,
                     "subscribing in a test");
}

TEST(EventSubscription, RemovesItsOwnTokenOnceAndDropsTheSource) {
    TestSource source, handler;
    {
        TestSubscription first = subscribe_to(source, &handler);
        ASSERT_TRUE(first);
        EXPECT_EQ(source.added, std::vector<IUnknown*>{&handler});
        EXPECT_EQ(first.token().value, 41);
        EXPECT_EQ(source.refs, 2u) << "the subscription holds the source";
        TestSubscription moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_TRUE(source.removed.empty());
        // Assigning over a live subscription removes it first.
        moved = subscribe_to(source, &handler);
        EXPECT_EQ(source.removed, std::vector<long long>{41});
    }
    EXPECT_EQ(source.removed, (std::vector<long long>{41, 42}));
    EXPECT_EQ(source.refs, 1u);
}

TEST(EventSubscription, ReleasedOrFailedRegistrationsAreNeverRemoved) {
    TestSource source, handler;
    {
        TestSubscription kept = subscribe_to(source, &handler);
        kept.release();
        EXPECT_FALSE(kept);
        source.add_result = E_ACCESSDENIED;
        const TestSubscription failed = subscribe_to(source, &handler);
        EXPECT_FALSE(failed);
    }
    EXPECT_EQ(source.added.size(), 1u);
    EXPECT_TRUE(source.removed.empty());
    EXPECT_EQ(source.refs, 1u);
}

TEST(SystemLibrary, LoadsEachSystemDllOnceAndTypesItsExports) {
    const HMODULE user32 = system_library(L"user32.dll");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(system_library(L"USER32.DLL"), user32);
    EXPECT_EQ(user32, GetModuleHandleW(L"user32.dll"));
    EXPECT_EQ(system_library(L"zelkor-no-such-library.dll"), nullptr);

    using GetSystemMetricsFn = int WINAPI(int);
    auto* metrics = system_export<GetSystemMetricsFn>(L"user32.dll", "GetSystemMetrics");
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(metrics(SM_CXSCREEN), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(system_export<GetSystemMetricsFn>(L"user32.dll", "ZelkorNoSuchExport"), nullptr);
    EXPECT_EQ(system_export<GetSystemMetricsFn>(L"zelkor-no-such-library.dll", "Any"), nullptr);
    EXPECT_EQ(proc_address<GetSystemMetricsFn>(nullptr, "GetSystemMetrics"), nullptr);
}

} // namespace
} // namespace zelkor
