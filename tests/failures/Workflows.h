// The workflows the failure sweeps run: for every family of exports, the
// calls a client makes on one dataset, raster or object, as a client of the
// header alone, each call judged by TSweepCheck. Fixtures that a workflow only
// reads are written before its calls, outside any injection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/failures/FailureSweep.h"

// A family's name and workflow, for a table of sweeps, and the system its
// runs see (calls it refuses).
struct TFamily {
  const char* name;
  TWorkflow workflow;
  TChildSetup setup = {};
};

// The workflows that read files the library made or that the test wrote: the
// read-error sweep runs these.
std::vector<TFamily> ReadingFamilies();
// Every workflow: the allocation sweep runs these.
std::vector<TFamily> AllFamilies();
// The dataset writers' workflows (WriterWorkflows.cpp), part of AllFamilies.
std::vector<TFamily> WriterFamilies();

// A family's name as a test name: letters and digits, '_' for the rest.
std::string FamilyName(const ::testing::TestParamInfo<TFamily>& info);
