// Sends a client message as a window manager does: to the client that made
// the target window (no event mask), the event naming the window given, its
// first data word the value given. Part of the tests of the X11 back end and
// of the window tour's helper program.
#pragma once

#include <X11/Xlib.h>

inline Status SendClientMessage(Display* display, Window target, Window named, Atom type, int format, long value) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = named;
  event.xclient.message_type = type;
  event.xclient.format = format;
  event.xclient.data.l[0] = value;
  event.xclient.data.l[1] = CurrentTime;
  return XSendEvent(display, target, False, NoEventMask, &event);
}
