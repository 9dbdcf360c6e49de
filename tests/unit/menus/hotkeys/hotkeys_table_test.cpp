// The hotkey table's rules over a recording stand-in for the system: which ids
// are registered and removed, what is answered and what is printed.
#include "menus/hotkeys/hotkey_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelkor::hotkeys {
namespace {

// Registers what no other program holds, and records every call.
class RecordingSystem final : public HotkeySystem {
  public:
    // (flags, key) pairs another program holds, MOD_NOREPEAT aside.
    std::set<std::pair<unsigned, std::uint16_t>> held;
    // One line per call in the order made, refused registrations included, so that tests can check
    // order as well as content.
    std::vector<std::string> calls;

    // The character lookup always answers -1, so keys resolve only through the names the reader
    // knows itself, and the results do not depend on the machine's keyboard layout.
    std::optional<menus::ComboKeys> keys_of(std::string_view combination) override {
        return menus::combination_to_keys(combination, [](char32_t) -> std::int16_t { return -1; });
    }
    // The MOD_NOREPEAT bit is masked off before the lookup. With {6, 120} held, a request with
    // flags 0x4006 and key 120 is reduced to {6, 120} and refused. Ids already registered are not
    // checked here.
    bool register_hotkey(int id, unsigned flags, std::uint16_t key) override {
        const bool ok = !held.contains({flags & ~0x4000u, key});
        char text[64];
        std::snprintf(text, sizeof text, "register %d 0x%x %u%s", id, flags, unsigned{key},
                      ok ? "" : " refused");
        calls.push_back(text);
        return ok;
    }
    void unregister_hotkey(int id) override { calls.push_back("unregister " + std::to_string(id)); }
};

// The replies are compared as whole strings, so spacing and field order count too.
const std::string kOk = "{\"ok\":true}";
const std::string kNeedsOneKeyReply =
    "{\"ok\":false,\"error\":\"needs exactly one known key plus modifiers\"}";
const std::string kRefusedReply =
    "{\"ok\":false,\"error\":\"the system refused it (another app may hold it)\"}";

TEST(HotkeyTable, RegisteringANameAgainReplacesItsRegistration) {
    HotkeyTable table;
    RecordingSystem system;
    // The fields are name, combination and reply id. RegisterHotKey refuses a combination that is
    // already registered, so repeating one works only if the old id is removed first. This system
    // would accept either order; the recorded calls are what prove it.
    const HotkeyOutcome first = table.apply({"launcher", "ctrl+alt+k", "r1"}, system);
    const HotkeyOutcome second = table.apply({"launcher", "ctrl+alt+k", "r2"}, system);

    EXPECT_EQ(first.reply, kOk);
    EXPECT_EQ(second.reply, kOk);
    EXPECT_FALSE(first.diagnostic);
    EXPECT_FALSE(second.diagnostic);
    // MOD_NOREPEAT | MOD_CONTROL | MOD_ALT, 'K'; the old id goes before the
    // new one is made.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"register 1 0x4003 75", "unregister 1",
                                                      "register 2 0x4003 75"}));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_FALSE(table.name_of(1));
    EXPECT_EQ(table.name_of(2), "launcher");
}

