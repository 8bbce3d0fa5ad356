/*
 * Implements the lists declared in Containers.h over one realloc'd byte array indexed from 1.
 * Typed lists call the Raw methods, which grow through GrowTo or GrowToAdd, ask the virtual
 * AddedCapacity or FilledCapacity for a size, and reach Reallocate. The vertex and triple lists
 * add duplicate removal, bounds and a column sort on top. Vertex duplicate removal compacts in
 * place with KeepDistinct, then cuts the leftover tail with one DeleteRange.
 */
#include "overlay/Containers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Example with factor 1.0 and steps 10..10000: needed 25 gives step 25 and capacity 50, needed 3
// gives step 10 and capacity 13, and needed 20000 is clipped to step 10000 and capacity 30000.
bool NewCapacity(int32_t needed, int32_t capacity, int32_t& newCapacity, double factor, int32_t largestStep,
                 int32_t smallestStep) {
  newCapacity = capacity;
  if (needed <= capacity || needed == 0) return false;
  // The smallest step is at least 1, so growth always adds a spare element, and the largest step
  // is never below the smallest.
  const int64_t smallest = std::max<int64_t>(smallestStep, 1);
  const int64_t largest = std::max<int64_t>(largestStep, smallest);
  const double scaled = std::round(double(needed) * factor);
  const int64_t step = scaled < double(smallest)  ? smallest
                       : scaled > double(largest) ? largest
                                                  : int64_t(scaled);
  const int64_t grown = int64_t(needed) + step;
  // Throws before newCapacity is written, so it still holds capacity.
  if (grown > INT32_MAX) throw std::bad_alloc();
  newCapacity = int32_t(grown);
  return true;
}

TRawList::~TRawList() { std::free(FData); }

void TRawList::Clear() {
  // FData is left null, so the destructor and a later Reallocate never see the freed block.
  std::free(std::exchange(FData, nullptr));
  FCount = 0;
  FCapacity = 0;
}

void TRawList::SetElementSize(uint16_t size) {
  // Stored bytes would be misread under a new element size, so the list is emptied first.
  Clear();
  FSize = size;
}

void TRawList::Reallocate(int64_t capacity) {
  if (capacity < FCount || capacity > INT32_MAX) throw std::bad_alloc();
  void* storage = std::realloc(FData, size_t(capacity) * FSize);
  // realloc may answer null for size 0, which is no failure; on a real failure FData still owns
  // the old block, so the list is unchanged.
  if (!storage && capacity > 0) throw std::bad_alloc();
  FData = static_cast<uint8_t*>(storage);
  FCapacity = int32_t(capacity);
}

void TRawList::GrowTo(int32_t needed) {
  if (FCapacity < needed) Reallocate(AddedCapacity(needed));
}

void TRawList::GrowToAdd(int32_t needed) {
  // Example: base list at capacity 100 adding the 101st element gets max(111, 200) = 200.
  if (FCapacity < needed)
    Reallocate(std::max(AddedCapacity(needed), std::min<int64_t>(int64_t(FCapacity) * 2, INT32_MAX)));
}

void TRawList::AddRaw(const void* element) {
  // Checked in 64 bits before FCount + 1 can wrap.
  if (int64_t(FCount) + 1 > INT32_MAX) throw std::bad_alloc();
  GrowToAdd(FCount + 1);
  std::memcpy(Element(FCount + 1), element, FSize);
  ++FCount;
}

void TRawList::AddManyRaw(const void* elements, int32_t n) {
  if (!elements || n < 1) return;
  if (int64_t(FCount) + n > INT32_MAX) throw std::bad_alloc();
  GrowToAdd(FCount + n);
  std::memcpy(Element(FCount + 1), elements, size_t(n) * FSize);
  FCount += n;
}

bool TRawList::InsertRaw(int32_t i, const void* element) {
  if (!element || i < 1 || i > FCount + 1) return false;
  if (int64_t(FCount) + 1 > INT32_MAX) throw std::bad_alloc();
  GrowToAdd(FCount + 1);
  // Shifts elements i..FCount up one slot; for i = FCount + 1 nothing moves.
  std::memmove(Element(i + 1), Element(i), size_t(FCount - i + 1) * FSize);
  std::memcpy(Element(i), element, FSize);
  ++FCount;
  return true;
}

