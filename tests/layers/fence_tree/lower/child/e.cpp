#include "lower/a.h"
#include "e.h"
