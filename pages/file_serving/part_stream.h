// A read-only stream over one part of a file stream, so a closed range too
// long to copy into memory is read from the share as the runtime asks for it.
// Any thread: the runtime may read the body on a thread of its own.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "common/com_ptr.h"

namespace zelkor::file_serving {

// The `length` bytes of `file` from `start`; `file` is the stream's alone from
// now on (every read seeks it).
com_ptr<IStream> part_stream(com_ptr<IStream> file, std::uint64_t start, std::uint64_t length);

} // namespace zelkor::file_serving
