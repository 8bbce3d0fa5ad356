// The growable lists of the overlay program: int32 values, records of a
// settable size, attributed vertices, points and triples of doubles. Each
// list owns one contiguous array, counts from 1 and answers an out-of-range
// request with false, 0 or an element of zeros instead of raising anything;
// only running out of memory throws (std::bad_alloc) out of a growing call,
// leaving the list as it was.
#pragma once

#include <cstdint>

#include "core/ObjectModel.h"
#include "overlay/PointTypes.h"

// The growth rule of the geometric lists: when needed is above capacity,
// newCapacity := needed + round(needed * factor) kept between the steps.
// Answers false (newCapacity := capacity) when the list need not grow.
bool NewCapacity(int32_t needed, int32_t capacity, int32_t& newCapacity, double factor, int32_t largestStep,
                 int32_t smallestStep);

// Storage shared by the lists: count, capacity and an array of fixed-size
// elements. Adding to a full list and writing beyond the count grow the array
// by the capacity rules of the derived list; adding and inserting at least
// double it.
class TRawList {
 public:
  explicit TRawList(uint16_t elementSize) : FSize(elementSize) {}
  TRawList(const TRawList&) = delete;
  TRawList& operator=(const TRawList&) = delete;
  virtual ~TRawList();

  void Clear();
  void Reset() { FCount = 0; }
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }

 protected:
  // Capacity for a list about to reach needed elements by adding or inserting;
  // 64 bits wide, so that the spare elements cannot wrap past the int32 range
  // (Reallocate refuses a capacity beyond it).
  virtual int64_t AddedCapacity(int32_t needed) const { return int64_t(needed) + 10; }
  // Capacity for a list written up to needed elements by SetItem or Assign.
  virtual int64_t FilledCapacity(int32_t needed) const { return int64_t(needed) + 10; }

  void SetElementSize(uint16_t size);
  uint8_t* Element(int32_t i) const { return FData + int64_t(i - 1) * FSize; }
  void* Data() const { return FData; }
  void Reallocate(int64_t capacity);
  void GrowTo(int32_t needed);  // at least needed elements, AddedCapacity when it grows
  // As GrowTo, but at least doubling the capacity: a list filled one element
  // or one run at a time is copied a bounded number of times per element,
  // whether or not realloc can grow the array where it stands.
  void GrowToAdd(int32_t needed);
  void AddRaw(const void* element);
  void AddManyRaw(const void* elements, int32_t n);
  bool InsertRaw(int32_t i, const void* element);
  bool DeleteRaw(int32_t i);
  bool DeleteRangeRaw(int32_t a, int32_t b);
  void SetRaw(int32_t i, const void* element);
  bool GetRaw(int32_t i, void* element) const;
  bool AssignRaw(const void* elements, int32_t n);

 private:
  uint16_t FSize;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  uint8_t* FData = nullptr;
};

// List of int32 values.
class TIntCont : public TRawList {
 public:
  TIntCont() : TRawList(sizeof(int32_t)) {}
  void Grow(int32_t needed) { GrowTo(needed); }
  void Add(int32_t value) { AddRaw(&value); }
  bool Delete(int32_t i) { return DeleteRaw(i); }
  void SetItem(int32_t i, int32_t value) { SetRaw(i, &value); }
  int32_t GetItem(int32_t i) const { return i >= 1 && i <= Count() ? Items()[i - 1] : 0; }
  int32_t* Items() const { return static_cast<int32_t*>(Data()); }
  bool Assign(const int32_t* values, int32_t n) { return AssignRaw(values, n); }
};

// List of records of a settable size in bytes (1 after creation); the size is
// set before any record is stored, and setting it empties the list.
class TRecCont : public TRawList {
 public:
  TRecCont() : TRawList(1) {}
  void SetRecordSize(uint16_t size);
  void Grow(int32_t needed) { GrowTo(needed); }
  void Add(const void* record);
  bool Insert(int32_t i, const void* record) { return InsertRaw(i, record); }
  bool Delete(int32_t i) { return DeleteRaw(i); }
  bool DeleteRange(int32_t a, int32_t b) { return DeleteRangeRaw(a, b); }
  void SetItem(int32_t i, const void* record) { SetRaw(i, record); }
  bool GetItem(int32_t i, void* record) const { return GetRaw(i, record); }
  void AddMany(const void* records, int32_t n) { AddManyRaw(records, n); }
  void* Items() const { return Data(); }
  bool Assign(const void* records, int32_t n) { return AssignRaw(records, n); }
};

