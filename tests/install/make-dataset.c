/* Writes the small binary dataset that the README's example walks: a line of
 * three vertices (id 7) and a point (id 9). */
#include <stdio.h>
#include <velmapi.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HSPATIALWRITER sw = CreateSW(argv[1]);
  if (!sw) return 1;
  const int line[] = {3};
  const double lineXy[] = {0, 0, 10, 0, 10, 5};
  const int point[] = {1};
  const double pointXy[] = {4, 4};
  const int ok = AddRecordSW(sw, 7, 2, line, lineXy, 1) >= 0 && AddRecordSW(sw, 9, 1, point, pointXy, 1) >= 0;
  FreeSW(sw);
  return ok ? 0 : 1;
}
