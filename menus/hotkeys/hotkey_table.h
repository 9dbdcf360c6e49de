// The hotkeys the runtime registered under its own names, and the outcome of
// each HKREG and HKUNREG: what to answer and what to print. The system calls
// are behind `HotkeySystem`, so the rules run without a desktop. Standard C++
// only; the table belongs to the UI thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "menus/kit/key_names.h"

namespace zelkor::hotkeys {

// MOD_NOREPEAT: a held combination is one press, not a stream of them.
inline constexpr unsigned kNoRepeat = 0x4000;
// RegisterHotKey's ids for applications end here.
inline constexpr int kLastHotkeyId = 0xBFFF;

inline constexpr std::string_view kNeedsOneKey = "needs exactly one known key plus modifiers";
inline constexpr std::string_view kSystemRefused =
    "the system refused it (another app may hold it)";

// One HKREG or HKUNREG: an empty combination only unregisters, an empty reply
// id asks for no answer.
struct HotkeyRequest {
    std::string name;
    std::string combination;
    std::string reply_id;
};

class HotkeySystem {
  public:
    virtual ~HotkeySystem() = default;
    virtual std::optional<menus::ComboKeys> keys_of(std::string_view combination) = 0;
    // RegisterHotKey's flag word and virtual key.
    virtual bool register_hotkey(int id, unsigned flags, std::uint16_t key) = 0;
    virtual void unregister_hotkey(int id) = 0;
};

struct HotkeyOutcome {
    std::optional<std::string> reply;      // the GOT JSON, when a reply id was given
    std::optional<std::string> diagnostic; // the standard error line of a failure
};

class HotkeyTable {
  public:
    HotkeyOutcome apply(const HotkeyRequest& request, HotkeySystem& system);
    // The name registered under a WM_HOTKEY id, if it is still live.
    std::optional<std::string> name_of(int id) const;
    std::size_t size() const { return names_.size(); }

  private:
    std::optional<int> next_id();

    std::map<int, std::string> names_;
    // Ids count up and are not reused while the count lasts (a WM_HOTKEY of
    // a removed registration may still be queued); a refused attempt still
    // uses its id up. Past the application range the next id from 1 up that
    // no registration holds is taken.
    int next_id_ = 1;
    int reuse_from_ = 1;
};

std::string hotkey_reply(std::optional<std::string_view> error);
std::string keystroke_reply(bool ok);

} // namespace zelkor::hotkeys
