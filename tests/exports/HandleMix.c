/* Compiled by handle-types.sh as C and as C++: as it stands it must compile;
 * with MIXED defined it hands an attribute reader to the spatial reader's
 * FreeSR, which the distinct handle types must refuse. */
#include <velmapi.h>

void FreeBoth(HSPATIALREADER sr, HATTRIBUTEREADER ar) {
#ifdef MIXED
  FreeSR(ar);
#else
  FreeSR(sr);
#endif
  FreeAR(ar);
}
