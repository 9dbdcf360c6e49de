// Fuzz target for the answers the runtime gives to the launcher's questions
// and the books that wait for them: NAVR against the navigation policy,
// POPUPR against the popup queries, and the end of SAYs against the
// utterance book. The input is a script of events, each in any order and with
// any id or decision text. Every question is settled once: a pending id's
// answer settles it with one outcome, any other answer does nothing at all;
// the timers each book holds are the ones it started and did not kill; and
// every line it sends is one line.
// The first byte picks the book; the rest is the script.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_url.h"
#include "pages/navigation/navigation_policy.h"
#include "services/speech/speech_text.h"
#include "tests/fuzz/json_check.h"
#include "windows/popups/popup_policy.h"
#include "wire/wire_text.h"

using namespace zelkor;

namespace {

class Script {
  public:
    explicit Script(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    std::uint8_t byte() { return done() ? 0 : static_cast<std::uint8_t>(bytes_[at_++]); }
    // Up to 15 bytes as they are.
    std::string text() {
        const std::size_t length = byte() % 16;
        std::string out(bytes_.substr(at_, length));
        at_ += out.size();
        return out;
    }
    // One of `pool`, or now and then a text of the script's own.
    template <std::size_t N> std::string pick(const std::string_view (&pool)[N]) {
        const std::uint8_t choice = byte();
        return choice < 0xE0 ? std::string(pool[choice % N]) : text();
    }
    // A window id from a wire field, or a URL from the browser: never a raw
    // TAB or line break.
    template <std::size_t N> std::string field(const std::string_view (&pool)[N]) {
        std::string out = pick(pool);
        std::erase_if(out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
        return out;
    }
    template <typename T> const T* element(const std::vector<T>& items) {
        return items.empty() ? nullptr : &items[byte() % items.size()];
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

constexpr std::string_view kWindows[] = {"main", "w1", "gone"};
constexpr std::string_view kUrls[] = {"https://a.test/", "http://b.test/x", "file:///C:/c.html",
                                      "about:blank",     "zoommtg://join",  "file:x"};
constexpr std::string_view kNavDecisions[] = {"allow", "deny", "external", ""};
constexpr std::string_view kPopupIds[] = {"-", "pw1", "pw2"};
constexpr std::string_view kPolicies[] = {"window", "external", "deny", "ask"};
constexpr std::string_view kPopupDecisions[] = {"window", "external", "deny", ""};

// Timers as SetTimer hands them out: a freed id may come back; some fail.
class Timers {
  public:
    std::uintptr_t start() {
        if (fail_next_) {
            fail_next_ = false;
            return 0;
        }
        std::uintptr_t id = 1;
        while (live_.count(id))
            ++id;
        live_.insert(id);
        last_ = id;
        return id;
    }
    void kill(std::uintptr_t id) {
        if (!live_.erase(id)) __builtin_trap(); // a timer not ours, or already gone
    }
    // The platform kills a timer as it fires, then tells its owner.
    std::uintptr_t fire(Script& script) {
        if (live_.empty()) return 0;
        auto it = live_.begin();
        std::advance(it, script.byte() % live_.size());
        const std::uintptr_t id = *it;
        live_.erase(it);
        return id;
    }
    std::size_t live() const { return live_.size(); }
    std::uintptr_t take_last() { return std::exchange(last_, 0); }
    void fail_next() { fail_next_ = true; }

  private:
    std::set<std::uintptr_t> live_;
    std::uintptr_t last_ = 0;
    bool fail_next_ = false;
};

struct NavFake final : pages::NavEffects {
    Timers timers;
    std::uint64_t clock = 5000;
    std::vector<std::string> lines, opened, issued;

    std::uint64_t now_ms() override { return clock; }
    pages::TimerId start_timer(unsigned) override { return timers.start(); }
    void kill_timer(pages::TimerId id) override { timers.kill(id); }
    void send(const std::string& line) override { lines.push_back(line); }
    void open_external(const std::string& url) override { opened.push_back(url); }
    bool has_webview(const std::string& window) override { return window != "gone"; }
    void reissue(const std::string&, const std::string& url, bool) override {
        issued.push_back(url);
    }
    std::size_t effects() const { return lines.size() + opened.size() + issued.size(); }
};

void navigation(Script& script) {
    NavFake fx;
    pages::NavPolicy policy(fx);
    std::map<std::string, pages::TimerId> pending; // question id -> its reply timer
    std::vector<std::string> asked;

    const auto take_questions = [&](std::size_t from) {
        for (std::size_t i = from; i < fx.lines.size(); ++i) {
            const std::string& line = fx.lines[i];
            if (wire::has_line_break(line)) __builtin_trap();
            if (line.starts_with("NAVQ ")) {
                const std::string id = line.substr(5, line.find(' ', 5) - 5);
                if (pending.count(id)) __builtin_trap(); // an id is never asked twice
                pending[id] = fx.timers.take_last();
                asked.push_back(id);
            } else if (!line.starts_with("NAV ") || !fuzz::is_json(line.substr(4))) {
                __builtin_trap();
            }
        }
    };
    const auto fire = [&](pages::TimerId id) {
        if (!id) return;
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->second == id) {
                pending.erase(it); // its silence settles it
                break;
            }
        policy.on_timer(id);
    };

    while (!script.done()) {
        const std::size_t lines_before = fx.lines.size();
        const std::size_t opened_before = fx.opened.size();
        fx.timers.take_last();
        switch (script.byte() % 9) {
        case 0: {
            const std::string window = script.field(kWindows);
            const std::string url = script.field(kUrls);
            const auto kind = static_cast<pages::NavKind>(script.byte() % 3);
            policy.on_starting(window, url, script.byte(), kind);
            break;
        }
        case 1: {
            const std::string window = script.field(kWindows);
            policy.on_external_scheme(window, script.field(kUrls));
            break;
        }
        case 2: {
            const std::string* known = script.element(asked);
            const std::string id = known && script.byte() % 4 ? *known : script.text();
            const std::string decision = script.pick(kNavDecisions);
            const bool was_pending = pending.erase(id) > 0;
            const std::size_t effects = fx.effects();
            const std::size_t timers = fx.timers.live();
            policy.answer(id, decision);
            if (!was_pending && (fx.effects() != effects || fx.timers.live() != timers))
                __builtin_trap();
            break;
        }
        case 3:
            fire(fx.timers.fire(script));
            break;
        case 4: {
            const std::string window = script.field(kWindows);
            const std::uint64_t nav_id = script.byte();
            const bool success = script.byte() & 1;
            policy.on_completed(window, nav_id, success, script.byte() % 16, script.field(kUrls));
            break;
        }
        case 5:
            policy.forget_window(script.field(kWindows));
            break;
        case 6:
            fx.clock += script.byte() * 100u;
            break;
        case 7: // a reissued navigation's own start
            if (const std::string* url = script.element(fx.issued))
                policy.on_starting(script.field(kWindows), *url, script.byte(),
                                   pages::NavKind::new_document);
            break;
        default:
            fx.timers.fail_next();
        }
        take_questions(lines_before);
        for (std::size_t i = opened_before; i < fx.opened.size(); ++i)
            if (!pages::safe_external_url(fx.opened[i])) __builtin_trap();
        if (policy.pending_questions() != pending.size() ||
            policy.live_timers() != fx.timers.live())
            __builtin_trap();
    }

    // Every timer runs out (each one fired starts at most one more, and a
    // reissue's watchdogs stop after a few attempts): only questions that
    // never had a timer still wait.
    const std::size_t rounds = 8 * (fx.timers.live() + 1);
    for (std::size_t round = 0; round < rounds && fx.timers.live(); ++round) {
        const std::size_t lines_before = fx.lines.size();
        Script first("");
        fire(fx.timers.fire(first));
        take_questions(lines_before);
    }
    if (fx.timers.live() || policy.live_timers()) __builtin_trap();
    for (const auto& [id, timer] : pending)
        if (timer) __builtin_trap();
    if (policy.pending_questions() != pending.size()) __builtin_trap();
}

struct PopupFake final : popups::PopupEffects {
    Timers timers;
    std::vector<std::string> lines, opened, shown, closed;

    popups::TimerId start_timer(unsigned) override { return timers.start(); }
    void kill_timer(popups::TimerId id) override { timers.kill(id); }
    void send(const std::string& line) override { lines.push_back(line); }
    void open_external(const std::string& url) override { opened.push_back(url); }
    void show_window(const std::string& id) override { shown.push_back(id); }
    void close_window(const std::string& id) override { closed.push_back(id); }
};

void popup_answers(Script& script) {
    PopupFake fx;
    popups::PopupQueries queries(fx);
    struct Question {
        std::string popup_id;
        popups::TimerId timer;
    };
    std::map<std::string, Question> pending;
    std::vector<std::string> asked;
    std::set<std::string> shown;

    while (!script.done()) {
        const std::size_t lines_before = fx.lines.size();
        const std::size_t opened_before = fx.opened.size();
        const std::size_t shown_before = fx.shown.size();
        const std::size_t closed_before = fx.closed.size();
        std::size_t settled = 0; // POPUP lines this event must send
        fx.timers.take_last();
        switch (script.byte() % 7) {
        case 0: {
            const std::string popup_id = script.field(kPopupIds);
            const std::string url = script.field(kUrls);
            const std::string id = queries.ask(popup_id, "main", url, script.field(kPolicies));
            const popups::TimerId timer = fx.timers.take_last();
            if (id.empty() != (timer == 0) || pending.count(id)) __builtin_trap();
            if (timer) {
                pending[id] = {popup_id, timer};
                asked.push_back(id);
            } else {
                settled = 1;
            }
            break;
        }
        case 1:
            queries.decide_now(script.field(kUrls));
            settled = 1;
            break;
        case 2:
        case 3: {
            const std::string popup_id = script.field(kPopupIds);
            const bool failed = script.byte() & 1;
            // The window's first question in id order is settled, as the
            // queries keep them; without one, a failed browser reports its
            // shown popup again.
            auto waiting = pending.end();
            if (popup_id != popups::kNoWindow)
                for (auto it = pending.begin(); it != pending.end(); ++it)
                    if (it->second.popup_id == popup_id) {
                        waiting = it;
                        break;
                    }
            if (waiting != pending.end()) {
                pending.erase(waiting);
                settled = 1;
            } else if (failed && shown.erase(popup_id)) {
                settled = 1;
            }
            if (!failed) shown.erase(popup_id);
            if (failed)
                queries.browser_failed(popup_id);
            else
                queries.window_closed(popup_id);
            break;
        }
        case 4: {
            const std::string* known = script.element(asked);
            const std::string id = known && script.byte() % 4 ? *known : script.text();
            settled = pending.erase(id);
            queries.answer(id, script.pick(kPopupDecisions));
            break;
        }
        case 5:
            if (const popups::TimerId id = fx.timers.fire(script)) {
                for (auto it = pending.begin(); it != pending.end(); ++it)
                    if (it->second.timer == id) {
                        pending.erase(it);
                        settled = 1;
                        break;
                    }
                queries.on_timer(id);
            }
            break;
        default:
            fx.timers.fail_next();
        }
        std::size_t reports = 0;
        for (std::size_t i = lines_before; i < fx.lines.size(); ++i) {
            const std::string& line = fx.lines[i];
            if (wire::has_line_break(line)) __builtin_trap();
            if (line.starts_with("POPUP ")) {
                if (!fuzz::is_json(line.substr(6))) __builtin_trap();
                ++reports;
            } else if (!line.starts_with("POPUPQ ")) {
                __builtin_trap();
            }
        }
        if (reports != settled) __builtin_trap();
        if (fx.shown.size() + fx.closed.size() - shown_before - closed_before > reports)
            __builtin_trap();
        for (std::size_t i = opened_before; i < fx.opened.size(); ++i)
            if (!is_web_url(fx.opened[i])) __builtin_trap();
        for (std::size_t i = shown_before; i < fx.shown.size(); ++i) {
            if (fx.shown[i] == popups::kNoWindow) __builtin_trap();
            shown.insert(fx.shown[i]);
        }
        if (queries.pending() != pending.size() || queries.live_timers() != fx.timers.live() ||
            queries.shown() != shown.size())
            __builtin_trap();
    }
}

// SAYs, SAYSTOP and the voice's stream events in any order: each SAY is
// answered once, completed only when no later SAY cut it off.
void utterances(Script& script) {
    speech::UtteranceBook book;
    std::map<std::string, bool> waiting; // reply id -> cut off
    std::set<std::string> answered;
    std::uint32_t stream = 1;
    int said = 0;
    const auto settle = [&](const std::vector<speech::UtteranceBook::Answer>& answers) {
        for (const auto& answer : answers) {
            const auto it = waiting.find(answer.reply_id);
            if (it == waiting.end() || !answered.insert(answer.reply_id).second) __builtin_trap();
            if (answer.json != speech::kSayCutOff &&
                (answer.json != speech::kSayCompleted || it->second))
                __builtin_trap();
            waiting.erase(it);
        }
    };
    while (!script.done()) {
        const std::uint8_t op = script.byte();
        switch (op % 4) {
        case 0: {
            for (auto& [id, cut_off] : waiting)
                cut_off = true;
            const std::string id = "s" + std::to_string(++said);
            waiting[id] = false;
            stream += script.byte() % 3;
            book.spoken(id, stream);
            break;
        }
        case 1:
            settle(book.stopped());
            if (!waiting.empty()) __builtin_trap();
            break;
        case 2:
            settle(book.stream_started(stream - script.byte() % 4));
            break;
        default:
            settle(book.stream_ended(stream - script.byte() % 4));
        }
        if (book.waiting() != waiting.size()) __builtin_trap();
    }
    settle(book.stopped());
    if (!waiting.empty() || answered.size() != static_cast<std::size_t>(said)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Script script(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    switch (data[0] % 3) {
    case 0:
        navigation(script);
        break;
    case 1:
        popup_answers(script);
        break;
    default:
        utterances(script);
    }
    return 0;
}
