// Compiles every public header once on its own terms.
#include "veriri.h"
