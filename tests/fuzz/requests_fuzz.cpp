// Fuzz target for the readers of the runtime's requests that share one shape,
// a text cut into TAB fields: DLG, CHROME, AUDIOTAP, SAY, CAPTURE and THUMB,
// SECRET, LOGIN and SHELL, and GET's keys; and for the audio engine's mix
// format and packets, which the tap converts. Each reader must keep what it
// promises on any text, and every reply formatted from what it read must be
// one JSON value on one line.
// The first byte picks the reader; the rest is the input.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "menus/bars/item_query.h"
#include "pages/dialogs/dialog_text.h"
#include "pages/kit/file_types.h"
#include "services/audio_tap/audio_tap_text.h"
#include "services/capture/capture_text.h"
#include "services/os/service_requests.h"
#include "services/queries/query_text.h"
#include "services/speech/speech_text.h"
#include "tests/fuzz/json_check.h"
#include "common/text_scan.h"
#include "common/utf8.h"
#include "windows/chrome/chrome_plan.h"
#include "windows/winopen_fields.h"
#include "wire/query_keys.h"
#include "wire/wire_text.h"

using namespace zelkor;

namespace {

// A reply that goes into a GOT line or an event.
void check_reply(std::string_view json) {
    // The grammar alone is not enough: JSON allows line breaks as white space between tokens, but
    // the reply has to stay on one line.
    if (!fuzz::is_json(json) || wire::has_line_break(json)) __builtin_trap();
}

// The result is a view, so the callers keep the split fields in a named vector for as long as they
// compare with it.
std::string_view field(const std::vector<std::string>& fields, std::size_t index) {
    return wire::field_or_empty(fields, index);
}

// Splits the text on its own and compares the request with those raw fields, then feeds the same
// fields to the helpers that build the box text, button label, prompt text, file filter and
// answer.
void dlg(std::string_view text) {
    const std::vector<std::string> fields = wire::split_tabs(text);
    const dialogs::DlgRequest request = dialogs::dlg_request(fields);
    static constexpr std::pair<std::string_view, dialogs::DlgKind> kKinds[] = {
        {"alert", dialogs::DlgKind::alert},   {"confirm", dialogs::DlgKind::confirm},
        {"prompt", dialogs::DlgKind::prompt}, {"save", dialogs::DlgKind::save},
        {"dir", dialogs::DlgKind::folder},    {"openmulti", dialogs::DlgKind::open_multi},
    };
    // A first field that is not in the table, an empty or missing one included, must be read as
    // open.
    dialogs::DlgKind expected = dialogs::DlgKind::open;
    for (const auto& [word, kind] : kKinds)
        if (field(fields, 0) == word) expected = kind;
    if (request.kind != expected || request.second != field(fields, 1) ||
        request.third != field(fields, 2) || request.fourth != field(fields, 3) ||
        request.fifth != field(fields, 4))
        __builtin_trap();

    // The heading falls back to the application's name only when the second field is empty. A
    // third field must end the text, after a blank line.
    const std::string box = dialogs::dlg_box_text(request.second, request.third, "App");
    if (!box.starts_with(request.second.empty() ? std::string_view("App") : request.second))
        __builtin_trap();
    if (!request.third.empty() && !box.ends_with("\n\n" + request.third)) __builtin_trap();

    // A label is shown literally: halving every "&&" gives back the text.
    const std::wstring label = dialogs::prepared_label(request.fourth, L"OK");
    if (request.fourth.empty() && label != L"OK") __builtin_trap();
    if (!request.fourth.empty()) {
        std::wstring halved;
        for (std::size_t at = 0; at < label.size(); ++at) {
            halved += label[at];
            if (label[at] == L'&') {
                // A single ampersand would mark an access key, so each one must come in a pair:
                // "Save && go" halves to "Save & go". One without its partner fails here.
                if (at + 1 >= label.size() || label[at + 1] != L'&') __builtin_trap();
                ++at;
            }
        }
        if (halved != to_utf16(request.fourth)) __builtin_trap();
    }

    // The prompt's edit is cut within the fuzzer's text, past a long run.
    const std::wstring entered =
        std::wstring(dialogs::kPromptTextLimit - 4, L'x') + to_utf16(request.third);
    // The run of x leaves room for four units of the third field, so even a short input reaches
    // the cut. The result must be a view of the same buffer, and may be one unit below the limit
    // where a surrogate pair would be split.
    const std::wstring_view fitted = dialogs::prompt_fitted_text(entered);
    if (fitted.size() > dialogs::kPromptTextLimit || fitted.data() != entered.data() ||
        fitted.size() < std::min(entered.size(), dialogs::kPromptTextLimit) - 1)
        __builtin_trap();
    // A high surrogate at the end counts as a broken pair only if something was cut off. A text
    // that fitted whole is not judged.
    if (!fitted.empty() && fitted.size() < entered.size() && fitted.back() >= 0xD800 &&
        fitted.back() <= 0xDBFF)
        __builtin_trap();

    // Splitting must lose nothing, empty pieces included: ",a" has to give "" and "a", or joining
    // with commas would not restore the field.
    const std::vector<std::wstring> extensions =
        page_kit::split_extensions(to_utf16(request.second));
    std::wstring joined;
    for (const std::wstring& extension : extensions) {
        if (extension.find(L',') != std::wstring::npos) __builtin_trap();
        // Compares addresses, not contents, because a later extension may equal the first one and
        // still needs its comma.
        if (&extension != &extensions.front()) joined += L',';
        joined += extension;
    }
    if (joined != to_utf16(request.second)) __builtin_trap();
    // Both helpers must agree on whether there is an extension at all, and the pattern must begin
    // with the one that first_extension picks.
    const std::wstring pattern = page_kit::extension_pattern(extensions);
    const std::wstring first = page_kit::first_extension(extensions);
    if (pattern.empty() != first.empty() ||
        !pattern.starts_with(first.empty() ? L"" : L"*." + first))
        __builtin_trap();

    // Whatever names the picker returns, the answer is one JSON value.
    const std::vector<std::string> paths(fields.begin() + std::min<std::size_t>(1, fields.size()),
                                         fields.end());
    // The fields after the first serve as the picked paths, so quotes, backslashes and control
    // characters reach the quoting. An input with one field gives no path at all.
    const std::string answer = dialogs::paths_answer(request.kind, paths);
    check_reply(answer);
    if (paths.empty() != (answer == "null")) __builtin_trap();
    // The shape follows the kind and not the count: open_multi answers with an array even for one
    // path, and the other kinds never do.
    if (!paths.empty() && (request.kind == dialogs::DlgKind::open_multi) != answer.starts_with('['))
        __builtin_trap();
    check_reply(dialogs::text_answer(request.third));
}

void chrome_fields(std::string_view text, bool main_window) {
    const std::vector<std::string> fields = wire::split_tabs(text);
    const chrome::ChromeRequest request = chrome::read_chrome(fields);
    // An empty field must read as no value, and any other as exactly its own text. Field 5 is not
    // compared here; it only goes into the debug text below.
    const auto matches = [&](const std::optional<std::string>& value, std::size_t index) {
        const std::string_view given = field(fields, index);
        return value ? *value == given && !given.empty() : given.empty();
    };
    if (!matches(request.frame, 0) || !matches(request.window_controls, 1) ||
        !matches(request.transparent, 2) || !matches(request.backdrop, 3) ||
        !matches(request.square_corners, 4) || !matches(request.menu, 6))
        __builtin_trap();

    const std::vector<chrome::ChromeStep> steps = chrome::chrome_steps(request, main_window);
    // A change to any of these four must end in one menu_bar_changed step, placed last, after the
    // steps it reports on. Window controls or a backdrop alone yield steps without it.
    const bool restyles =
        request.frame || request.menu || request.square_corners || request.transparent;
    std::size_t changed = 0;
    for (const chrome::ChromeStep& step : steps) {
        // Checks each step's operand, so that no field text can lead to a style bit or attribute
        // value outside the known set. Kinds without a rule of their own pass through default.
        switch (step.kind) {
        case chrome::StepKind::style_bits:
            if (step.bits != windows::kWsCaption && step.bits != windows::kWsSysMenu &&
                step.bits != windows::kWsMinimizeBox && step.bits != windows::kWsMaximizeBox)
                __builtin_trap();
            break;
        case chrome::StepKind::frameless_flag:
        case chrome::StepKind::square_flag:
            if (!main_window) __builtin_trap(); // a secondary window keeps no such flag
            break;
        case chrome::StepKind::corner_preference:
            if (step.value != chrome::kCornerDefault && step.value != chrome::kCornerDoNotRound)
                __builtin_trap();
            break;
        case chrome::StepKind::backdrop:
            if (step.value < chrome::kBackdropNone || step.value > chrome::kBackdropTransient)
                __builtin_trap();
            break;
        case chrome::StepKind::menu_bar_changed:
            ++changed;
            if (&step != &steps.back()) __builtin_trap();
            break;
        default:
            break;
        }
    }
    if (changed != (restyles ? 1u : 0u)) __builtin_trap();
    // With no field set there must be no step, so an empty request leaves the window as it is.
    if (steps.empty() != !(restyles || request.window_controls || request.backdrop))
        __builtin_trap();

    const chrome::ControlButtons buttons = chrome::window_controls(text);
    // Windows shows the minimize and maximize boxes only together with the system menu, so asking
    // for either must bring the menu along.
    if ((buttons.minimize || buttons.maximize) && !buttons.system_menu) __builtin_trap();
    const int hit = chrome::edge_hit_test(text);
    if (hit < 10 || hit > 17) __builtin_trap();
    const std::string debug = chrome::background_debug_text(field(fields, 5), field(fields, 2),
                                                            main_window, std::nullopt);
    // The debug text may carry a line break only if the input already had one; the formatter must
    // add none.
    if (wire::has_line_break(debug) && !wire::has_line_break(text)) __builtin_trap();
}

// The first byte puts one of the scopes in front of the fields, so that the
// fuzzer reaches the accepted request's fields at once.
void audio_tap_fields(std::string_view input) {
    if (input.empty()) return;
    // 0 puts "system" in front, 1 puts "app", and 2 leaves the fields as they came, so that
    // refused scopes are reached as well.
    const std::uint8_t scope_choice = static_cast<std::uint8_t>(input[0]) % 3;
    const std::string_view text = input.substr(1);
    const auto parts = wire::split_at_space(text);
    const std::string_view reply_id = parts ? parts->first : text;
    std::vector<std::string> fields =
        parts ? wire::split_tabs(parts->second) : std::vector<std::string>{};
    if (scope_choice < 2) fields.insert(fields.begin(), scope_choice ? "app" : "system");
    const auto request = audio_tap::audio_tap_request(reply_id, fields);
    const std::string_view scope = field(fields, 0);
    if (request.has_value() != (scope == "system" || scope == "app")) __builtin_trap();
    if (!request) return;
    // Both accepted words must come out as the scope "system"; "app" is not handed on as a scope
    // of its own.
    if (request->reply_id != reply_id || request->scope != "system" ||
        request->second_flag != (field(fields, 1) == "1"))
        __builtin_trap();
    // Whatever number the field holds, the interval must land within the limits, and an empty
    // field must give the default.
    if (request->interval < audio_tap::kMinInterval || request->interval > audio_tap::kMaxInterval)
        __builtin_trap();
    if (field(fields, 2).empty() && request->interval != audio_tap::kDefaultInterval)
        __builtin_trap();
}

// What the audio engine hands the tap: a mix format and a packet of frames.
void mix_packet(std::string_view input) {
    // The head takes thirteen bytes: six 16-bit words for the format and one byte for the float
    // flag. What follows is the packet.
    if (input.size() < 13) return;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(input[at]); };
    // Reads the low byte first, so 0x44 0xAC gives 0xAC44, which is 44100.
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8);
    };
    audio_tap::MixFormatFacts facts;
    facts.tag = word(0);
    facts.channels = word(2);
    facts.samples_per_sec = static_cast<std::uint32_t>(word(10)) << 16 | word(4);
    facts.bits_per_sample = word(6);
    facts.extra_size = word(8);
    facts.float_subformat = byte(12) & 1;
    const audio_tap::SampleFormat format = audio_tap::sample_format_of(facts);
    // A mix format may claim zero channels, but the result must not: the divisions by the channel
    // count below rely on this.
    if (format.channels <= 0) __builtin_trap();

    const std::string_view block = input.substr(13);
    // This is zero when the format has no bytes per sample. The frame count then comes from the
    // block's length, 0 to 7, and the packet is empty. Otherwise whole frames are taken, up to
    // 4096 samples: 2048 frames for stereo.
    const std::size_t frame_bytes = static_cast<std::size_t>(format.channels) *
                                    static_cast<std::size_t>(format.bytes_per_sample);
    // A packet of a few thousand samples at most keeps each run short.
    const std::size_t frames = std::min(frame_bytes ? block.size() / frame_bytes : block.size() % 8,
                                        4096 / static_cast<std::size_t>(format.channels));
    // An exact copy, so that a read past the packet's frames is caught.
    const std::vector<std::uint8_t> packet(
        block.begin(), block.begin() + static_cast<std::ptrdiff_t>(frames * frame_bytes));
    std::vector<std::int16_t> chunk;
    audio_tap::append_samples(chunk, packet.data(), frames, format);
    const std::size_t count = frames * static_cast<std::size_t>(format.channels);
    if (chunk.size() != count) __builtin_trap();
    // A null packet means silence. The call must append as many zero samples as the packet had and
    // leave the earlier ones in front of them.
    audio_tap::append_samples(chunk, nullptr, frames, format);
    if (chunk.size() != 2 * count ||
        std::any_of(chunk.begin() + static_cast<std::ptrdiff_t>(count), chunk.end(),
                    [](std::int16_t s) { return s != 0; }))
        __builtin_trap();

    const std::string line = audio_tap::chunk_line(chunk, format.rate, format.channels, frames);
    if (!line.starts_with("AUDIOTAP ") || wire::has_line_break(line)) __builtin_trap();
    // Drops the nine characters of "AUDIOTAP ". The first field must have the padded base64 length
    // of the 16-bit samples: 4 samples are 8 bytes, so (8 + 2) / 3 * 4 gives 12 characters.
    const std::vector<std::string> parts = wire::split_tabs(line.substr(9));
    if (parts.size() != 5 || parts[0].size() != (chunk.size() * 2 + 2) / 3 * 4 ||
        text_atoi(parts[3]) != static_cast<int>(chunk.size() / format.channels))
        __builtin_trap();
    for (const char c : parts[0])
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            __builtin_trap();
    check_reply(audio_tap::started_reply(format.rate, format.channels));

    // Silence over consecutive spans adds up to the silence over the whole,
    // for tick counts of years and rates the engine can have.
    const unsigned long long from = word(0) * 1000ull + byte(2);
    const unsigned long long mid = from + word(4);
    const unsigned long long to = mid + word(8) * 97ull;
    if (format.rate > 0 && format.rate <= (1 << 22) && to < (1ull << 38)) {
        // Rounding each span on its own could lose or gain a frame at mid, and over many chunks
        // the stream would drift from the clock.
        if (audio_tap::silence_frames(from, mid, format.rate) +
                audio_tap::silence_frames(mid, to, format.rate) !=
            audio_tap::silence_frames(from, to, format.rate))
            __builtin_trap();
    }
}

