/* The installed client header alone, which the install test compiles as C and
 * as C++ in each language version a client may use, every warning an error. */
#include <velmapi.h>

int main(void) { return 0; }
