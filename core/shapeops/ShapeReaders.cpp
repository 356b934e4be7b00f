//===- core/shapeops/ShapeReaders.cpp - Reading the current shape's values ===//
//
// The readers of the current shape note the read in the attribute-access
// tracking (ShapeStack::top with its flag), so that a rule's values that
// depend on the shape are known; the readers of the initial shape and of
// the predecessor's id read values no operation of the rule can change, and
// note nothing.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOpRow.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/rules/ComponentName.h"
#include "core/shapes/Shape.h"

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace ShapeOps {

namespace {

const Shape& readShape(Processor& processor) {
  return *processor.mShapeStack.top(true);
}

const DerivationContext& context(Processor& processor) {
  if (!processor.mDerivationContext)
    throw std::runtime_error("the initial shape's values need a derivation context");
  return *processor.mDerivationContext;
}

/// The start rule without its leading "Style$" part, the remaining '$'
/// written '.' as rules name nested rules: "a$b$c" is "b.c".
std::wstring shortenedStartRule(const std::wstring& startRule) {
  const size_t first = startRule.find(L'$');
  std::wstring text = first == std::wstring::npos ? startRule : startRule.substr(first + 1);
  for (wchar_t& c : text)
    if (c == L'$')
      c = L'.';
  return text;
}

void answerText(BuiltinResult& result, std::wstring text) {
  result.mObject = StackObject(std::make_shared<std::wstring>(std::move(text)));
}

#define VRD_READ_FLOAT(NAME, VALUE) VRD_SHAPE_OP_ROW(NAME, "", result.mFloat = static_cast<double>(VALUE))
#define VRD_READ_BOOL(NAME, VALUE) VRD_SHAPE_OP_ROW(NAME, "", result.mInt = (VALUE) ? 1 : 0)
#define VRD_READ_TEXT(NAME, VALUE) VRD_SHAPE_OP_ROW(NAME, "", answerText(result, VALUE))

const ShapeOpRow kReaderRows[] = {
    VRD_READ_BOOL("trim$horizontal", readShape(p).mTrimHorizontal),
    VRD_READ_BOOL("trim$vertical", readShape(p).mTrimVertical),
    VRD_READ_FLOAT("scope$sx", readShape(p).mScopeSize.x),
    VRD_READ_FLOAT("scope$sy", readShape(p).mScopeSize.y),
    VRD_READ_FLOAT("scope$sz", readShape(p).mScopeSize.z),
    VRD_READ_FLOAT("scope$tx", readShape(p).mScopePosition.x),
    VRD_READ_FLOAT("scope$ty", readShape(p).mScopePosition.y),
    VRD_READ_FLOAT("scope$tz", readShape(p).mScopePosition.z),
    VRD_READ_FLOAT("scope$rx", readShape(p).mScopeRotation.x),
    VRD_READ_FLOAT("scope$ry", readShape(p).mScopeRotation.y),
    VRD_READ_FLOAT("scope$rz", readShape(p).mScopeRotation.z),
    VRD_READ_FLOAT("pivot$px", readShape(p).mPivotPosition.x),
    VRD_READ_FLOAT("pivot$py", readShape(p).mPivotPosition.y),
    VRD_READ_FLOAT("pivot$pz", readShape(p).mPivotPosition.z),
    VRD_READ_FLOAT("pivot$ox", readShape(p).mPivotOrientation.x),
    VRD_READ_FLOAT("pivot$oy", readShape(p).mPivotOrientation.y),
    VRD_READ_FLOAT("pivot$oz", readShape(p).mPivotOrientation.z),
    VRD_READ_FLOAT("initialShape$origin$px", context(p).mOriginPosition[0]),
    VRD_READ_FLOAT("initialShape$origin$py", context(p).mOriginPosition[1]),
    VRD_READ_FLOAT("initialShape$origin$pz", context(p).mOriginPosition[2]),
    VRD_READ_FLOAT("initialShape$origin$ox", context(p).mOriginOrientation[0]),
    VRD_READ_FLOAT("initialShape$origin$oy", context(p).mOriginOrientation[1]),
    VRD_READ_FLOAT("initialShape$origin$oz", context(p).mOriginOrientation[2]),
    // The seed the shape started from, not its current state: two reads
    // answer one value whatever the rule drew in between.
    VRD_READ_FLOAT("seedian", readShape(p).mRandom.mSeed),
    VRD_READ_FLOAT("uid", p.mPredecessorShape ? p.mPredecessorShape->mId : 0),
    VRD_READ_FLOAT("comp$index", readShape(p).mCompIndex),
    VRD_READ_FLOAT("comp$total", readShape(p).mCompTotal),
    VRD_READ_FLOAT("split$index", readShape(p).mSplitIndex),
    VRD_READ_FLOAT("split$total", readShape(p).mSplitTotal),
    VRD_READ_TEXT("comp$sel", getComponentName(readShape(p).mCompSel)),
    VRD_READ_TEXT("initialShape$name", context(p).mName),
    VRD_READ_TEXT("initialShape$startRule", shortenedStartRule(context(p).mStartRule)),
    VRD_READ_TEXT("initialShape$symbol", shortenedStartRule(context(p).mStartRule)),
};

#undef VRD_READ_FLOAT
#undef VRD_READ_BOOL
#undef VRD_READ_TEXT

} // namespace

void installReaderRows() {
  installRowTable(kReaderRows, std::size(kReaderRows));
}

} // namespace ShapeOps
