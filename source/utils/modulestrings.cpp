#include "utils/modulestrings.h"

redov::String LoadModuleString(redov::Int32) { return redov::String(); }
