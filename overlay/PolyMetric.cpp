/*
 * Keeps a poly-polygon as one vertex array plus ring sizes, with FRingStarts holding running
 * totals of the sizes, so that ring k's vertices are the 0-based slice from FRingStarts[k - 1] up
 * to FRingStarts[k]. Single edits (append, insert, delete) change the array in place and shift the
 * later starts with Resize. Bulk edits either build new arrays and hand them to Rebuilt, or move
 * the kept vertices down in place, cut the tail once and call RecountStarts. Any path that
 * replaces the sizes must leave FRingStarts matching them, or LocateVertex, GlobalIndex and
 * RingVertices read stale starts.
 */
#include "overlay/PolyMetric.h"

#include <algorithm>

TAttrMetric::TAttrMetric() : FVertices(new TAttrContM), FRingSizes(new TIntCont) {}

void TAttrMetric::Clear() {
  FVertices->Reset();
  FRingSizes->Reset();
  // One entry, 0, stands for no ring: nothing lies before a first ring, and the vertex count is 0.
  FRingStarts.assign(1, 0);
}

void TAttrMetric::RecountStarts() {
  // The starts are prefix sums of the sizes: sizes {7, 4} give {0, 7, 11}, so the last entry is
  // the vertex count.
  FRingStarts.resize(size_t(RingCount()) + 1);
  FRingStarts[0] = 0;
  for (int32_t k = 1; k <= RingCount(); ++k) FRingStarts[size_t(k)] = FRingStarts[size_t(k - 1)] + RingSize(k);
}

// Only entries from k on move, because FRingStarts[k] is where ring k ends and every later ring
// starts after it. With sizes {7, 4} and ring 1 growing by 1, {0, 7, 11} becomes {0, 8, 12}. The
// vertex array is not touched; callers change the vertices themselves.
void TAttrMetric::Resize(int32_t k, int32_t delta) {
  FRingSizes->SetItem(k, RingSize(k) + delta);
  for (size_t j = size_t(k); j < FRingStarts.size(); ++j) FRingStarts[j] += delta;
}

void TAttrMetric::Rebuilt(const std::vector<TAttrVertex>& vertices, const std::vector<int32_t>& sizes) {
  FVertices->Reset();
  FRingSizes->Reset();
  FVertices->Assign(vertices.data(), int32_t(vertices.size()));
  FRingSizes->Assign(sizes.data(), int32_t(sizes.size()));
  RecountStarts();
}

void TAttrMetric::SetVertex(int32_t i, const TAttrVertex& vertex) {
  // An index outside 1..VertexCount is ignored silently.
  if (i >= 1 && i <= VertexCount()) FVertices->SetItem(i, vertex);
}

bool TAttrMetric::GetRingVertex(int32_t k, int32_t p, TAttrVertex& vertex) const {
  int32_t g = 0;
  return GlobalIndex(k, p, g) && GetVertex(g, vertex);
}

bool TAttrMetric::LocateVertex(int32_t g, int32_t& ring, int32_t& position) const {
  ring = 0;
  position = 0;
  if (g < 1 || g > VertexCount()) return false;
  // The first ring that ends at or after g; empty rings end where they start,
  // so the ring found holds g.
  const auto end = std::lower_bound(FRingStarts.begin() + 1, FRingStarts.end(), g);
  if (end == FRingStarts.end()) return false;
  // With starts {0, 7, 11}, g = 8 finds 11 at index 2, giving ring 2 and position 8 - 7 = 1; g = 7
  // finds 7 at index 1, giving ring 1 and position 7.
  ring = int32_t(end - FRingStarts.begin());
  position = g - FRingStarts[size_t(ring - 1)];
  return true;
}

