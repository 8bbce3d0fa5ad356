// A client that uses both libraries from an exit handler. The handler is
// registered before the first call into either library, so whatever the
// libraries make on first use is made after it, and whatever of that were
// destroyed at exit would be gone before the handler runs. main creates a
// raster, draws it through Raster2Dc and a raster view into a device context,
// draws text and releases everything, which makes all the libraries make on
// first use; the handler does it all again on a raster file of its own and
// checks that no drawing object is left. Exits 0 when every step held; when
// one does not, the process ends with 1 and a message.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/threads/ClientSteps.h"

namespace {

constexpr client::TPlane kPlane = {90, 70, 40};

char folder[] = "/tmp/velm-exit-XXXXXX";

// Draws a raster file of the name in the folder, and text, and releases it all.
bool UseTheLibraries(const std::string& where, const char* name) {
  const int32_t objects = GdiObjectCount();
  const std::string path = std::string(folder) + "/" + name;
  bool held = client::WriteRaster(where, path, kPlane);
  {
    TTestDc dc(kPlane.width, kPlane.height);
    held = held && client::DrawsRaster(where, path, kPlane, dc, nullptr, client::Grey) && client::DrawsText(where, dc);
  }
  std::remove(path.c_str());
  if (held && GdiObjectCount() != objects) return client::Fail(where, "drawing objects were left");
  return held;
}

void AtExit() {
  const bool held = UseTheLibraries("exit handler", "exit.raster");
  rmdir(folder);
  // A failed step must show in the exit status, which exit cannot be called
  // again to set.
  if (!held) _exit(1);
  std::printf("the exit handler drew and released a raster and text\n");
}

}  // namespace

int main() {
  if (std::atexit(AtExit) != 0 || !mkdtemp(folder)) return 1;
  return UseTheLibraries("main", "main.raster") ? 0 : 1;
}
