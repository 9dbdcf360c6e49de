// The texts of the clipboard commands: what a CLIPWRITE line asks for, the
// JSON answers of the clipboard reads, the name of a read image's file, and
// the watch that turns sequence numbers into CLIPCHANGE lines. Plain code;
// the watch is used on the UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor::clipboard {

// The fields of a CLIPWRITE line, already unescaped, moved in (an image field
// may be many megabytes). Missing fields are empty.
struct WriteRequest {
    std::string text;
    std::string html;
    std::string image;
    std::string color;
    std::vector<std::string> paths; // never an empty one

    // The plain text to put: the text, or the colour when there is no text.
    const std::string& plain_text() const { return text.empty() ? color : text; }
};
WriteRequest write_request_of(std::vector<std::string> fields);

// Whether an image field is short enough to name a file: a Windows path has
// at most 32,767 UTF-16 units, each at most 3 bytes of UTF-8. A longer one
// is only ever Base64.
bool may_name_file(std::string_view image_field);

// What a read found; the texts are JSON already ("null" when absent).
struct ReadResult {
    std::string kind = "empty";
    std::string text = "null";
    std::string html = "null";
    std::string paths = "[]";
    std::string image = "null";
    std::string image_size = "null";
};
std::string count_answer(std::uint32_t sequence);
// The answer when the clipboard could not be opened.
std::string busy_answer(std::uint32_t sequence);
std::string read_answer(std::uint32_t sequence, const ReadResult& found);
std::string image_size_json(std::uint32_t width, std::uint32_t height);

// The file name (no folder) of the PNG a read saves for this sequence.
std::string image_file_name(std::uint32_t process_id, std::uint32_t sequence);

// The poll of a running watch: one CLIPCHANGE per new sequence number, not
// one per tick.
class Watch {
  public:
    // A watch starts from the number current then: earlier changes are not told.
    void start(std::uint32_t sequence) { last_seen_ = sequence; }
    // The CLIPCHANGE line when `sequence` differs from the last one seen;
    // `own_write` is the number this process's last write left.
    std::optional<std::string> poll(std::uint32_t sequence, std::uint32_t own_write);

  private:
    std::uint32_t last_seen_ = 0;
};

} // namespace zelkor::clipboard
