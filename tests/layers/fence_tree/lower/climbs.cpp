#include "../upper/b.h"