bool TAttrMetric::GlobalIndex(int32_t k, int32_t p, int32_t& g) const {
  g = 0;
  if (k < 1 || k > RingCount() || p < 0 || p > VertexCount()) return false;
  // Position 0 gives the number of vertices before ring k, which RingVertices uses as a 0-based
  // offset; position 1 gives the ring's first global index.
  g = FRingStarts[size_t(k - 1)] + p;
  return true;
}

// Points at ring k's first vertex in the shared array; for an empty ring it points where the next
// ring begins, so callers check RingSize before reading.
TAttrVertex* TAttrMetric::RingVertices(int32_t k) const {
  int32_t g = 0;
  if (!GlobalIndex(k, 0, g)) return nullptr;
  return Vertices() + g;
}

namespace {
// The number of vertices that ring sizes describe, or 0 when they cannot be
// loaded: a null array, no ring, a negative size, or a sum of 0 or beyond a
// vertex count.
int32_t LoadableCount(const void* items, const int32_t* ringSizes, int32_t ringCount) {
  if (!items || !ringSizes || ringCount < 1) return 0;
  // The sum is kept in 64 bits, so sizes such as two of INT32_MAX are caught as too large instead
  // of wrapping.
  int64_t sum = 0;
  for (int32_t k = 0; k < ringCount; ++k) {
    if (ringSizes[k] < 0) return 0;
    sum += ringSizes[k];
  }
  return sum > INT32_MAX ? 0 : int32_t(sum);
}
}  // namespace

bool TAttrMetric::LoadPoints(const TDoublePoint* points, const int32_t* ringSizes, int32_t ringCount) {
  // points must hold at least count entries, the sum of the sizes; with sizes {7, 4}, eleven are
  // read.
  const int32_t count = LoadableCount(points, ringSizes, ringCount);
  if (count < 1 || !FVertices->AssignPoints(points, count) || !FRingSizes->Assign(ringSizes, ringCount)) return false;
  RecountStarts();
  return true;
}

bool TAttrMetric::LoadVertices(const TAttrVertex* vertices, const int32_t* ringSizes, int32_t ringCount) {
  const int32_t count = LoadableCount(vertices, ringSizes, ringCount);
  if (count < 1 || !FVertices->Assign(vertices, count) || !FRingSizes->Assign(ringSizes, ringCount)) return false;
  RecountStarts();
  return true;
}

bool TAttrMetric::Assign(const TAttrMetric& other) {
  // Assigning to itself keeps the content and reports whether there is any vertex.
  if (&other == this) return VertexCount() > 0;
  // Cleared first, so copying an empty metric leaves this one empty and answers false.
  Clear();
  if (other.VertexCount() < 1) return false;
  FVertices->Assign(other.Vertices(), other.VertexCount());
  FRingSizes->Assign(other.RingSizes(), other.RingCount());
  // The other's starts already match its sizes, so they are copied rather than recounted.
  FRingStarts = other.FRingStarts;
  return true;
}

bool TAttrMetric::AddRing(const TAttrVertex* vertices, int32_t n) {
  if (n < 0) return false;
  // A null array makes an empty ring whatever n says; only a negative n is refused.
  if (!vertices) n = 0;
  if (n > 0) FVertices->AddMany(vertices, n);
  FRingSizes->Add(n);
  FRingStarts.push_back(FRingStarts.back() + n);
  return true;
}

bool TAttrMetric::AppendVertex(const TAttrVertex& vertex) {
  // With no ring yet, an empty one is made so that the vertex has a ring to join.
  if (RingCount() == 0) AddRing(nullptr, 0);
  FVertices->Add(vertex);
  Resize(RingCount(), 1);
  return true;
}

bool TAttrMetric::InsertVertex(int32_t g, const TAttrVertex& vertex) {
  // One past the end is no vertex LocateVertex can find, so that case goes to AppendVertex and
  // joins the last ring.
  if (g == VertexCount() + 1) return AppendVertex(vertex);
  int32_t ring = 0;
  int32_t position = 0;
  if (!LocateVertex(g, ring, position)) return false;
  // The new vertex takes index g and joins the ring of the vertex it pushes up, ahead of it.
  FVertices->Insert(g, vertex);
  Resize(ring, 1);
  return true;
}

