// TClassify: the classification dictionary. It owns every feature type,
// attribute type, group and graphic representation of one classification,
// each kind in its own store under the upper-cased id (never trimmed), so ids
// are case-insensitive and unique within a kind; the kinds are separate name
// spaces. An element keeps its own id apart from its key.
#pragma once

#include "classify/Attribute.h"
#include "classify/ElementStore.h"
#include "classify/Feature.h"
#include "classify/Graph.h"
#include "classify/Group.h"

class TClassify {
 public:
  TClassify() = default;
  TClassify(const TClassify&) = delete;
  TClassify& operator=(const TClassify&) = delete;
  virtual ~TClassify() = default;

 private:
  TElementStore<TFeature> FFeatures;
  TElementStore<TAttribute> FAttributes;
  TElementStore<TGroup> FGroups;
  TElementStore<TGraph> FGraphs;
};
