// The NOTIFY command's plain side: cutting its fields into a request, the toast
// XML with its buttons and reply box, the balloon texts, and the events a
// toast's activation sends. Standard C++ only; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::notifications {

struct NotifyRequest {
    std::string id;
    std::string title;
    std::string body;
    std::string subtitle;
    bool sound = false;  // the fifth field is exactly "1"
    std::string actions; // unescaped: a JSON array of button objects
};

// Missing fields are empty; only the actions are unescaped.
NotifyRequest notify_request_of(const std::vector<std::string>& fields);

// " & ' < > as entities; every other byte as it is.
std::string xml_escape(std::string_view text);

// The top-level objects of the actions text, braces included, in order. Only
// strings and braces are understood; a "}" with no object open is ignored, an
// object still open at the end is not one.
std::vector<std::string_view> scan_action_objects(std::string_view actions);

// The string value of the first "key" in the object: after the key's next ":"
// and any spaces and tabs a quoted text must start; \r \t \n and backslash +
// any other byte are undone. Nothing for no key, no colon, a value that is not
// a string or one that never ends.
std::optional<std::string> read_string_member(std::string_view object, std::string_view key);

// The object has "reply" and the first text after the colon that follows it
// starts with true.
bool is_reply_button(std::string_view object);

// What the buttons add to a toast: at most one reply box, then one action per
// button with a string id, for the first five such buttons (the toast schema
// takes no more); `dropped` counts the ones left out.
inline constexpr std::size_t kMaxToastActions = 5;
struct ToastActions {
    std::string input;
    std::vector<std::string> actions;
    std::size_t dropped = 0;
};
ToastActions toast_actions(std::string_view actions_text);

std::string toast_xml(const NotifyRequest& request);

inline constexpr std::string_view kActionPrefix = "action:";

// \ LF TAB CR as \\ \n \t \r, so a typed reply travels on one line.
std::string escape_reply(std::string_view reply);

// The event a toast's activation sends: "NOTIFYCLICK " + id for the body,
// "NOTIFYACTION " + id, TAB, button, TAB, escaped reply for a button.
std::string activation_line(std::string_view id, std::string_view arguments,
                            std::string_view reply);

// The balloon's szInfo, szInfoTitle and dwInfoFlags, in UTF-16 and already cut
// to what the fields hold (a surrogate pair is never split).
inline constexpr std::size_t kBalloonInfoUnits = 255;
inline constexpr std::size_t kBalloonTitleUnits = 63;
inline constexpr std::uint32_t kBalloonInfoIcon = 0x1; // NIIF_INFO
inline constexpr std::uint32_t kBalloonNoSound = 0x10; // NIIF_NOSOUND

struct BalloonTexts {
    std::wstring info;
    std::wstring title;
    std::uint32_t flags = kBalloonInfoIcon;
};
BalloonTexts balloon_texts(const NotifyRequest& request);

// The first `units` UTF-16 units, one fewer when the cut would leave half a
// surrogate pair.
std::wstring cut_utf16(std::wstring text, std::size_t units);

} // namespace zelkor::notifications
