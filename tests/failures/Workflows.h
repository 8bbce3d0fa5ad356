// The workflows the failure sweeps run: for every family of exports, the
// calls a client makes on one dataset, raster or object, as a client of the
// header alone, each call judged by TSweepCheck. Fixtures that a workflow only
// reads are written before its calls, outside any injection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/failures/FailureSweep.h"

// A family's name and workflow, for a table of sweeps.
struct TFamily {
  const char* name;
  TWorkflow workflow;
};

// The workflows that read files the library made or that the test wrote: the
// read-error sweep runs these.
std::vector<TFamily> ReadingFamilies();
// Every workflow: the allocation sweep runs these.
std::vector<TFamily> AllFamilies();

// A family's name as a test name: letters and digits, '_' for the rest.
std::string FamilyName(const ::testing::TestParamInfo<TFamily>& info);
