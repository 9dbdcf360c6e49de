/*
 * Checks the map from window ids to records and the functions that work on it, with plain integers
 * as handles so that no real window is needed. Each test builds its own registry from at and
 * main_at, then looks windows up, picks close targets, names popups or destroys a window. The
 * empty id and "main" name the same entry throughout. Teardown gets its side effects through
 * RecordingSteps, which logs them together with the registry's state at that moment.
 */
#include "windows/window_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelkor::windows {
namespace {

using Handle = std::uintptr_t;
using Record = WindowRecord<Handle, NoExtra, MainOnly<int>>;
using Registry = WindowRegistry<Record>;

Record at(Handle window) {
    Record r;
    r.window = window;
    return r;
}

// The filled main member is what sets this record apart; at leaves it empty, and the tests use it
// to recognise the main record after a lookup.
Record main_at(Handle window) {
    Record r = at(window);
    r.main.emplace();
    return r;
}

std::vector<std::string> walk(const Registry& registry) {
    std::vector<std::string> ids;
    for (const auto& [id, record] : registry)
        ids.push_back(id);
    return ids;
}

// "main" leads although "B" is the smaller byte, while "maia" and "mainx" sort as ordinary ids.
// "popup10" precedes "popup2" because bytes are compared, not numbers. All records share handle 1,
// so insertion does not require unique handles.
TEST(WindowRegistry, WalksIdsInUnsignedByteOrder) {
    Registry registry;
    // Inserted out of order; the main window comes first, then upper case
    // before lower case, a prefix before its extensions, and bytes >= 0x80
    // after ASCII (unsigned comparison).
    for (const char* id : {"b", "\xc3\xa9t\xc3\xa9", "a", "popup10", "B", "main", "ab", "popup2",
                           "mainx", "~", "maia"})
        ASSERT_TRUE(registry.insert(id, at(1)));
    EXPECT_EQ(walk(registry),
              (std::vector<std::string>{"main", "B", "a", "ab", "b", "maia", "mainx", "popup10",
                                        "popup2", "~", "\xc3\xa9t\xc3\xa9"}));
}

TEST(WindowRegistry, TakesTheMainRecordOnceAndRefusesDuplicates) {
    Registry registry;
    EXPECT_TRUE(registry.insert("main", main_at(1)));
    // The empty id is resolved to "main" before the duplicate check, so this second record is
    // refused.
    EXPECT_FALSE(registry.insert("", at(2))) << "the empty id is the main window's";
    EXPECT_TRUE(registry.insert("a", at(1)));
    EXPECT_FALSE(registry.insert("a", at(2)));
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.find("a")->window, 1u); // the first record stays
    EXPECT_TRUE(registry.find("")->main.has_value());
    // Extracting by the empty id removes the main entry and hands its record to the caller, after
    // which "main" is gone as well.
    EXPECT_TRUE(registry.extract("").mapped().main.has_value());
    EXPECT_FALSE(registry.contains("main"));
}

TEST(WindowRegistry, ThreeLookups) {
    Registry registry;
    registry.insert("b", at(20));
    registry.insert("a", at(10));
    registry.insert("c", at(20)); // a handle shared by two records: the first id wins
    registry.insert("main", main_at(5));

    const struct {
        std::string id;
        // Empty when the id names no window. "MAIN" is such a case: ids are case-sensitive, the
        // main window's included.
        std::optional<Handle> window;
        bool has_record;
    } by_id[] = {
        {"main", 5, true},
        {"", 5, true},
        {"a", 10, true},
        {"b", 20, true},
        {"zz", std::nullopt, false},
        {"MAIN", std::nullopt, false},
    };
    for (const auto& c : by_id) {
        EXPECT_EQ(window_of(c.id, registry), c.window) << c.id;
        EXPECT_EQ(registry.find(c.id) != nullptr, c.has_record) << c.id;
    }

    EXPECT_EQ(registry.id_of(10), "a");
    EXPECT_EQ(registry.id_of(20), "b");
    EXPECT_EQ(registry.id_of(5), "main");
    // An unknown handle gives the empty string, yet find reads the empty string as the main
    // window. A caller must check for it before using the result as an id.
    EXPECT_EQ(registry.id_of(99), "");
    EXPECT_TRUE(registry.find_window(5)->main.has_value());
    EXPECT_EQ(registry.find_window(99), nullptr);

    registry.extract("main"); // no-main-window mode: main ids name no window
    EXPECT_EQ(window_of("main", registry), std::nullopt);
    EXPECT_EQ(window_of("", registry), std::nullopt);
    EXPECT_EQ(window_of("a", registry), Handle{10});
}

