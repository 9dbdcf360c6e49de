// Built against the windows area alone: the launcher sits above it, so this
// include must not resolve.
#include "launcher/command_line.h"

int layer_probe_wrong_direction() {
    return 0;
}
