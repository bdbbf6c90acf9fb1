#include "tools/bank_support.h"