void say(std::string_view text) {
    const speech::SayRequest request = speech::say_request(text);
    const std::vector<std::string> fields = wire::split_tabs(text);
    if (request.text != wire::wire_unescape(field(fields, 0)) ||
        request.voice != wire::wire_unescape(field(fields, 1)))
        __builtin_trap();
    // A rate of zero or below means that none was given, so no engine rate may come back.
    const std::optional<int> rate = speech::sapi_rate(request.rate);
    if (rate.has_value() != (request.rate > 0)) __builtin_trap();
    if (rate && *rate < -10) __builtin_trap();
    // The lower bound of -10 is checked for every rate, the upper bound of 10 only for request
    // rates up to 1.
    if (rate && request.rate <= 1 && *rate > 10) __builtin_trap();
    // The record is filled from the input, so that text needing escapes reaches each of its
    // members.
    const speech::VoiceRecord voice{request.voice, request.text, std::string(field(fields, 2))};
    check_reply(speech::voices_json({&voice, 1}));
}

void capture_thumb(std::string_view text, std::size_t displays) {
    const int index = capture::display_index(text);
    // With two displays only 0 and 1 may pass, and with none no index does. The sign is tested
    // before the cast, which would turn -1 into a huge number.
    if (capture::is_display(index, displays) !=
        (index >= 0 && static_cast<std::size_t>(index) < displays))
        __builtin_trap();
    const capture::ThumbRequest request = capture::read_thumb_request(text);
    const std::vector<std::string> fields = wire::split_tabs(text);
    if (request.size < 1 || request.path != wire::wire_unescape(field(fields, 0))) __builtin_trap();
    if (fields.size() < 2 && request.size != capture::kDefaultThumbSize) __builtin_trap();
    // A negative index wraps to a large unsigned value here, which still has to print as one JSON
    // number.
    check_reply(capture::png_reply(request.path, static_cast<std::uint32_t>(index),
                                   static_cast<std::uint32_t>(request.size)));
}

