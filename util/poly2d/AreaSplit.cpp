//===- util/poly2d/AreaSplit.cpp - Cutting a multipolygon into given areas ===//
#include "util/poly2d/AreaSplit.h"

#include "util/poly2d/AreaSweep.h"
#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/PartExtraction.h"
#include "util/poly2d/SplitSpace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace util {
namespace poly2d {

namespace {

// Cuts a multipolygon into consecutive pieces of requested area by sweeping a line through it in
// split space. AreaSplit checks the requests and drives one Splitter: build makes a half-edge
// graph of the input and measures it, startSweep resets the sweep, and cut serves one request at a
// time until finalPart takes the rest. A cut adds up strip areas between events, splits the
// crossed edges where the request is met and traces the new piece. The sweep position, active
// edges and output marks carry over between cuts, so requests are served in order.
constexpr uint32_t kLeftOfCutId = 10004;
constexpr uint32_t kOutputId = 10005;

// The reservation of step 5 is a hint: a long request list reserves at most
// this many elements beyond the input's points.
constexpr uint64_t kMaxExtraReservation = uint64_t(1) << 20;

// The result is false in both cases, so a caller can report and leave in one return statement; a
// null error drops the text.
bool fail(std::wstring* error, const wchar_t* text) {
  if (error != nullptr)
    *error = text;
  return false;
}

// "%f" in the classic locale.
std::wstring cutFailure(double t) {
  // The largest double has 309 digits before the point, so with sign, point and six decimals at
  // most 317 characters are written and the conversion cannot run out of room.
  char digits[400];
  const auto written = std::to_chars(digits, digits + sizeof digits, t, std::chars_format::fixed, 6);
  std::wstring text = L"AreaSplit : Outputting the parts below the cut at ";
  text.append(digits, written.ptr);
  text += L" failed.";
  return text;
}

using Bits = PropertyDataBitVector<uint64_t>;

// Rounds up to whole words: 64 bits need 1 word, 65 need 2, and 0 need none.
size_t splitWordsFor(size_t bits) {
  return (bits + 63) / 64;
}

// Holds the state of one split. Call build first, then startSweep, then cut for each request, and
// finalPart last. Input and hook are kept by reference and must outlive the object.
class Splitter {
public:
  Splitter(const MultiPolygon& input, const SelectionHook& hook) : mInput(input), mHook(hook) {}

  // Steps 4 to 6: the graph of the input in split space and its interior area.
  bool build(const Vector2<double>& direction, uint64_t requestCount, std::wstring* error);
  double totalArea() const { return mTotal; }
  // Steps 8 and 9: the sweep starts at the first event.
  void startSweep();
  enum class Outcome { kCut, kRest, kFailed };
  // Step 9 for one request of resolved area \p a.
  Outcome cut(double a, std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error);
  // Step 10.
  bool finalPart(std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error);
  double accumulated() const { return mAccumulated; }

private:
  bool advance() { return advanceSweep(mGraph, mEvents, mCursor, mActive, mW, mGroupStart); }
  void storeCrossings() {
    for (size_t k = 0; k < mActive.size(); ++k) {
      mActive[k].x = mCrossings[k].x;
      mActive[k].y = mCrossings[k].y;
    }
  }
  // The offset from w of the cut that sweeps \p r between w and \p d, where
  // the span lengths are \p lw at w and \p ld at d.
  double solveCut(double d, double r, double lw, double ld) const;
  void cutAndConnect(double t);
  void markLeftOfCut(double t, size_t pointsBefore);
  void markBothDirections(uint32_t point);
  bool extract(Bits& selection, std::vector<std::unique_ptr<MultiPolygon>>& parts);