bool TAttrMetric::InsertPoints(const TDoubleDoubleCont& points, const TIntCont& positions) {
  const int32_t n = std::min(points.Count(), positions.Count());
  // Any increase along the list refuses the whole call before anything changes.
  for (int32_t i = 2; i <= n; ++i)
    if (positions.GetItem(i) > positions.GetItem(i - 1)) return false;
  const int32_t count = VertexCount();
  // The points at one position come out in reverse list order, before the
  // vertex at that position; walking the list from its end meets the
  // positions in ascending order.
  int32_t next = n;
  while (next >= 1 && positions.GetItem(next) < 1) --next;
  // Since positions do not increase, the smallest one of at least 1 sits nearest the list's end;
  // if even that lies beyond count + 1, every one does, and nothing is inserted.
  if (next < 1 || positions.GetItem(next) > count + 1) return true;
  // An empty metric gets one empty ring only here, after the checks, so that position 1 has a ring
  // to join.
  if (RingCount() == 0) AddRing(nullptr, 0);
  std::vector<TAttrVertex> rebuilt;
  rebuilt.reserve(size_t(count) + size_t(next));
  int32_t ring = 1;
  // The walk runs over the old global indices. Each ring's size is read when the walk enters it,
  // before any point joins it, so ringEnd stays in old indices while the sizes of rings already
  // passed grow.
  int32_t ringEnd = RingSize(1);  // global index of the last vertex of ring
  for (int32_t g = 1; g <= count + 1; ++g) {
    const bool atEnd = g == count + 1;
    if (!atEnd) {
      while (ringEnd < g && ring < RingCount()) ringEnd += RingSize(++ring);
    } else {
      ring = RingCount();
    }
    // With sizes {7, 4}, positions {8, 8, 3} and points P1, P2, P3: g = 3 takes P3 into ring 1,
    // and g = 8 takes P2, then P1, into ring 2 before old vertex 8. The sizes become {8, 6}, as
    // inserting P1, P2, P3 one by one would give.
    for (; next >= 1 && positions.GetItem(next) == g; --next) {
      const TDoublePoint p = points.GetItem(next);
      rebuilt.push_back(TAttrVertex{p.x, p.y, 0, 0, 0});
      FRingSizes->SetItem(ring, RingSize(ring) + 1);
    }
    if (!atEnd) rebuilt.push_back(Vertices()[g - 1]);
  }
  FVertices->Assign(rebuilt.data(), int32_t(rebuilt.size()));
  // The starts stayed stale during the walk, which reads only sizes and ringEnd.
  RecountStarts();
  return true;
}

bool TAttrMetric::InsertVertexAfter(int32_t g, const TAttrVertex& vertex) {
  int32_t ring = 0;
  int32_t position = 0;
  if (!LocateVertex(g, ring, position)) return false;
  // Inserting at g + 1 while counting the vertex in g's ring keeps a vertex added after a ring's
  // last vertex in that ring, not the next one.
  FVertices->Insert(g + 1, vertex);
  Resize(ring, 1);
  return true;
}

bool TAttrMetric::DeleteVertex(int32_t g) {
  int32_t ring = 0;
  int32_t position = 0;
  if (!LocateVertex(g, ring, position)) return false;
  FVertices->Delete(g);
  Resize(ring, -1);
  // After Resize an emptied ring's end equals its start, so erasing FRingStarts[ring] keeps the
  // starts consistent. With sizes {1, 4}, deleting vertex 1 turns {0, 1, 5} into {0, 0, 4}, then
  // {0, 4}.
  if (RingSize(ring) == 0) {
    FRingSizes->Delete(ring);
    FRingStarts.erase(FRingStarts.begin() + ring);
  }
  return true;
}

