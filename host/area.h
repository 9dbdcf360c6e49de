// A feature area once installed: built with the context by its `install`,
// owned by the area list for as long as the context lives. Its command handlers
// and seam subscribers capture the area object, never a global.
#pragma once

namespace zelkor::host {

class Area {
  public:
    Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    virtual ~Area() = default;
};

} // namespace zelkor::host
