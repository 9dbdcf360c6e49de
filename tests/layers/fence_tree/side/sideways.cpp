#include "upper/b.h"