bool TRawList::DeleteRaw(int32_t i) { return i >= 1 && i <= FCount && DeleteRangeRaw(i, i); }

bool TRawList::DeleteRangeRaw(int32_t a, int32_t b) {
  // An end past the count is clipped: with count 5, a = 4 and b = 9 give b = 5, nothing moves and
  // the count becomes 3.
  if (a < 1 || a > FCount || b < 1 || b < a) return false;
  b = std::min(b, FCount);
  std::memmove(Element(a), Element(b + 1), size_t(FCount - b) * FSize);
  FCount -= b - a + 1;
  return true;
}

void TRawList::SetRaw(int32_t i, const void* element) {
  if (!element || i < 1) return;
  // Writing past the count zero-fills the gap: with count 2, SetRaw(5) zeroes slots 3..5, sets
  // count 5 and then writes slot 5.
  if (i > FCount) {
    if (FCapacity < i) Reallocate(FilledCapacity(i));
    std::memset(Element(FCount + 1), 0, size_t(i - FCount) * FSize);
    FCount = i;
  }
  std::memcpy(Element(i), element, FSize);
}

bool TRawList::GetRaw(int32_t i, void* element) const {
  if (!element || i < 1 || i > FCount) return false;
  std::memcpy(element, Element(i), FSize);
  return true;
}

bool TRawList::AssignRaw(const void* elements, int32_t n) {
  if (!elements || n < 1) return false;
  if (FCapacity < n) Reallocate(FilledCapacity(n));
  std::memcpy(FData, elements, size_t(n) * FSize);
  FCount = n;
  return true;
}

void TRecCont::SetRecordSize(uint16_t size) {
  // Size 0 is ignored and keeps the current size.
  if (size > 0) SetElementSize(size);
}

void TRecCont::Add(const void* record) {
  if (record) AddRaw(record);
}

TAttrContM::TAttrContM() : FRecords(new TRecCont) { FRecords->SetRecordSize(sizeof(TAttrVertex)); }

bool TAttrContM::AddMany(const TAttrVertex* vertices, int32_t n) {
  if (!vertices || n < 1) return false;
  FRecords->AddMany(vertices, n);
  return true;
}

bool TAttrContM::AssignPoints(const TDoublePoint* points, int32_t n) {
  if (!points || n < 1) return false;
  Reset();
  // Reset keeps the array, and Grow reserves n, so the n adds do not reallocate.
  FRecords->Grow(n);
  for (int32_t i = 0; i < n; ++i) Add(TAttrVertex{points[i].x, points[i].y, 0, 0, 0});
  return true;
}

namespace {
// Distance of the duplicate tests: Euclidean for a positive tolerance, the
// sum of the absolute differences for tolerance 0 (exact equality).
double Distance(const double* a, const double* b, int n, double tolerance) {
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    const double d = a[k] - b[k];
    // With tolerance 0 the sum of absolute differences is <= 0 only for exactly equal coordinates.
    sum += tolerance > 0 ? d * d : std::fabs(d);
  }
  return tolerance > 0 ? std::sqrt(sum) : sum;
}

double VertexDistance(const TAttrVertex& a, const TAttrVertex& b, double tolerance) {
  const double pa[2] = {a.x, a.y};
  const double pb[2] = {b.x, b.y};
  return Distance(pa, pb, 2, tolerance);
}
}  // namespace

bool TAttrContM::RemoveDuplicates(int32_t from, int32_t to, double tolerance, int32_t& removed) {
  removed = 0;
  if (Count() < 2 || tolerance < 0 || from == to) return false;
  if (from > to) std::swap(from, to);
  // The range must start inside the list and below its end.
  if (from < 1 || from >= Count()) return false;
  to = std::min(to, Count());
  // One pass that moves each kept vertex down to its place and one deletion
  // at the end: deleting each run where it stands would move the rest of the
  // list once per run.
  const int32_t kept = KeepDistinct(from, to, from, tolerance);
  // Example: from 2, to 6, vertices A A B B C give kept 3 (A B C at 2..4), removed 2, then
  // DeleteRange(5, 6).
  removed = to + 1 - from - kept;
  if (removed > 0) DeleteRange(from + kept, to);
  return true;
}