void os_services(std::string_view text) {
    const std::vector<std::string> fields = wire::split_tabs(text);
    // The same text goes through the secret, login and shell readers in turn. In the secret and
    // shell requests the operation is compared raw, while the other fields are compared after
    // unescaping.
    const services::SecretRequest secret = services::secret_request(text);
    if (secret.op != field(fields, 0) || secret.service != wire::wire_unescape(field(fields, 1)) ||
        secret.account != wire::wire_unescape(field(fields, 2)) ||
        secret.value != wire::wire_unescape(field(fields, 3)))
        __builtin_trap();
    // The size is multiplied by 8 so that short inputs can pass the limit. A size equal to the
    // limit must still be accepted.
    const auto too_large = services::secret_too_large_reply(secret.value.size() * 8);
    if (too_large.has_value() != (secret.value.size() * 8 > services::kSecretLimit))
        __builtin_trap();
    if (too_large) check_reply(*too_large);
    check_reply(services::secret_value_reply(secret.value));
    check_reply(services::credential_write_failed_reply(static_cast<unsigned long>(text.size())));

    const services::LoginRequest login = services::login_request(text);
    const std::string name = services::executable_name(login.path);
    if (name.find_first_of("/\\") != std::string::npos || name.size() > login.path.size())
        __builtin_trap();
    // The name has to come back in lower case, at least for ASCII letters, because names are
    // compared exactly, as with "zkr.exe" below: "C:\ZKR.EXE" must be refused like its lower-case
    // form.
    for (const char c : name)
        if (c >= 'A' && c <= 'Z') __builtin_trap();
    if (login.path.empty() && services::can_be_login_item(login.path)) __builtin_trap();
    if (name == "zkr.exe" && services::can_be_login_item(login.path)) __builtin_trap();

    const services::ShellRequest shell = services::shell_request(text);
    if (shell.op != field(fields, 0) || shell.target != wire::wire_unescape(field(fields, 1)))
        __builtin_trap();
    // The target's number serves as the error code, which lets the input choose the value that
    // goes into the reply.
    check_reply(services::cannot_open_reply(text_atoi(shell.target)));
}