  const MultiPolygon& mInput;
  const SelectionHook& mHook;
  // The mark columns outlive the graph's use of them.
  Bits mLeftOfCut{false};
  Bits mOutput{false};
  EdgeGraph mGraph;
  InputSpaceVertices mVertices;
  double mTotal = 0;
  std::vector<uint32_t> mEvents;
  size_t mCursor = 0;
  size_t mGroupStart = 0;
  // Points below this index need no marking by index: the input's points are marked through
  // mEvents, and those of earlier cuts are already done.
  size_t mMarkCount = 0;
  size_t mMarkedEvents = 0;
  std::vector<ActiveEdge> mActive;
  std::vector<Vector2<double>> mCrossings;
  double mW = 0;
  double mAccumulated = 0;
};

bool Splitter::build(const Vector2<double>& direction, uint64_t requestCount, std::wstring* error) {
  const double largest = std::numeric_limits<double>::max();
  Vector2<double> minimum(largest, largest);
  TransformToSplitSpace0 unshifted(direction);
  uint64_t points = 0, rings = 0;
  for (const auto& polygon : mInput.mPolygons) {
    unshifted.setPolygon(*polygon);
    const size_t n = polygon->mPoints.elementCount();
    for (uint32_t k = 0; k < n; ++k) {
      const Vector2<double> p = unshifted.transform(k);
      minimum.x = std::min(minimum.x, p.x);
      minimum.y = std::min(minimum.y, p.y);
    }
    points += n;
    rings += polygon->mRings.size();
  }
  // Every cut adds at most one point and one corner per edge it crosses.
  uint64_t extra = kMaxExtraReservation;
  // Testing by division keeps 2 * rings * requestCount from overflowing, and no rings
  // short-circuits the division by zero. With 4 rings, 10 requests reserve 80 extra elements;
  // beyond 131072 requests the cap stands.
  if (rings == 0 || requestCount <= kMaxExtraReservation / (2 * rings))
    extra = std::min(extra, 2 * rings * requestCount);
  const uint64_t reserved = points + extra;
  mGraph.mPoints.reserveElements(reserved);
  mGraph.mCorners.reserveElements(reserved);
  mGraph.mHalfEdges.reserveElements(2 * reserved);
  for (const auto& polygon : mInput.mPolygons)
    mVertices.addColumnsFrom(polygon->mPoints);
  mVertices.mVertices.reserveElements(points);
  TransformToSplitSpace shifted(direction, minimum);
  for (uint32_t i = 0; i < mInput.mPolygons.size(); ++i)
    if (!mGraph.addPolygon(*mInput.mPolygons[i], i, shifted, mVertices))
      return fail(error, L"AreaSplit : Inserting the input failed.");
  mTotal = interiorArea(mGraph);
  // A NaN total would make every later comparison with it false, so it has to stop here, before
  // any request is resolved against it.
  if (!std::isfinite(mTotal))
    return fail(error, L"AreaSplit : Computing the input's area failed.");
  return true;
}

void Splitter::startSweep() {
  mEvents = sweepEventOrder(mGraph);
  mGraph.mHalfEdges.addColumn(&mLeftOfCut, kLeftOfCutId, "", false);
  mGraph.mHalfEdges.addColumn(&mOutput, kOutputId, "", false);
  mAccumulated = 0;
  mW = 0;
  mMarkCount = mGraph.pointCount();
  mMarkedEvents = 0;
  mCursor = 0;
  mActive.clear();
}

// The swept area at offset x is lw * x + (ld - lw) * x * x / (2 * diff), as the span length
// changes linearly within a strip. Setting it to r and multiplying by diff gives the coefficients
// below. For lw 2, ld 4, diff 2 and r 2.5 they are 1, 4 and -5, the roots are -5 and 1, and the
// cut lies 1 beyond w.
double Splitter::solveCut(double d, double r, double lw, double ld) const {
  const double diff = d - mW;
  const double qa = 0.5 * (ld - lw), qb = diff * lw, qc = -r * diff;
  const double discriminant = qb * qb - 4 * qa * qc;
  if (!(discriminant > 0))
    return -0.5 * qb / qa;
  const double s = std::sqrt(discriminant);
  // Adding numbers of equal sign avoids cancellation, and the second root follows from the product
  // of the roots. With equal spans qa is 0: root1 becomes infinite and is rejected, while root2 is
  // r / lw.
  const double q = qb < 0 ? -0.5 * (qb - s) : -0.5 * (qb + s);
  const double root1 = q / qa, root2 = qc / q;
  auto within = [&](double root) { return 0 <= root && root <= diff; };
  if (within(root1))
    return root1;
  if (within(root2))
    return root2;
  if (root1 < 0 && root2 < 0)
    return 0;
  if (root1 > diff && root2 > diff)
    return diff;
  if ((root1 < 0 && root2 > diff) || (root1 > diff && root2 < 0)) {
    // The bound next to the root nearer to it; on a tie the one next to root2.
    auto distance = [&](double root) { return root < 0 ? -root : root - diff; };
    const double nearer = distance(root1) < distance(root2) ? root1 : root2;
    return nearer < 0 ? 0 : diff;
  }
  return std::numeric_limits<double>::quiet_NaN(); // a NaN root: cut at the next event
}

void Splitter::cutAndConnect(double t) {
  for (ActiveEdge& entry : mActive) {
    const uint32_t e = entry.halfEdge;
    const Vector2<double>& s = mGraph.mPosition->mData[mGraph.origin(e)];
    // An edge that starts on the cut line already has its point there and needs no split.
    if (!(s.x < t))
      continue;
    const Vector2<double>& target = mGraph.mPosition->mData[mGraph.mHalfEdgeConnectivity->mData[e].target];
    // The fraction of the edge left of the cut: from x 2 to x 6, a cut at 3 gives 0.25. It is
    // taken before the split, while s and target still describe the whole edge.
    const double lambda = (t - s.x) / (target.x - s.x);
    const double y = edgeOrdinateAt(mGraph, entry, t);
    splitAtCut(mGraph, mVertices, e, lambda, Vector2<double>(t, y));
    // The next strip starts at this cut, so the entry must hold the edge's position on the cut
    // line.
    entry.x = t;
    entry.y = y;
  }
  // The event points on the cut line: the group at w when the cut is there.
  size_t groupCursor = t == mW ? mGroupStart : mCursor;
  // Neighbours in the active list bound a gap on the line; only gaps inside the input are joined,
  // so holes and the space between polygons stay open.
  for (size_t k = 1; k < mActive.size(); ++k)
    if (mGraph.mInterior->get(EdgeGraph::twin(mActive[k].halfEdge)))
      connectAlongCut(mGraph, mEvents, groupCursor, mCursor, mActive[k - 1].halfEdge, mActive[k].halfEdge, mLeftOfCut);
}

void Splitter::markBothDirections(uint32_t point) {
  const auto& edges = mGraph.mHalfEdgeConnectivity->mData;
  const uint32_t first = mGraph.mPointConnectivity->mData[point].firstHalfEdge;
  if (first == kNone)
    return;
  uint32_t h = first;
  do {
    mLeftOfCut.set(h, true);
    mLeftOfCut.set(EdgeGraph::twin(h), true);
    h = edges[h].next;
  } while (h != first);
}

void Splitter::markLeftOfCut(double t, size_t pointsBefore) {
  const auto& edges = mGraph.mHalfEdgeConnectivity->mData;
  // Events before this index lie strictly left of the cut. A cut at w has its own event group on
  // the line, so that group is excluded; a cut between events has everything before the cursor on
  // its left.
  const size_t boundary = t == mW ? mGroupStart : mCursor;
  // Points before an earlier boundary have had all their edges marked then,
  // and those went into the output: marking them again changes no selection.
  for (size_t i = mMarkedEvents; i < boundary; ++i)
    markBothDirections(mEvents[i]);
  // The boundary can step back when a cut between events is followed by one at the same place,
  // hence the maximum.
  mMarkedEvents = std::max(mMarkedEvents, boundary);
  // Vertical edges of the event group on the cut line: upward half-edge only.
  for (size_t i = boundary; i + 1 < mCursor; ++i) {
    const uint32_t first = mGraph.mPointConnectivity->mData[mEvents[i]].firstHalfEdge;
    if (first != kNone && edges[first].target == mEvents[i + 1])
      mLeftOfCut.set(first, true);
  }
  // Points made by earlier cuts are not in mEvents and are marked by index. If 8 input points gain
  // 2 in the first cut, that cut marks none here and the second marks points 8 and 9. The points
  // of the current cut lie on its line and wait for the next call.
  for (size_t p = mMarkCount; p < pointsBefore; ++p)
    markBothDirections(static_cast<uint32_t>(p));
  mMarkCount = pointsBefore;
}

bool Splitter::extract(Bits& selection, std::vector<std::unique_ptr<MultiPolygon>>& parts) {
  if (mHook)
    mHook(mGraph, selection);
  std::vector<uint32_t> sources;
  std::unique_ptr<MultiPolygon> part = traceSelectedFaces(mGraph, mVertices, selection, sources);
  if (part == nullptr)
    return false;
  copySourceValues(mInput, *part, sources);
  parts.push_back(std::move(part));
  return true;
}

Splitter::Outcome Splitter::cut(double a, std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error) {
  double u = 0, t = 0;
  for (;;) {
    // With no active edge there is no area to sweep, so gaps between separate polygons are skipped
    // without adding to u.
    while (mActive.empty())
      if (!advance())
        return Outcome::kRest;
    if (mCursor >= mEvents.size()) // edges without an end to the right: degenerate input
      return Outcome::kRest;
    const double d = mGraph.mPosition->mData[mEvents[mCursor]].x;
    double lw = 0, ld = 0;
    const double s = areaUpTo(mGraph, mActive, d, lw, ld, &mCrossings);
    if (u + s < a) {
      // The crossings match the active entries by index, so they must be stored before advance
      // changes that list.
      storeCrossings();
      u += s;
      if (!advance())
        return Outcome::kRest;
      continue;
    }
    const double r = a - u;
    bool atNextEvent = s <= r;
    if (!atNextEvent) {
      const double x = solveCut(d, r, lw, ld);
      t = mW + x;
      // Rounding can put the solution on or past the event; the cut then moves to the event
      // itself, so that the sweep never passes points it has not processed.
      atNextEvent = !std::isfinite(x) || t >= d;
    }
    if (atNextEvent) {
      storeCrossings();
      u += s;
      advance();
      // Taking t from mW makes the two exactly equal, which is how cutAndConnect and markLeftOfCut
      // recognise a cut on an event group.
      t = mW;
    }
    break;
  }

  const size_t pointsBefore = mGraph.pointCount();
  mLeftOfCut.resetRange(0, mLeftOfCut.size());
  cutAndConnect(t);
  markLeftOfCut(t, pointsBefore);
  mVertices.materialize();

  // The count is read after the cut has added its half-edges, so the selection covers them too.
  const size_t n = mGraph.halfEdgeCount();
  Bits selection(false);
  selection.resize(n);
  uint64_t* words = selection.words();
  const uint64_t *interior = mGraph.mInterior->words(), *left = mLeftOfCut.words(), *output = mOutput.words();
  // A piece is what is interior, left of this cut and not yet output: interior 0111, left 0011 and
  // output 0001 select 0010.
  for (size_t i = 0; i < splitWordsFor(n); ++i)
    words[i] = interior[i] & left[i] & ~output[i];
  if (!extract(selection, parts)) {
    if (error != nullptr)
      *error = cutFailure(t);
    return Outcome::kFailed;
  }
  uint64_t* outputWords = mOutput.words();
  for (size_t i = 0; i < splitWordsFor(n); ++i)
    outputWords[i] |= left[i];
  // The next request starts at this line, and its area is counted as requested, not as measured.
  mW = t;
  mAccumulated += a;
  return Outcome::kCut;
}

// Ignores the left marks and takes all interior half-edges not yet output, so strips that cut
// swept before running out of events are still included.
bool Splitter::finalPart(std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error) {
  const size_t n = mGraph.halfEdgeCount();
  Bits selection(false);
  selection.resize(n);
  uint64_t* words = selection.words();
  const uint64_t *interior = mGraph.mInterior->words(), *output = mOutput.words();
  for (size_t i = 0; i < splitWordsFor(n); ++i)
    words[i] = interior[i] & ~output[i];
  if (!extract(selection, parts))
    return fail(error, L"AreaSplit : Outputting the final parts failed.");
  return true;
}

} // namespace

// Each entry of sources is the index of the input polygon that the part's polygon at the same
// position came from.
void copySourceValues(const MultiPolygon& input, MultiPolygon& part, const std::vector<uint32_t>& sources) {
  for (size_t i = 0; i < part.mPolygons.size() && i < sources.size(); ++i) {
    if (sources[i] >= input.mPolygons.size())
      continue; // no vertex of the ring named its polygon
    part.mPolygons[i]->sourceId = input.mPolygons[sources[i]]->sourceId;
    part.mPolygons[i]->sourceSubId = input.mPolygons[sources[i]]->sourceSubId;
  }
}

bool AreaSplit(const MultiPolygon& input, const Vector2<double> direction, const std::vector<CutArea>& requests,
               std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error) {
  return AreaSplit(input, direction, requests, parts, error, SelectionHook());
}

bool AreaSplit(const MultiPolygon& input, const Vector2<double> direction, const std::vector<CutArea>& requests,
               std::vector<std::unique_ptr<MultiPolygon>>& parts, std::wstring* error, const SelectionHook& hook) {
  if (input.mPolygons.empty())
    return fail(error, L"AreaSplit : Input multipolygon is empty.");
  if (requests.empty()) {
    parts.push_back(std::make_unique<MultiPolygon>(input));
    return true;
  }
  // Written as a negation so that a NaN area is refused as well.
  for (const CutArea& request : requests)
    if (!(request.area > 0))
      return fail(error, L"AreaSplit : The cut's area must be positive.");

  auto splitter = std::make_unique<Splitter>(input, hook);
  if (!splitter->build(direction, requests.size(), error))
    return false;
  const double total = splitter->totalArea();
  // A relative request is a fraction of the whole: 0.25 of a total of 200 resolves to 50.
  auto resolved = [&](const CutArea& request) { return request.relative ? request.area * total : request.area; };
  if (resolved(requests.front()) >= total) {
    parts.push_back(std::make_unique<MultiPolygon>(input));
    return true;
  }
  splitter->startSweep();
  for (const CutArea& request : requests) {
    const double a = resolved(request);
    // With a total of 10 and requests 4, 3 and 5, the third would reach 12, so it gets the
    // remaining 3 and any later requests are dropped.
    if (a + splitter->accumulated() >= total)
      return splitter->finalPart(parts, error);
    switch (splitter->cut(a, parts, error)) {
    case Splitter::Outcome::kCut: break;
    case Splitter::Outcome::kRest: return splitter->finalPart(parts, error);
    // Parts appended by earlier cuts stay in the list.
    case Splitter::Outcome::kFailed: return false;
    }
  }
  return true;
}

} // namespace poly2d
} // namespace util
