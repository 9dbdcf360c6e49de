// The text rules of find in page and PDF: the FIND fields, the window a call
// id names, the call of the find script, what a find result answers, the PDF
// request and its replies. Standard C++ only; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelkor::find_print {

inline constexpr std::string_view kNotFound = "{\"found\":false}";
inline constexpr std::string_view kStopFindScript = "getSelection().removeAllRanges()";
inline constexpr std::string_view kStopFindAnswer = "true";

inline constexpr std::string_view kPdfFailed = "{\"ok\":false,\"error\":\"pdf failed\"}";
inline constexpr std::string_view kPdfFailedToStart =
    "{\"ok\":false,\"error\":\"pdf failed to start\"}";
inline constexpr std::string_view kPdfTooOld =
    "{\"ok\":false,\"error\":\"WebView2 runtime too old for PrintToPdf\"}";

struct FindRequest {
    std::string term; // byte for byte as it came: the runtime does not escape it
    bool forward = true;
    bool match_case = false;
};

// Field 0 the term, field 1 "0" for backward, field 2 "1" to match case;
// missing fields take the defaults.
FindRequest parse_find_fields(const std::vector<std::string>& fields);

// The window a call id names: the text before its first ":", "main" when it
// has none or that text is empty.
std::string_view window_of_call(std::string_view call_id);

// The find script (which ends with "(") called with the term as a JSON
// string, the case flag and the direction.
std::string find_call(std::string_view find_script, const FindRequest& request);

// What a find answers once its script ran: the script's JSON, unless the run
// failed or gave nothing or null.
std::string find_answer(bool succeeded, std::string_view json);

struct PdfRequest {
    std::string window_id; // "main" for the main window
    std::string reply_id;
    std::string path; // unescaped
};

// PDF and PDF@ as the command table cut them; the path still escaped.
PdfRequest pdf_request(std::string_view window_id, std::string_view reply_id,
                       std::string_view escaped_path);

// {"ok":true,"path":...}
std::string pdf_saved_reply(std::string_view path);

} // namespace zelkor::find_print
