// The public header in a C++98 translation unit: callers on an older standard include it
// too, its layout checks included.
#include <korvel.h>
