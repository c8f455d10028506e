// The host knows the module only through its exports and the host item
// model. Compiled by CTest (label compile-fail) with the host's include
// path: case 0, the control, names the host's own header and must compile;
// case 1 names a module header and must not.
#if QUENDAL_CASE == 0
#include "host/host.h"
#elif QUENDAL_CASE == 1
#include "catalog/items.h"
#endif