TEST(HotkeyTable, FailuresAnswerAndPrintTheirError) {
    struct Case {
        const char* combination;
        std::string reply;
        const char* error;
    };
    // Two plain keys, no key, an unknown key and a modifier alone fail while the combination is
    // read. Only the last case gets as far as the system, which refuses it.
    const Case cases[] = {
        {"a+b", kNeedsOneKeyReply, "needs exactly one known key plus modifiers"},
        {"ctrl+", kNeedsOneKeyReply, "needs exactly one known key plus modifiers"},
        {"ctrl+nokey", kNeedsOneKeyReply, "needs exactly one known key plus modifiers"},
        {"shift", kNeedsOneKeyReply, "needs exactly one known key plus modifiers"},
        {"ctrl+shift+f9", kRefusedReply, "the system refused it (another app may hold it)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combination);
        HotkeyTable table;
        RecordingSystem system;
        system.held.insert({2 | 4, 120}); // ctrl+shift+f9
        const HotkeyOutcome outcome = table.apply({"n", c.combination, "r"}, system);
        EXPECT_EQ(outcome.reply, c.reply);
        // The printed line quotes the combination as it was given, carries the same error text as
        // the reply and brings its own line end.
        EXPECT_EQ(outcome.diagnostic, "zelkor: hotkey \"" + std::string(c.combination) +
                                          "\" not registered: " + c.error + "\n");
        EXPECT_EQ(table.size(), 0u);
    }
}

TEST(HotkeyTable, OnlyAttemptsPastTheKeyReaderUseIdsUp) {
    HotkeyTable table;
    RecordingSystem system;
    system.held.insert({2, 'Q'});
    table.apply({"bad", "ctrl+nokey", "r"}, system);   // not read: no id
    table.apply({"held", "ctrl+q", "r"}, system);      // refused: id 1 used up
    table.apply({"good", "alt+shift+1", "r"}, system); // id 2
    // The unreadable combination leaves no call at all. 0x4002 is MOD_NOREPEAT with Ctrl and 81 is
    // 'Q'; 0x4005 is MOD_NOREPEAT with Alt (1) and Shift (4), and 49 is '1'.
    EXPECT_EQ(system.calls,
              (std::vector<std::string>{"register 1 0x4002 81 refused", "register 2 0x4005 49"}));
    EXPECT_FALSE(table.name_of(1));
    EXPECT_EQ(table.name_of(2), "good");
}

// RegisterHotKey takes application ids from 0x0000 to 0xBFFF only.
class RangeCheckingSystem final : public HotkeySystem {
  public:
    std::set<int> live;
    // Also receives ids that are in range but still live, so an empty list proves both that the
    // range was kept and that no live id was reused.
    std::vector<int> out_of_range;
    // Counts successful registrations and is not lowered when one is removed.
    int registered = 0;

    std::optional<menus::ComboKeys> keys_of(std::string_view combination) override {
        return menus::combination_to_keys(combination, [](char32_t) -> std::int16_t { return -1; });
    }
    bool register_hotkey(int id, unsigned, std::uint16_t) override {
        if (id < 0 || id > 0xBFFF || live.contains(id)) {
            out_of_range.push_back(id);
            return false;
        }
        live.insert(id);
        ++registered;
        return true;
    }
    void unregister_hotkey(int id) override { live.erase(id); }
};

TEST(HotkeyTable, PastTheApplicationRangeFreedIdsAreTakenAgain) {
    HotkeyTable table;
    RangeCheckingSystem system;
    // Takes id 1 and holds it throughout, so that the search for free ids later meets one that is
    // in use.
    ASSERT_EQ(table.apply({"kept", "ctrl+1", "r"}, system).reply, kOk);
    ASSERT_EQ(table.name_of(1), "kept");
    // Registering one name again and again frees an id each time.
    const int rounds = 0xBFFF + 100;
    int refused = 0;
    // 0xBFFF is 49151, which makes 49251 rounds. Counting up from 2, the first 49150 rounds use up
    // the range and the last 101 succeed only with ids freed before.
    for (int round = 0; round < rounds; ++round)
        if (table.apply({"again", "ctrl+2", "r"}, system).reply != kOk) ++refused;
    EXPECT_EQ(refused, 0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(system.out_of_range.empty())
        << system.out_of_range.size() << " ids outside the range or live, the first "
        << system.out_of_range.front();
    EXPECT_EQ(system.registered, rounds + 1);
    EXPECT_EQ(table.name_of(1), "kept") << "a live id is never handed out again";
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(system.live.size(), 2u);
}

TEST(HotkeyTable, AFailedRegistrationStillRemovesTheOldOne) {
    HotkeyTable table;
    RecordingSystem system;
    table.apply({"launcher", "ctrl+alt+k", "r1"}, system);
    // The old registration goes before the new combination is read. The failed attempt therefore
    // leaves the name without a hotkey instead of keeping ctrl+alt+k.
    const HotkeyOutcome outcome = table.apply({"launcher", "ctrl+", "r2"}, system);
    EXPECT_EQ(outcome.reply, kNeedsOneKeyReply);
    EXPECT_EQ(system.calls, (std::vector<std::string>{"register 1 0x4003 75", "unregister 1"}));
    EXPECT_EQ(table.size(), 0u);
}

TEST(HotkeyTable, UnregisteringRemovesOnlyThatNameAndAnswersWhenAsked) {
    HotkeyTable table;
    RecordingSystem system;
    table.apply({"a", "ctrl+1", "r"}, system);
    table.apply({"b", "ctrl+2", "r"}, system);
    // Clears the two registrations so that the next check sees only what unregistering does.
    system.calls.clear();

    // HKUNREG: no reply id, nothing answered.
    const HotkeyOutcome unreg = table.apply({"a", "", ""}, system);
    EXPECT_FALSE(unreg.reply);
    EXPECT_FALSE(unreg.diagnostic);
    // Id 1 belongs to "a"; "b" keeps id 2 and is not registered anew.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"unregister 1"}));
    EXPECT_EQ(table.name_of(2), "b");

    // An HKREG with an empty combination only unregisters, and answers ok.
    EXPECT_EQ(table.apply({"b", "", "r9"}, system).reply, kOk);
    EXPECT_EQ(table.size(), 0u);

    // An unknown name touches nothing.
    system.calls.clear();
    const HotkeyOutcome unknown = table.apply({"nobody", "", ""}, system);
    EXPECT_FALSE(unknown.reply);
    EXPECT_TRUE(system.calls.empty());
}

TEST(HotkeyTable, NoReplyIdNoReplyButTheLineStillPrints) {
    HotkeyTable table;
    RecordingSystem system;
    // The empty third field means that nobody waits for an answer. The hotkey is still registered,
    // as the name check at the end shows.
    EXPECT_FALSE(table.apply({"x", "ctrl+alt+j", ""}, system).reply);
    const HotkeyOutcome failed = table.apply({"y", "a+b", ""}, system);
    EXPECT_FALSE(failed.reply);
    EXPECT_TRUE(failed.diagnostic);
    EXPECT_EQ(table.name_of(1), "x");
}

TEST(KeystrokeReply, SaysWhetherTheInputWentIn) {
    // Only "ok" follows the argument; "trusted" is true in both replies.
    EXPECT_EQ(keystroke_reply(true), "{\"ok\":true,\"trusted\":true}");
    EXPECT_EQ(keystroke_reply(false), "{\"ok\":false,\"trusted\":true}");
}

} // namespace
} // namespace zelkor::hotkeys
