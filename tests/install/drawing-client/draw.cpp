// The drawing client of draw.c as a C++ program: the client header's C++
// side (its interfaces and exception classes) with the same drawing types.
#include "draw.c"
