// DataException, the format error of the sectioned-text reader. The class
// belongs to the client header, whose clients catch it by type; the library
// exports its type information for that.
#pragma once

#include "include/velmapi.h"
