#include "child/e.h"