// List of attributed vertices, kept in an owned record list.
class TAttrContM {
 public:
  TAttrContM();
  TAttrContM(const TAttrContM&) = delete;
  TAttrContM& operator=(const TAttrContM&) = delete;
  virtual ~TAttrContM() = default;

  void Clear() { FRecords->Clear(); }
  void Reset() { FRecords->Reset(); }
  int32_t Count() const { return FRecords->Count(); }
  void Add(const TAttrVertex& vertex) { FRecords->Add(&vertex); }
  bool Insert(int32_t i, const TAttrVertex& vertex) { return FRecords->Insert(i, &vertex); }
  bool Delete(int32_t i) { return FRecords->Delete(i); }
  bool DeleteRange(int32_t a, int32_t b) { return FRecords->DeleteRange(a, b); }
  void SetItem(int32_t i, const TAttrVertex& vertex) { FRecords->SetItem(i, &vertex); }
  bool GetItem(int32_t i, TAttrVertex& vertex) const { return FRecords->GetItem(i, &vertex); }
  bool AddMany(const TAttrVertex* vertices, int32_t n);
  TAttrVertex* Items() const { return static_cast<TAttrVertex*>(FRecords->Items()); }
  bool Assign(const TAttrVertex* vertices, int32_t n) { return FRecords->Assign(vertices, n); }
  // The list becomes n vertices at the points, with link, inside and visited 0.
  bool AssignPoints(const TDoublePoint* points, int32_t n);
  // Removes, between from and to, each run of vertices within tolerance of the
  // vertex they follow in the kept sequence (Euclidean distance, or |dx| + |dy|
  // for tolerance 0); removed counts them.
  bool RemoveDuplicates(int32_t from, int32_t to, double tolerance, int32_t& removed);
  // The vertices from..to that RemoveDuplicates keeps, moved down to start at
  // write (at most from); answers how many. Nothing is cut from the list.
  int32_t KeepDistinct(int32_t from, int32_t to, int32_t write, double tolerance);
  // Moves the vertices from..to down to start at write (at most from);
  // answers how many.
  int32_t MoveRange(int32_t from, int32_t to, int32_t write);
  bool GetBounds(TDoubleRect& box) const;

 private:
  TPtr<TRecCont> FRecords;
};

// List of points; adding grows geometrically (NewCapacity, factor 1.0, steps
// 10 to 10000); SetItem and Assign grow to exactly the size written.
class TDoubleDoubleCont : public TRawList {
 public:
  TDoubleDoubleCont() : TRawList(sizeof(TDoublePoint)) {}
  void Add(const TDoublePoint& point) { AddRaw(&point); }
  void SetItem(int32_t i, const TDoublePoint& point) { SetRaw(i, &point); }
  TDoublePoint GetItem(int32_t i) const;  // zeros outside 1..Count
  TDoublePoint* Items() const { return static_cast<TDoublePoint*>(Data()); }
  bool Assign(const TDoublePoint* points, int32_t n) { return AssignRaw(points, n); }
  bool AssignFrom(const TDoubleDoubleCont& other) { return Assign(other.Items(), other.Count()); }

 protected:
  int64_t AddedCapacity(int32_t needed) const override;
  int64_t FilledCapacity(int32_t needed) const override { return needed; }
};

// List of triples, with removal of repeated neighbours and a sort by column.
class T3DoubleCont : public TRawList {
 public:
  T3DoubleCont() : TRawList(sizeof(TDoubleTriple)) {}
  void Add(const TDoubleTriple& triple) { AddRaw(&triple); }
  TDoubleTriple GetItem(int32_t i) const;  // zeros outside 1..Count
  bool Delete(int32_t i) { return DeleteRaw(i); }
  // Deletes each triple within tolerance of its current predecessor.
  void RemoveDuplicates(double tolerance);
  // Quicksort ascending by column 1, 2 or 3; not stable.
  bool SortByColumn(int32_t column);

 private:
  TDoubleTriple* Items() const { return static_cast<TDoubleTriple*>(Data()); }
  void QuickSort(int32_t low, int32_t high, int32_t column);
};
