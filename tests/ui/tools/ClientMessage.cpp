// Sends one 32-bit client message to a window, as a window manager does:
//
//   client_message WINDOW TYPE DATA
//
// WINDOW is the window's id (decimal, or hexadecimal after 0x); TYPE and DATA
// are atom names, the message's type and its first data word. Exits with 0
// once the server has taken the message, 1 when it cannot be sent (Xlib's
// error handler reports a bad window and exits with 1), 2 for bad arguments.
#include <cstdio>
#include <cstdlib>

#include "tests/ui/tools/ClientMessage.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long window = argc == 4 ? std::strtoul(argv[1], &end, 0) : 0;
  if (argc != 4 || window == 0 || *end != '\0') {
    std::fprintf(stderr, "usage: %s WINDOW TYPE DATA\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  const Atom type = XInternAtom(display, argv[2], False);
  const Atom data = XInternAtom(display, argv[3], False);
  const Status sent = SendClientMessage(display, window, window, type, 32, long(data));
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
