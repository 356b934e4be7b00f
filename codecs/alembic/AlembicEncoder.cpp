//===- codecs/alembic/AlembicEncoder.cpp - The Alembic geometry encoder ---===//
#include "codecs/alembic/AlembicEncoder.h"

#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/ResidentMemory.h"
#include "codecs/common/OptionReaders.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace alembic {

// Drives one Alembic export through init, encode and finish. init creates the context, which reads
// the options and opens the output; each encode call gathers the leaf shapes of one initial shape
// in the context's preparator and then has the context write them; finish reports the statistics
// and ends the context. All three share mContext, so encode or finish without a preceding init
// throws STATUS_ENCODE_FAILED. A context that marked itself skipped turns encode and the
// statistics into no-ops.
AlembicEncoder::AlembicEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<AlembicEncoder>(id, options, callbacks) {}

// Defined here because the header only forward-declares AlembicEncoderContext, and the unique_ptr
// needs the complete type to delete it.
AlembicEncoder::~AlembicEncoder() = default;

void AlembicEncoder::init(vrdx::GenerateContext& context) {
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("AlembicEncoder::init: #initial shapes = %d") %
      context.getInitialShapeCount();
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("                       mem usage = %f MiB") % residentMebibytes();
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  // The context keeps a plain pointer to the callbacks, so they must stay alive until finish has
  // closed the output.
  mContext = std::make_unique<AlembicEncoderContext>(callbacks);
  mContext->begin(getOptions());
}

// Answers true unless the option is readable and false: null options or a failed read both count
// as true. It is asked only after an exception, so the normal path never reads it.
bool AlembicEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  if (options == nullptr)
    return true;
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options->getBool(L"errorFallback", &status);
  return status == vrd::STATUS_OK ? value : true;
}

void AlembicEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mContext == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  AlembicEncoderContext& c = *mContext;
  // A skipped run has neither archive nor grid, so nothing may reach writeInitialShape.
  if (c.mSkipped)
    return;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const wchar_t* name = initialShape->getName();
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("AlembicEncoder::encode begin: initial shape '%s', index = %d") %
      util::toUTF8FromUTF16(name != nullptr ? name : L"") % initialShapeIndex;
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("                              mem usage = %f MiB") %
      residentMebibytes();

  // Stays false when the iterator yields no leaf. Such an initial shape is neither written nor
  // recorded.
  bool added = false;
  try {
    const auto accumulator = vrdx::WriteFirstReportsAccumulator::create();
    const auto reporting = vrdx::LeafShapeReportingStrategy::create(context, initialShapeIndex, accumulator);
    const auto leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> leaf = leaves->getNext(); leaf != nullptr; leaf = leaves->getNext()) {
      c.mEncodePreparator->add(context.getCache(), leaf, initialShape->getAttributeMap(),
                               reporting->getReports(leaf->getID()));
      added = true;
    }
  } catch (...) {
    // Any exception from the iteration, the reports or the preparator lands here. Without the
    // fallback it goes on to the caller unchanged; with it the initial shape itself is added.
    if (!errorFallback())
      throw;
    c.mEncodePreparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  if (!added)
    return;
  // Recorded before the write, because the context takes the last entry as the index of the
  // current initial shape.
  c.mInitialShapeIndices.push_back(initialShapeIndex);
  c.writeInitialShape(context, *initialShape);
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("AlembicEncoder::encode done: mem usage = %f MiB") %
      residentMebibytes();
}

std::int32_t AlembicEncoder::sumPolygonCounts(const std::vector<std::int32_t>& counts) {
  // Summed in 64 bits: a 32-bit sum wraps to a negative total past 2^31.
  std::int64_t total = 0;
  for (std::int32_t count : counts)
    total += count;
  // Counts of 2147483647 and 1 add up to 2147483648 and are answered as 2147483647; an empty list
  // gives 0.
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

void AlembicEncoder::writeStatistics(AlembicEncoderContext& c) const {
  if (!c.mWriteLog)
    return;
  const std::int32_t total = sumPolygonCounts(c.mStatistics.mPolygonCounts);
  // Holds pointers into mMeshNames, which must not change until the builder has taken the array.
  std::vector<const wchar_t*> names;
  for (const std::wstring& n : c.mStatistics.mMeshNames)
    names.push_back(n.c_str());
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setInt(L"Total Polygons", total);
  (void)builder->setInt(L"Total Meshes", static_cast<std::int32_t>(c.mStatistics.mMeshNames.size()));
  (void)builder->setStringArray(L"Name", names.data(), names.size());
  (void)builder->setIntArray(L"Polygons", c.mStatistics.mPolygonCounts.data(), c.mStatistics.mPolygonCounts.size());
  // When no initial shape was written, the index list goes out as null with a count of 0.
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> stats(builder->createAttributeMapAndReset());
  (void)c.mCallbacks->logStats(c.mHandle, c.mWrittenInitialShapes.empty() ? nullptr : c.mWrittenInitialShapes.data(),
                               c.mWrittenInitialShapes.size(), vrd::CT_GEOMETRY, stats.get());
}

void AlembicEncoder::finish(vrdx::GenerateContext& /*context*/) {
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("AlembicEncoder::finish");
  if (mContext == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  // Taking the context out first leaves mContext null even if end throws, so a second finish is
  // refused instead of closing the same handle again.
  std::unique_ptr<AlembicEncoderContext> context = std::move(mContext);
  // The statistics are logged against the output's handle, so they must go out before end closes
  // it.
  if (!context->mSkipped)
    writeStatistics(*context);
  context->end();
  // Freed before the log line, so that the memory figure no longer includes the context.
  context.reset();
  vrdx::LogFwd<1, vrd::LOG_INFO, vrdx::LogFormatter>("AlembicEncoder::finish done: mem usage = %f MiB") %
      residentMebibytes();
}

} // namespace alembic
