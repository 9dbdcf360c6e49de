#include "pages/find_print/find_print_text.h"

#include "common/json_text.h"
#include "wire/wire_text.h"

namespace zelkor::find_print {

FindRequest parse_find_fields(const std::vector<std::string>& fields) {
    FindRequest request;
    if (!fields.empty()) request.term = fields[0];
    if (fields.size() > 1) request.forward = fields[1] != "0";
    if (fields.size() > 2) request.match_case = fields[2] == "1";
    return request;
}

std::string_view window_of_call(std::string_view call_id) {
    const std::size_t colon = call_id.find(':');
    if (colon == std::string_view::npos || colon == 0) return wire::kMainWindowId;
    return call_id.substr(0, colon);
}

std::string find_call(std::string_view find_script, const FindRequest& request) {
    std::string call(find_script);
    call += json_string(request.term);
    call += request.match_case ? ",true," : ",false,";
    call += request.forward ? "true)" : "false)";
    return call;
}

std::string find_answer(bool succeeded, std::string_view json) {
    if (!succeeded || json.empty() || json == "null") return std::string(kNotFound);
    return std::string(json);
}

PdfRequest pdf_request(std::string_view window_id, std::string_view reply_id,
                       std::string_view escaped_path) {
    PdfRequest request;
    request.window_id = window_id.empty() ? wire::kMainWindowId : window_id;
    request.reply_id = reply_id;
    request.path = wire::wire_unescape(escaped_path);
    return request;
}

std::string pdf_saved_reply(std::string_view path) {
    std::string reply = "{\"ok\":true,\"path\":";
    reply += json_string(path);
    reply += '}';
    return reply;
}

} // namespace zelkor::find_print
