/* A C11 client releases interfaces through the header's inline helpers
 * ApiObjectAddRef and ApiObjectRelease: it opens a small raster file 10,000
 * times under a limit of 64 open files, reads a window of each raster (which
 * maps the file), and releases it, either straight after the factory or
 * after taking references of its own. It ends holding the descriptors and
 * the mappings of the file it began with. Exits 0 when it does, 1 with a
 * message when not. */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>
#include <velmapi.h>

enum { Rounds = 10000, OpenFileLimit = 64 };

static int OpenDescriptors(void) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int count = 0;
  for (const struct dirent* entry; (entry = readdir(folder)) != NULL;) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count;
}

/* The lines of /proc/self/maps that name the file. */
static int MappingsOf(const char* path) {
  FILE* maps = fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  int count = 0;
  char* line = NULL;
  size_t size = 0;
  while (getline(&line, &size, maps) != -1) {
    if (strstr(line, path)) ++count;
  }
  free(line);
  fclose(maps);
  return count;
}

static int Fail(const char* what, int round) {
  fprintf(stderr, "round %d: %s\n", round, what);
  return 1;
}

/* A raster of the file, read-only or not, with a window of it read. */
static IRaster* OpenAndRead(const char* path, bool readOnly, int round) {
  IRaster* raster = OpenRaster(path, 1, readOnly);
  if (!raster) {
    Fail("OpenRaster answered null", round);
    return NULL;
  }
  int16_t window[8 * 8];
  if (!RasterUpScale(window, 8, 8, raster, 40, 30, 1)) {
    Fail("the window could not be read", round);
    ApiObjectRelease(raster);
    return NULL;
  }
  return raster;
}

/* Even rounds release the factory's object at once; odd rounds take two
 * references and drop them. Either way the object must be gone at the end. */
static int OpenAndRelease(const char* path, int round) {
  IRaster* raster = OpenAndRead(path, round % 4 < 2, round);
  if (!raster) return 1;
  if (round % 2 == 0) return ApiObjectRelease(raster) == 0 ? 0 : Fail("Release did not answer 0", round);
  if (ApiObjectAddRef(raster) != 1 || ApiObjectAddRef(raster) != 2) return Fail("AddRef did not count up", round);
  if (ApiObjectRelease(raster) != 1 || ApiObjectRelease(raster) != 0) return Fail("Release did not count down", round);
  return 0;
}

static int Run(const char* path) {
  if (!CreateRaster(path, 100, 60, 32, 32, 2, 0)) return Fail("CreateRaster failed", 0);
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return Fail("getrlimit failed", 0);
  limit.rlim_cur = OpenFileLimit;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return Fail("setrlimit failed", 0);

  const int descriptors = OpenDescriptors();
  const int mappings = MappingsOf(path);
  if (descriptors < 0 || mappings != 0) return Fail("the process cannot be surveyed", 0);

  /* An open raster shows in the counts (its mapping holds the file without a
   * descriptor), so the survey sees what it holds. */
  IRaster* held = OpenAndRead(path, true, 0);
  if (!held) return 1;
  const int heldDescriptors = OpenDescriptors();
  const int heldMappings = MappingsOf(path);
  ApiObjectRelease(held);
  if (heldDescriptors + heldMappings <= descriptors + mappings) return Fail("an open raster holds nothing", 0);

  for (int round = 1; round <= Rounds; ++round) {
    if (OpenAndRelease(path, round) != 0) return 1;
  }
  if (OpenDescriptors() != descriptors) return Fail("descriptors were left open", Rounds);
  if (MappingsOf(path) != mappings) return Fail("mappings of the file were left", Rounds);
  printf("%d rasters opened and released: %d descriptors and no mapping of the file, as before\n", Rounds,
         descriptors);
  return 0;
}

int main(void) {
  char folder[] = "/tmp/velm-release-XXXXXX";
  if (!mkdtemp(folder)) return Fail("mkdtemp failed", 0);
  char path[sizeof folder + 32];
  snprintf(path, sizeof path, "%s/release.raster", folder);
  const int status = Run(path);
  remove(path);
  rmdir(folder);
  return status;
}
