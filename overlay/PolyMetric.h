// The poly-polygon model. TAttrMetric is the working form: one list of
// attributed vertices for all rings, ring after ring, and a list of ring
// sizes; a vertex has a global index over all rings and a place (ring,
// position). TPolyMetric is the plain form of points and ring sizes.
// cArrAttrMetric and cArrPolyMetric own lists of them. Every index counts
// from 1; every operation keeps the ring sizes summing to the vertex count
// and answers false, having changed nothing, when it cannot be done (the
// loops over all rings go on past a ring that refuses). Only x and y take
// part in comparisons; link, inside and visited travel with their vertex.
// TAttrMetric keeps where each ring starts, so that finding a ring's start
// costs nothing and finding a vertex's ring a binary search over the rings;
// closing, opening and deduplicating all rings each take one pass over the
// vertices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ObjectModel.h"
#include "overlay/Containers.h"
#include "overlay/PointTypes.h"

class TPolyMetric;

class TAttrMetric {
 public:
  TAttrMetric();
  TAttrMetric(const TAttrMetric&) = delete;
  TAttrMetric& operator=(const TAttrMetric&) = delete;
  virtual ~TAttrMetric() = default;

  void Clear();
  int32_t VertexCount() const { return FVertices->Count(); }
  int32_t RingCount() const { return FRingSizes->Count(); }
  int32_t RingSize(int32_t k) const { return FRingSizes->GetItem(k); }
  bool GetVertex(int32_t i, TAttrVertex& vertex) const { return FVertices->GetItem(i, vertex); }
  void SetVertex(int32_t i, const TAttrVertex& vertex);
  bool GetRingVertex(int32_t k, int32_t p, TAttrVertex& vertex) const;
  bool LocateVertex(int32_t g, int32_t& ring, int32_t& position) const;
  bool GlobalIndex(int32_t k, int32_t p, int32_t& g) const;
  TAttrVertex* Vertices() const { return FVertices->Items(); }
  TAttrVertex* RingVertices(int32_t k) const;
  const int32_t* RingSizes() const { return FRingSizes->Items(); }

  // Loads the first sum-of-sizes points (or vertices); refuses null arrays, no
  // ring, a negative ring size and a sum of 0.
  bool LoadPoints(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount);
  bool LoadVertices(const TAttrVertex* vertices, const int32_t* ringSizes, int32_t ringCount);
  bool Assign(const TAttrMetric& other);

  bool AddRing(const TAttrVertex* vertices, int32_t n);
  bool AppendVertex(const TAttrVertex& vertex);
  bool InsertVertex(int32_t g, const TAttrVertex& vertex);
  bool InsertVertexAfter(int32_t g, const TAttrVertex& vertex);
  // Inserts each point, as a vertex without flags, where InsertVertex would
  // put it if the points were inserted one after the other in list order,
  // each before the vertex then at its position: a point at the vertex count
  // plus 1 joins the last ring, a position outside 1..count+1 inserts
  // nothing. The positions must not increase along the list (each insertion
  // then leaves the positions still to come valid); the vertex array is
  // rebuilt once. False, changing nothing, when a position increases.
  bool InsertPoints(const TDoubleDoubleCont& points, const TIntCont& positions);
  bool DeleteVertex(int32_t g);
  bool DeleteRing(int32_t k);
  // Deletes the rings whose numbers the list holds, in one pass; numbers
  // outside 1..RingCount and repeats are ignored, empty rings go too.
  void DeleteRings(std::span<const int32_t> rings);

  bool CloseRing(int32_t k);
  bool CloseRings();
  bool OpenRings();
  bool RemoveRingDuplicates(int32_t k, double tolerance);
  bool RemoveDuplicates(double tolerance);

  bool ExportPolyMetric(TPolyMetric& poly) const;
  bool GetBounds(TDoubleRect& box) const { return FVertices->GetBounds(box); }

 private:
  bool RingIsClosed(int32_t k) const;
  // Recounts every ring's start from the ring sizes.
  void RecountStarts();
  // Ring k grows by delta vertices (shrinks when negative).
  void Resize(int32_t k, int32_t delta);
  // The vertex array and the ring sizes become what a one-pass rebuild made.
  void Rebuilt(const std::vector<TAttrVertex>& vertices, const std::vector<int32_t>& sizes);

  TPtr<TAttrContM> FVertices;
  TPtr<TIntCont> FRingSizes;
  // FRingStarts[k - 1] vertices lie before ring k; the last entry is the
  // vertex count.
  std::vector<int32_t> FRingStarts{0};
};

class TPolyMetric {
 public:
  TPolyMetric();
  TPolyMetric(const TPolyMetric&) = delete;
  TPolyMetric& operator=(const TPolyMetric&) = delete;
  virtual ~TPolyMetric() = default;

  void Clear();
  int32_t PointCount() const { return FPoints->Count(); }
  int32_t RingCount() const { return FRingSizes->Count(); }
  void SetPoint(int32_t i, const TDoublePoint& point) { FPoints->SetItem(i, point); }
  void SetRingSize(int32_t k, int32_t n) { FRingSizes->SetItem(k, n); }
  TDoublePoint* Points() const { return FPoints->Items(); }
  int32_t* RingSizes() const { return FRingSizes->Items(); }

 private:
  TPtr<TDoubleDoubleCont> FPoints;
  TPtr<TIntCont> FRingSizes;
};

// Same ring count, vertex count, ring sizes and exactly equal x and y of every
// vertex; false when either is missing.
bool SameAttrMetric(const TAttrMetric* p, const TAttrMetric* q);

// An owning list of objects, counted from 1.
template <class T>
class TOwnerList {
 public:
  TOwnerList() = default;
  TOwnerList(const TOwnerList&) = delete;
  TOwnerList& operator=(const TOwnerList&) = delete;
  virtual ~TOwnerList() = default;

  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  T* GetItem(int32_t i) const { return i >= 1 && i <= Count() ? FItems[size_t(i - 1)].get() : nullptr; }
  // Deletes item i; the later items move down by one.
  void Delete(int32_t i) {
    if (i >= 1 && i <= Count()) FItems.erase(FItems.begin() + (i - 1));
  }

 protected:
  T* AddItem() { return FItems.emplace_back(std::make_unique<T>()).get(); }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

class cArrAttrMetric : public TOwnerList<TAttrMetric> {
 public:
  // Appends a copy of metric; an empty metric leaves an empty item and answers false.
  bool AddCopy(const TAttrMetric& metric) { return AddItem()->Assign(metric); }
};

class cArrPolyMetric : public TOwnerList<TPolyMetric> {
 public:
  void AddNew(int32_t n) {
    for (int32_t i = 0; i < n; ++i) AddItem();
  }
};