void get_key(std::string_view text) {
    const wire::Query query = wire::query_of(text);
    bool matched = false;
    // Walks the reader's own key table in order, so the order of the table decides between a key
    // and a longer one that begins with it. A prefix key takes any text that starts with it, the
    // others only the whole text.
    for (const wire::QueryKey& key : wire::query_keys()) {
        const bool fits = key.prefix ? text.starts_with(key.text) : text == key.text;
        if (!fits) continue;
        // The first key that fits takes the query, and hands on what follows it.
        if (query.kind != key.kind || query.argument != text.substr(key.text.size()) ||
            query.argument.data() != text.data() + key.text.size())
            __builtin_trap();
        matched = true;
        break;
    }
    if (!matched && query.kind != wire::QueryKind::unknown) __builtin_trap();

    // The window id may hold no colon and the parts must join back to the argument, so the split
    // is at the first colon: "3:a:b" gives "3" and "a:b".
    const menus::ItemAddress address = menus::item_address_of(query.argument);
    if (address.window_id.find(':') != std::string_view::npos) __builtin_trap();
    const bool has_colon = query.argument.find(':') != std::string_view::npos;
    if (std::string(address.window_id) + (has_colon ? ":" : "") + std::string(address.item_id) !=
        query.argument)
        __builtin_trap();
    check_reply(menus::item_json(menus::ItemState{std::string(address.item_id), true, false}));

    const std::string name = queries::frontmost_name(text);
    // The name must be one unbroken piece of the input, with no path separator in it.
    if (name.find_first_of("\\/") != std::string::npos || text.find(name) == std::string::npos)
        __builtin_trap();
    check_reply(queries::frontmost_json(name, static_cast<std::uint32_t>(text.size())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Remainders 7 and 8 both go to get_key. The higher bits of the same byte serve as parameters:
    // 1 and 136 both pick chrome_fields, but only 136 has the top bit set and tests the main
    // window.
    switch (data[0] % 9) {
    case 0:
        dlg(input);
        break;
    case 1:
        chrome_fields(input, data[0] & 0x80);
        break;
    case 2:
        audio_tap_fields(input);
        break;
    case 3:
        mix_packet(input);
        break;
    case 4:
        say(input);
        break;
    case 5:
        // The upper four bits give 0 to 15 displays: byte 5 means none, byte 50 means three.
        capture_thumb(input, data[0] >> 4);
        break;
    case 6:
        os_services(input);
        break;
    default:
        get_key(input);
    }
    return 0;
}
