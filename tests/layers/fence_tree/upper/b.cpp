#include "lower/a.h"
#include "upper/b.h"
#include <vector>
#include "generated_elsewhere.h"
