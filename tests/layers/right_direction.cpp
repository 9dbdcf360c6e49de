// Built against the windows area alone: headers of its own layer and below.
#include "common/json_text.h"
#include "windows/window_registry.h"
#include "wire/wire_text.h"

int layer_probe_right_direction() {
    return static_cast<int>(zelkor::json_string("x").size());
}