bool TAttrMetric::DeleteRing(int32_t k) {
  int32_t first = 0;
  if (RingSize(k) < 1 || !GlobalIndex(k, 1, first)) return false;
  // The range is taken while RingSize(k) still holds the old size. Resize then zeroes it and pulls
  // the later starts down, after which the size and the now zero-length start entry are removed.
  FVertices->DeleteRange(first, first + RingSize(k) - 1);
  Resize(k, -RingSize(k));
  FRingSizes->Delete(k);
  FRingStarts.erase(FRingStarts.begin() + k);
  return true;
}

void TAttrMetric::DeleteRings(std::span<const int32_t> rings) {
  // Indexed by ring number from 1; entry 0 is unused.
  std::vector<bool> deleted(size_t(RingCount()) + 1, false);
  for (int32_t k : rings)
    if (k >= 1 && k <= RingCount()) deleted[size_t(k)] = true;
  std::vector<TAttrVertex> vertices;
  std::vector<int32_t> sizes;
  for (int32_t k = 1; k <= RingCount(); ++k) {
    if (deleted[size_t(k)]) continue;
    // The old array is read whole, ring by ring, before Rebuilt replaces it.
    vertices.insert(vertices.end(), Vertices() + FRingStarts[size_t(k - 1)], Vertices() + FRingStarts[size_t(k)]);
    sizes.push_back(RingSize(k));
  }
  Rebuilt(vertices, sizes);
}

bool TAttrMetric::RingIsClosed(int32_t k) const {
  const TAttrVertex* ring = RingVertices(k);
  const int32_t n = RingSize(k);
  // A ring of one vertex compares that vertex with itself and so counts as closed; an empty ring
  // counts as open.
  return ring && n > 0 && SamePlace(ring[0].x, ring[0].y, ring[n - 1].x, ring[n - 1].y);
}

bool TAttrMetric::CloseRing(int32_t k) {
  if (VertexCount() < 1 || k < 1 || k > RingCount() || RingSize(k) < 1) return false;
  if (RingIsClosed(k)) return true;
  int32_t last = 0;
  GlobalIndex(k, RingSize(k), last);
  // The first vertex is copied by value before the insert, so nothing reads it through the ring
  // pointer once the array changes; InsertVertexAfter keeps the copy in ring k.
  const TAttrVertex first = RingVertices(k)[0];
  return InsertVertexAfter(last, first);
}

// CloseRing on every ring, in one pass: an empty ring stays empty.
bool TAttrMetric::CloseRings() {
  if (VertexCount() < 1 || RingCount() < 1) return false;
  std::vector<TAttrVertex> vertices;
  std::vector<int32_t> sizes;
  // At most one vertex per ring is added, so the reserve covers every case.
  vertices.reserve(size_t(VertexCount()) + size_t(RingCount()));
  for (int32_t k = 1; k <= RingCount(); ++k) {
    const TAttrVertex* ring = RingVertices(k);
    const bool closing = RingSize(k) > 0 && !RingIsClosed(k);
    vertices.insert(vertices.end(), ring, ring + RingSize(k));
    if (closing) vertices.push_back(ring[0]);
    sizes.push_back(RingSize(k) + (closing ? 1 : 0));
  }
  Rebuilt(vertices, sizes);
  return true;
}

