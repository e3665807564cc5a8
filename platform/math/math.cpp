// Keeps the math folder a translation unit of its own so the library is never empty.
#include "platform/math/types.h"
