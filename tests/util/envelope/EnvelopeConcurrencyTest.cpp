//===- util/envelope/EnvelopeConcurrencyTest.cpp - Envelopes on threads ---===//
#include "util/envelope/Envelope.h"

#include "util/envelope/EnvelopeFixtures.h"
#include "util/skeleton/ThreadedRuns.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vrdtest::envelope;

/// Footprint i: a rectangle of its own size with angles from 0 (a warning)
/// to 90 and one base height; every other one has a hole, every fourth is
/// not planar.
skeleton_threads::Bytes envelopeOf(size_t i) {
  const double w = 8.0 + static_cast<double>(i % 5), d = 6.0 + static_cast<double>(i % 3);
  const double a = static_cast<double>((i * 7) % 91);
  util::Mesh lot = i % 2 == 0 ? makeFootprint(rectangle(w, d))
                              : makeFootprintWithHoles(rectangle(w, d), {box2d(2, 2, 4, 3.5 + 0.1 * (i % 5))});
  if (i % 4 >= 2) {
    lot.mVertexCoords[2].y += 0.4;
    lot.updateFaceNormals();
  }
  const EnvelopeRun run = runEnvelope(lot, 3.0 + static_cast<double>(i % 4), {0, 1.5, 0, 0}, {a, 60, 45, 90});
  skeleton_threads::Bytes bytes = skeleton_threads::meshBytes(run.mResult.get());
  const auto* text = reinterpret_cast<const unsigned char*>(run.mWarnings.data());
  bytes.insert(bytes.end(), text, text + run.mWarnings.size() * sizeof(wchar_t));
  return bytes;
}

TEST(EnvelopeConcurrency, EightThreadsGiveTheBytesOfOne) {
  const size_t count = 48;
  const auto alone = skeleton_threads::runTogether(count, 1, envelopeOf);
  const auto together = skeleton_threads::runTogether(count, 8, envelopeOf);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_GT(alone[i].size(), 1u) << i;
    EXPECT_EQ(alone[i], together[i]) << i;
  }
}

} // namespace