// The closing vertex of every closed ring goes, in one pass over the
// vertices, which move down in place; a ring left with no vertex goes too.
bool TAttrMetric::OpenRings() {
  if (VertexCount() < 1) return false;
  // write is the next global index to fill. It never passes the first index of the ring being
  // read, since no ring keeps more than it had, so moving down never overwrites an unread vertex.
  int32_t write = 1;
  std::vector<int32_t> sizes;
  for (int32_t k = 1; k <= RingCount(); ++k) {
    const bool closed = RingIsClosed(k);
    const int32_t first = FRingStarts[size_t(k - 1)] + 1;
    // A closed ring loses its last vertex. A one-vertex ring counts as closed, so its range is
    // empty and, keeping nothing, the ring is dropped; an empty ring stays. MoveRange's result is
    // taken as the number of vertices moved.
    const int32_t kept = FVertices->MoveRange(first, first + RingSize(k) - (closed ? 2 : 1), write);
    write += kept;
    if (kept > 0 || !closed) sizes.push_back(kept);
  }
  // Everything from write on is left over after the moves; RecountStarts then follows the new
  // sizes.
  FVertices->DeleteRange(write, VertexCount());
  FRingSizes->Reset();
  FRingSizes->Assign(sizes.data(), int32_t(sizes.size()));
  RecountStarts();
  return true;
}

bool TAttrMetric::RemoveRingDuplicates(int32_t k, double tolerance) {
  if (k < 1 || k > RingCount() || RingSize(k) < 1) return false;
  int32_t first = 0;
  // The call reports how many vertices it removed, and Resize takes them off this ring and the
  // later starts.
  GlobalIndex(k, 1, first);
  int32_t removed = 0;
  if (!FVertices->RemoveDuplicates(first, first + RingSize(k) - 1, tolerance, removed)) return false;
  Resize(k, -removed);
  return true;
}

// RemoveRingDuplicates on every ring, in one pass: each ring's kept vertices
// move down to follow those of the ring before, and the list is cut once.
bool TAttrMetric::RemoveDuplicates(double tolerance) {
  if (RingCount() < 1 || VertexCount() < 2) return false;
  // A negative tolerance changes nothing but still answers true.
  if (tolerance < 0) return true;
  int32_t write = 1;
  for (int32_t k = 1; k <= RingCount(); ++k) {
    // FRingStarts keeps its old values until RecountStarts, and each size is read before SetItem
    // overwrites it, so first is the ring's old place while write trails behind it.
    const int32_t first = FRingStarts[size_t(k - 1)] + 1;
    const int32_t size = RingSize(k);
    // A ring of one vertex is not compared, but moves like any other.
    const int32_t kept = size < 2 ? FVertices->MoveRange(first, first + size - 1, write)
                                  : FVertices->KeepDistinct(first, first + size - 1, write, tolerance);
    FRingSizes->SetItem(k, kept);
    write += kept;
  }
  FVertices->DeleteRange(write, VertexCount());
  RecountStarts();
  return true;
}

bool TAttrMetric::ExportPolyMetric(TPolyMetric& poly) const {
  // poly is cleared first, so an empty metric leaves it empty; only x and y are carried over.
  poly.Clear();
  if (VertexCount() < 1) return false;
  for (int32_t i = VertexCount(); i >= 1; --i) poly.SetPoint(i, TDoublePoint{Vertices()[i - 1].x, Vertices()[i - 1].y});
  for (int32_t k = RingCount(); k >= 1; --k) poly.SetRingSize(k, RingSize(k));
  return true;
}

TPolyMetric::TPolyMetric() : FPoints(new TDoubleDoubleCont), FRingSizes(new TIntCont) {}

void TPolyMetric::Clear() {
  FPoints->Reset();
  FRingSizes->Reset();
}

bool SameAttrMetric(const TAttrMetric* p, const TAttrMetric* q) {
  // Counts and ring sizes are compared first, so vertices are only compared once they line up ring
  // by ring.
  if (!p || !q || p->RingCount() != q->RingCount() || p->VertexCount() != q->VertexCount()) return false;
  for (int32_t k = 1; k <= p->RingCount(); ++k) {
    if (p->RingSize(k) != q->RingSize(k)) return false;
  }
  for (int32_t i = 0; i < p->VertexCount(); ++i) {
    const TAttrVertex& a = p->Vertices()[i];
    const TAttrVertex& b = q->Vertices()[i];
    if (!SamePlace(a.x, a.y, b.x, b.y)) return false;
  }
  return true;
}