int32_t TAttrContM::KeepDistinct(int32_t from, int32_t to, int32_t write, double tolerance) {
  TAttrVertex* v = Items();
  const int32_t start = write;
  for (int32_t i = from; i <= to;) {
    // Each candidate is compared with the kept vertex, not its neighbour, so a drift longer than
    // tolerance starts a new run. Since write <= i < next, writing never overwrites a vertex still
    // to be read.
    const TAttrVertex kept = v[i - 1];
    v[write++ - 1] = kept;
    int32_t next = i + 1;
    while (next <= to && VertexDistance(kept, v[next - 1], tolerance) <= tolerance) ++next;
    i = next;
  }
  return write - start;
}

int32_t TAttrContM::MoveRange(int32_t from, int32_t to, int32_t write) {
  const int32_t n = std::max(to - from + 1, 0);
  // memmove, because the ranges overlap when write > from - n.
  if (n > 0) std::memmove(Items() + (write - 1), Items() + (from - 1), size_t(n) * sizeof(TAttrVertex));
  return n;
}

bool TAttrContM::GetBounds(TDoubleRect& box) const {
  box = TDoubleRect{0, 0, 0, 0};
  if (Count() < 1) return false;
  const TAttrVertex* v = Items();
  box = TDoubleRect{v[0].x, v[0].y, v[0].x, v[0].y};
  for (int32_t i = 1; i < Count(); ++i) {
    box.xmin = std::min(box.xmin, v[i].x);
    box.ymin = std::min(box.ymin, v[i].y);
    box.xmax = std::max(box.xmax, v[i].x);
    box.ymax = std::max(box.ymax, v[i].y);
  }
  return true;
}

TDoublePoint TDoubleDoubleCont::GetItem(int32_t i) const {
  TDoublePoint point{0, 0};
  GetRaw(i, &point);
  return point;
}

int64_t TDoubleDoubleCont::AddedCapacity(int32_t needed) const {
  int32_t grown = needed;
  NewCapacity(needed, Capacity(), grown, 1.0, 10000, 10);
  return grown;
}

TDoubleTriple T3DoubleCont::GetItem(int32_t i) const {
  TDoubleTriple triple{{0, 0, 0}};
  GetRaw(i, &triple);
  return triple;
}

void T3DoubleCont::RemoveDuplicates(double tolerance) {
  if (Count() < 2 || tolerance < 0) return;
  // Walks down so a deletion shifts only vertices already passed; comparing with the current
  // predecessor collapses a drifting chain (0, 0.6, 1.2 at tolerance 1) to its first triple.
  for (int32_t i = Count(); i >= 2; --i) {
    if (Distance(Items()[i - 1].v, Items()[i - 2].v, 3, tolerance) <= tolerance) Delete(i);
  }
}

bool T3DoubleCont::SortByColumn(int32_t column) {
  if (Count() < 2 || column < 1 || column > 3) return false;
  QuickSort(1, Count(), column - 1);
  return true;
}

void T3DoubleCont::QuickSort(int32_t low, int32_t high, int32_t column) {
  const auto items = [this](int32_t k) -> TDoubleTriple& { return Items()[k - 1]; };
  // The inner scans stop at the pivot value itself, so they stay within low..high; after
  // partitioning j < i and both sides recurse.
  const double pivot = items((low + high) / 2).v[column];
  int32_t i = low;
  int32_t j = high;
  while (i <= j) {
    while (items(i).v[column] < pivot) ++i;
    while (items(j).v[column] > pivot) --j;
    if (i <= j) {
      std::swap(items(i), items(j));
      ++i;
      --j;
    }
  }
  if (low < j) QuickSort(low, j, column);
  if (i < high) QuickSort(i, high, column);
}
