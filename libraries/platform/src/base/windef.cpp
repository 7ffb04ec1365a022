// The basic types need no code; this unit keeps the library non-empty until
// the first interface arrives.
#include <platform/windef.h>