// The main window is registered here and still yields no target under either of its names, so
// WINCLOSE cannot reach it.
TEST(WindowRegistry, WincloseTargetsOnlyRegisteredWindows) {
    Registry registry;
    registry.insert("a", at(10));
    registry.insert("main", main_at(5));
    EXPECT_EQ(winclose_target("a", registry), Handle{10});
    EXPECT_EQ(winclose_target("main", registry), std::nullopt);
    EXPECT_EQ(winclose_target("", registry), std::nullopt);
    EXPECT_EQ(winclose_target("gone", registry), std::nullopt);
}

TEST(WindowRegistry, PopupIdsCountOnAndSkipTakenIds) {
    Registry registry;
    registry.insert("popup2", at(1));
    registry.insert("popup3", at(1));
    // The caller owns the counter and the function advances it. The first call gives 1; the second
    // passes over the taken 2 and 3 and gives 4. The returned ids are not inserted, so it is the
    // counter alone that keeps the third call from giving popup4 again.
    std::uint32_t counter = 0;
    EXPECT_EQ(next_popup_id(counter, registry), "popup1");
    EXPECT_EQ(next_popup_id(counter, registry), "popup4");
    EXPECT_EQ(next_popup_id(counter, registry), "popup5");
    EXPECT_TRUE(is_popup_id("popup4"));
    EXPECT_FALSE(is_popup_id("pop"));
}

// Records the teardown and what the registry looked like at each step.
struct RecordingSteps {
    Registry* registry;
    std::vector<std::string> log;

    void release_menus(const std::string& id, Record& record) {
        log.push_back("menus " + id + (registry->contains(id) ? " registered" : " gone") +
                      " window=" + std::to_string(record.window));
    }
    void purge_tables(const std::string& id) {
        log.push_back("purge " + id + (registry->contains(id) ? " registered" : " gone"));
    }
    void send(const std::string& line) { log.push_back("send " + line); }
    // Gets the record and not the id, because the entry has already left the registry by then.
    void close_controller(Record& record) {
        log.push_back("close " + std::to_string(record.window));
    }
};

TEST(WindowRegistry, DestroyTearsDownInOrderAndFreesTheId) {
    Registry registry;
    Record r = at(10);
    registry.insert("a", std::move(r));
    registry.insert("b", at(20));

    RecordingSteps steps{&registry, {}};
    // Menus are released while the id is still registered; the entry then goes before the tables
    // are purged and WINCLOSED is sent, so whoever reacts to that line finds the id free. The
    // controller is closed last.
    EXPECT_TRUE(destroy_window(registry, Handle{10}, steps));
    EXPECT_EQ(steps.log, (std::vector<std::string>{
                             "menus a registered window=10", "purge a gone", "send WINCLOSED a",
                             "close 10", // the record outlives its entry
                         }));
    EXPECT_EQ(walk(registry), (std::vector<std::string>{"b"}));

    steps.log.clear();
    // The window is looked up by its handle, so a repeated destroy finds no record, returns false
    // and runs no step.
    EXPECT_FALSE(destroy_window(registry, Handle{10}, steps)); // a second time: nothing
    EXPECT_FALSE(destroy_window(registry, Handle{99}, steps));
    EXPECT_TRUE(steps.log.empty());

    EXPECT_TRUE(registry.insert("a", at(30))); // the id is free again
}

} // namespace
} // namespace zelkor::windows
