//===- core/processor/Processor.cpp - Execution state of compiled rules ---===//
#include "core/processor/Processor.h"

#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/InlineContext.h"
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/DumpText.h"
#include "core/rules/EnumRegistry.h"
#include "core/shapes/Shape.h"
#include "core/values/Constants.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/SRLError.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

namespace {

// Runs compiled rules on a stack machine and holds what a run yields until the next reset. A
// processor is bound to a context; each run then resets it, puts a working copy of the shape on
// the shape stack and the instance and arguments on the operand stack, enters the method and
// interprets it. Function arguments and operation sequences re-enter the interpreter from inside a
// running method, on shapes the stack only borrows. An exception thrown while a rule executes is
// turned into an error code and a text. Rebinding clears run state only when something ran since
// the last binding.
const std::wstring CONSTRUCTOR_KEY = L"<init>(Ljava/lang/String;)V";

/// A compiler version as one number, major × 2^32 + minor.
uint64_t versionNumber(const util::Version& version) {
  // The cast comes before the shift, so the major part moves into the high half of a 64-bit number
  // and versions compare by major first: 1.9 gives 2^32 + 9, which is below 2.0 at 2 × 2^32.
  return (static_cast<uint64_t>(version.major) << 32) | version.minor;
}

bool isBelow2(const util::Version& version) {
  return versionNumber(version) < (uint64_t(2) << 32);
}

std::wstring decimal(int64_t n) {
  return std::to_wstring(n);
}

/// The index of the first element that is NaN or infinite; size() when all
/// are finite. Whole blocks are tested without an early exit so the test
/// vectorises: array arguments of thousands of elements are checked on every
/// builtin call.
std::size_t firstNonFinite(const std::vector<double>& elements) {
  constexpr std::size_t kBlock = 8;
  std::size_t first = 0;
  for (; first + kBlock <= elements.size(); first += kBlock) {
    bool allFinite = true;
    // x - x is 0 for every finite x, NaN for NaN and infinities.
    for (std::size_t k = 0; k < kBlock; ++k)
      allFinite &= elements[first + k] - elements[first + k] == 0.0;
    if (!allFinite)
      break;
  }
  while (first < elements.size() && std::isfinite(elements[first]))
    ++first;
  return first;
}

} // namespace

Processor::Processor(std::shared_ptr<DerivationContext> context, bool accessTracking, bool tracking,
                     InlineContext* batch)
    : mBatch(batch), mOwnRunCache(std::make_unique<ProcRunCache>()) {
  // mRunCache is what the processor works with and never owns; it points to the own cache except
  // while run() has substituted another.
  mRunCache = mOwnRunCache.get();
  mOccluderShapes.rehash(8);
  mOccluderShapes.max_load_factor(1.0f);
  bindContext(std::move(context), accessTracking, tracking);
}

// Makes the processor ready for a context, or for none when it is null. Clearing comes before the
// new context is stored, and the settings fall back to their defaults first, so nothing of the
// previous binding carries over into one without a context.
void Processor::bindContext(std::shared_ptr<DerivationContext> context, bool accessTracking, bool tracking) {
  // Most kept processors of a tree of a few shapes never ran: they are as
  // the last binding left them, and only what binding sets is set again.
  if (mRanSinceBinding) {
    reset();
    // The assets of one context are looked up through its cache and resolve
    // map; the next context brings its own.
    mOwnAssetBackend.reset();
    // Only the processor's own cache is emptied here; a cache that was lent to run() keeps its
    // contents.
    mOwnRunCache->forgetTree();
    mRanSinceBinding = false;
  }
  mCancelRequested.store(false, std::memory_order_relaxed);
  mDerivationContext = std::move(context);
  mRuleClass = nullptr;
  mMaxFuncCallDepth = kDefaultMaxFuncCallDepth;
  mFloatCheck = kDefaultFloatCheck;
  mMaxArraySize = 0;
  if (mDerivationContext != nullptr) {
    mRuleClass = mDerivationContext->mRuleClass.get();
    const EnvironmentSettings& settings = mDerivationContext->mSettings;
    // A negative depth becomes 0 before the cast; converted directly to the unsigned type, -1
    // would turn into the largest possible limit.
    mMaxFuncCallDepth = settings.maxFuncCallDepth < 0 ? 0 : static_cast<uint64_t>(settings.maxFuncCallDepth);
    mFloatCheck = settings.floatCheck;
    mMaxArraySize = settings.maxArraySize;
  }
  mRunWatch = nullptr;
  mStopChecksToLook = kStopChecksPerLook;
  if (!accessTracking)
    mAccessRecorder.reset();
  else if (mAccessRecorder == nullptr)
    mAccessRecorder = std::make_unique<AttributeDependencyRecorder>();
  // Assigned on each binding, also when it is null: the recorder may just have been destroyed, and
  // the shape stack would keep a dangling pointer to it.
  mShapeStack.mAccessRecorder = mAccessRecorder.get();
  // Local edits outside a batch give a tracker that knows this processor, whatever the tracking
  // flag says. Otherwise a tracker is made only when tracking is asked for, and then without a
  // processor.
  mSRTracker.reset();
  if (mDerivationContext != nullptr && mDerivationContext->hasLocalEdits() && mBatch == nullptr)
    mSRTracker = std::make_unique<SRTracker>(this, tracking);
  else if (tracking)
    mSRTracker = std::make_unique<SRTracker>(nullptr, true);
}

void Processor::releaseContext() {
  bindContext(nullptr, false, false);
}

Processor::~Processor() {
  reset();
}

// Returns the run state to that of a processor that has not run. Successors, reports, errors and
// printed text are discarded, so a caller has to take the results of one run before starting the
// next or rebinding.
void Processor::reset() {
  mOperandStack.clear();
  // A run that ended in an exception can leave frames behind, so this message may appear at the
  // start of a later run or at a rebinding rather than when the failure happened.
  if (!mFrameStack.empty()) {
    vrdx::LogFormatter(vrd::LOG_ERROR, "SPU frame stack not empty after run, check SRLErrors!");
    mFrameStack.clear();
  }
  mPredecessorShape = nullptr;
  mShapeStack.clear();
  mUnknownRule = false;
  mSuccessors.clear();
  mOccluderShapes.clear();
  mHasIntraOcclusionQuery = false;
  if (mAccessRecorder != nullptr)
    mAccessRecorder->clear();
  if (mSRTracker != nullptr)
    mSRTracker->clear();
  mError = 0;
  mErrorText.clear();
  mBuiltinOperation = NO_BUILTIN;
  mDerivationMode = 1;
  mErrors.clear();
  mPrintText.clear();
  mBoolReports.clear();
  mFloatReports.clear();
  mStringReports.clear();
  mCancelRequested.store(false, std::memory_order_relaxed);
}

// True when the last run left no trace besides its successors: no error, report, print, recorded
// read, tracker record or occlusion query. The successors themselves are not tested, so a run that
// made none can also answer true.
bool Processor::madeOnlyShapes() const {
  return mError == 0 && !mUnknownRule && mOccluderShapes.empty() && !mHasIntraOcclusionQuery &&
         (mAccessRecorder == nullptr || mAccessRecorder->mReads.empty()) &&
         (mSRTracker == nullptr || !mSRTracker->hasRecords()) && mErrors.empty() && mPrintText.empty() &&
         mBoolReports.empty() && mFloatReports.empty() && mStringReports.empty();
}

// Starts the countdown to the next look again, polls the watch if there is one, and then asks the
// chain of calling processors. A stop found in a caller is stored as this processor's own cancel
// request, so it stays visible here without asking the caller again.
bool Processor::lookForStop() {
  mStopChecksToLook = kStopChecksPerLook;
  if (mRunWatch != nullptr)
    mRunWatch->poll();
  // A sub-derivation's runs stop with the run that started it, which the
  // host's watch reaches (or which is cancelled from the watching thread).
  if (mBatch != nullptr && mBatch->mCaller != nullptr && mBatch->mCaller->lookForStop())
    requestCancel();
  return isCancelRequested();
}

// Must be called from inside a catch block: it rethrows the exception in flight to sort it by
// type, and a bare throw with no active exception terminates the process.
void Processor::recordFailure(const char* context) {
  mError = -1;
  try {
    throw;
  } catch (const util::RuntimeErrorST& e) {
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string(context) + " failed, exception caught: '%s'") % e.what();
    mErrorText = util::toUTF16FromUTF8(e.what()) + L"\n" + util::toUTF16FromUTF8(e.getStackTrace());
  } catch (const std::exception& e) {
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string(context) + " failed, exception caught: '%s'") % e.what();
    mErrorText = util::toUTF16FromUTF8(e.what());
  } catch (...) {
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string(context) + " failed, unknown exception caught. ");
    mErrorText = L"unknown error";
  }
}

// Creates the rule class instance and runs its constructor on it. A null result is not always a
// failure: for compiler versions below 2 it comes back with mError still 0, while a missing class,
// a missing constructor or an exception sets mError to -1.
std::shared_ptr<Object> Processor::instantiateRuleset() {
  mRanSinceBinding = true;
  reset();
  try {
    if (mRuleClass == nullptr)
      throw std::runtime_error("SPU: no rule class");
    if (isBelow2(mRuleClass->mCompilerVersion))
      return nullptr;
    auto instance = std::make_shared<Object>(mRuleClass);
    const auto found = mRuleClass->mMethodIndex.find(CONSTRUCTOR_KEY);
    // The index entry is checked against the method table before it is used, so a negative or too
    // large value is reported like an absent constructor.
    if (found == mRuleClass->mMethodIndex.end() || found->second < 0 ||
        static_cast<std::size_t>(found->second) >= mRuleClass->mMethods.size()) {
      vrdx::LogFormatter(vrd::LOG_ERROR, "SPU: constructor not found");
      mError = -1;
      mErrorText = L"SPU: constructor not found";
      return nullptr;
    }
    const SRB::Method& constructor = *mRuleClass->mMethods[static_cast<std::size_t>(found->second)];
    // The receiver goes first and the single string parameter after it, the order in which the
    // constructor's arguments occupy its locals.
    mOperandStack.pushObject(instance);
    mOperandStack.pushObject(GC::emptyString());
    callMethod(constructor);
    interpret();
    return instance;
  } catch (...) {
    recordFailure("Processor::instantiateRuleset()");
    return nullptr;
  }
}

// Executes one rule on a copy of the shape; the given shape serves as predecessor and is not put
// on the stack itself. Failures are left in mError and mErrorText instead of being thrown. The
// instance may be null, in which case only the stored arguments are pushed.
void Processor::run(Shape* shape, const SRB::Method* rule, const std::shared_ptr<Object>& instance, ProcRunCache* cache,
                    int32_t mode) {
  // The pointer in use on entry is remembered and put back on each way out, including the early
  // return for stubs and the path through the catch block. Otherwise the processor would go on
  // using another thread's cache after the run.
  ProcRunCache* const ownCache = mRunCache;
  if (cache != nullptr)
    mRunCache = cache;
  mRanSinceBinding = true;
  try {
    reset();
    mPredecessorShape = shape;
    mDerivationMode = mode;
    // The derivation's runs collect the attributes their rules read; the
    // attribute initialisation records what each value was computed from.
    if (mAccessRecorder != nullptr)
      mAccessRecorder->mCollectReads = mode == 1;
    if (rule == nullptr)
      throw std::runtime_error("SPU: no rule to run");
    // A stub has no code to execute: the run only raises the unknown-rule flag, with mError
    // staying 0 and no working shape made.
    if (rule->mIsStub) {
      mUnknownRule = true;
      mRunCache = ownCache;
      return;
    }
    auto working = std::make_unique<Shape>(*shape, false);
    working->setGTNode(shape->mGTNode);
    mShapeStack.push(std::move(working));
    if (instance != nullptr)
      mOperandStack.pushObject(instance);
    mOperandStack.pushAll(shape->mStoredArguments);
    callMethod(*rule);
    if (mSRTracker != nullptr) {
      SRTrackerNode* root = mSRTracker->newRoot();
      mSRTracker->applyLocalEdits(root);
    }
    interpret();
  } catch (...) {
    recordFailure("Processor::run()");
  }
  mRunCache = ownCache;
}

void Processor::throwCallDepthReached(std::size_t maxDepth) {
  throw std::runtime_error("SPU: max function call depth of " + std::to_string(maxDepth) + " reached! Aborting.");
}

// Enters a method whose layout has been worked out beforehand. The argument kinds are checked
// while the stack is still untouched, and the caller's floor is read before the remaining locals
// are pushed.
void Processor::callMethodAtLength(const SRB::Method& method) {
  const CallLayout& layout = method.mCallLayout;
  if (!layout.mReady) {
    callMethodInGeneral(method);
    return;
  }
  mOperandStack.checkArgumentKinds(method.mLocalKinds.data(), layout.mArgumentCount);
  const std::size_t callerFloor = mOperandStack.floor();
  const OperandStack::Heights after = Frame::pushDefaults(mOperandStack, method, layout);
  // The frame record is taken once the locals are in place: a failure
  // before leaves the frames as they were.
  Frame& frame = mFrameStack.next(&mOperandStack);
  frame.enter(method, layout, after);
  activateFrame(frame, method, callerFloor);
}

// Enters a method without a ready layout, so the counts are tested here. A negative argument
// count, or one larger than the list of local kinds, would make the kind check read past that
// list.
void Processor::callMethodInGeneral(const SRB::Method& method) {
  if (method.mArgumentCount < 0 || static_cast<std::size_t>(method.mArgumentCount) > method.mLocalKinds.size() ||
      method.mLocalSlotCount < 0)
    throwOperandStackTypeMismatch();
  mOperandStack.checkArgumentKinds(method.mLocalKinds.data(), static_cast<std::size_t>(method.mArgumentCount));
  Frame& frame = mFrameStack.next(&mOperandStack);
  const std::size_t callerFloor = mOperandStack.floor();
  frame.allocateLocals(method);
  activateFrame(frame, method, callerFloor);
}

// Lifts the return value off, removes the locals and puts the value back for the caller. With a
// stack base of 7, 3 locals and one value the depth is 8: popping the value gives 7, the floor
// drops to 4, popping the locals gives 4, and pushing the value gives 5.
void Processor::returnFromMethodInGeneral() {
  Frame& frame = *mFrameStack.back();
  int32_t tag = -1;
  int32_t intValue = 0;
  double doubleValue = 0.0;
  StackObject objectValue;
  // A depth equal to the base means the method returned nothing; the tag then stays -1 and no
  // value is pushed for the caller.
  if (mOperandStack.depth() > frame.mStackBase) {
    tag = mOperandStack.topTag();
    if (tag == OperandStack::INT)
      intValue = mOperandStack.popInt();
    else if (tag == OperandStack::DOUBLE)
      doubleValue = mOperandStack.popDouble();
    else
      objectValue = mOperandStack.popObject();
  }
  // The locals lie beneath the stack base; the floor drops to let them go.
  // They are popped by their tags: with operands left beneath the value the
  // top entries are not the locals, and removing them by the locals' kind
  // counts would leave tags without values.
  if (frame.mLocalCount > frame.mStackBase)
    throwOperandStackUnderflow();
  mOperandStack.setFloor(static_cast<std::size_t>(frame.mStackBase - frame.mLocalCount));
  mOperandStack.popN(static_cast<std::size_t>(frame.mLocalCount));
  if (tag == OperandStack::INT)
    mOperandStack.pushInt(intValue);
  else if (tag == OperandStack::DOUBLE)
    mOperandStack.pushDouble(doubleValue);
  else if (tag == OperandStack::OBJECT)
    mOperandStack.pushObject(std::move(objectValue));
  // Comes last because the frame's counts are read up to this point.
  retireInnermostFrame();
}

// Finds the compiled function an index names in the constant pool of the innermost frame's rule
// file. The same index can mean another function in another file, so the lookup has to happen
// while the calling method is still the innermost frame.
static const SRB::Method& resolvedFunction(const FrameStack& frames, int32_t index) {
  if (frames.empty() || frames.back()->mMethod == nullptr || frames.back()->mMethod->mOwner == nullptr)
    throwOperandStackUnderflow();
  const SRB& model = *frames.back()->mMethod->mOwner;
  if (index < 0 || static_cast<std::size_t>(index) >= model.mCPEntries.size() || !model.mCPEntries[index] ||
      model.mCPEntries[index]->mKind != SRB::CPEntry::METHOD ||
      model.mCPEntries[index]->methodRef().mResolved == nullptr)
    throw std::runtime_error("SPU: no compiled function at constant-pool entry " + std::to_string(index));
  return *model.mCPEntries[index]->methodRef().mResolved;
}

// Expects the function's arguments on the operand stack already. The nested interpret() leaves the
// result on top, where a bool is held as an int.
bool Processor::callBoolFunction(int32_t index) {
  callMethod(resolvedFunction(mFrameStack, index));
  interpret();
  return mOperandStack.popInt() != 0;
}

double Processor::callFloatFunction(int32_t index) {
  callMethod(resolvedFunction(mFrameStack, index));
  interpret();
  return mOperandStack.popDouble();
}

namespace {

/// \p shape on top of the shape stack, not owned, for one function call.
class BorrowedTop {
public:
  // The depth is taken before the push. If it is 2 and the function leaves one shape of its own,
  // the stack holds 4 entries at the end: the destructor deletes the extra one, releases the
  // borrowed one and stops at 2.
  BorrowedTop(ShapeStack& stack, Shape& shape) : mStack(stack), mDepth(stack.size()), mShape(&shape) {
    mStack.push(std::unique_ptr<Shape>(mShape));
  }
  ~BorrowedTop() {
    while (mStack.size() > mDepth) {
      std::unique_ptr<Shape> top = mStack.pop();
      // Without the release the unique_ptr would delete a shape that belongs to the caller.
      if (top.get() == mShape)
        (void)top.release();
    }
  }
  BorrowedTop(const BorrowedTop&) = delete;
  BorrowedTop& operator=(const BorrowedTop&) = delete;

private:
  ShapeStack& mStack;
  std::size_t mDepth;
  Shape* mShape;
};

} // namespace

// Evaluates a function as if the given shape were the current one. The arguments of the running
// frame are pushed again, so the function sees the same parameters as its caller. The guard is
// destroyed after the result is popped, or when the call throws.
bool Processor::callBoolFunctionOnShape(Shape& shape, int32_t index) {
  const BorrowedTop top(mShapeStack, shape);
  mOperandStack.pushFrameArguments(*mFrameStack.back());
  return callBoolFunction(index);
}

double Processor::callFloatFunctionOnShape(Shape& shape, int32_t index) {
  const BorrowedTop top(mShapeStack, shape);
  mOperandStack.pushFrameArguments(*mFrameStack.back());
  return callFloatFunction(index);
}

std::shared_ptr<std::wstring> Processor::callStringFunctionOnShape(Shape& shape, int32_t index) {
  const BorrowedTop top(mShapeStack, shape);
  mOperandStack.pushFrameArguments(*mFrameStack.back());
  callMethod(resolvedFunction(mFrameStack, index));
  interpret();
  return mOperandStack.popObjectAs<std::wstring>();
}

// Runs an operation sequence on a child shape in place. The function is resolved first, so a bad
// index throws before either stack has changed. Unlike the function calls above, it takes no
// result from the operand stack.
void Processor::deriveChildShape(Shape& child, int32_t opSeq) {
  const SRB::Method& method = resolvedFunction(mFrameStack, opSeq);
  const std::size_t depth = mShapeStack.size();
  // The child stays the caller's: it leaves the stack unowned, also when
  // the sequence throws; the copy goes with the stack entry.
  struct Unwind {
    ShapeStack& mStack;
    std::size_t mDepth;
    Shape* mChild;
    ~Unwind() {
      while (mStack.size() > mDepth) {
        std::unique_ptr<Shape> shape = mStack.pop();
        if (shape.get() == mChild)
          (void)shape.release();
      }
    }
  } unwind{mShapeStack, depth, &child};
  // The copy goes beneath the child, so the sequence works on the child itself, with a saved state
  // of it one entry below.
  mShapeStack.push(std::make_unique<Shape>(child, true));
  mShapeStack.push(std::unique_ptr<Shape>(&child));
  if (mSRTracker)
    mSRTracker->pushNode(SRTracker::KIND_OPERATION);
  mOperandStack.pushFrameArguments(*mFrameStack.back());
  callMethod(method);
  interpret();
  if (mSRTracker)
    mSRTracker->popNode();
}

// Appends a record to the run's reports without stopping the run. Inside a method named Lot, while
// a builtin called size is active, the message "bad value" becomes "[Method: 'Lot'] size(): bad
// value"; with no active builtin the part before the message is left out.
void Processor::report(int32_t level, const std::wstring& message) {
  auto record = std::make_shared<vrdx::SRLError>();
  record->level = static_cast<vrd::SRLErrorLevel>(level);
  std::wstring& text = record->message;
  text = L"[Method: '";
  // Reports belong to a running method; one made outside any frame keeps an
  // empty name and the ids -1.
  if (!mFrameStack.empty() && mFrameStack.back()->mMethod != nullptr) {
    const Frame& frame = *mFrameStack.back();
    text += frame.mMethod->mName;
    record->methodId = frame.mMethod->mClassFileIndex;
    record->pc = static_cast<int32_t>(frame.mPc);
  }
  text += L"'] ";
  if (mBuiltinOperation < NO_BUILTIN) {
    text += BuiltinRegistry::getName(static_cast<int>(mBuiltinOperation));
    text += L"(): ";
  }
  text += message;
  mErrors.push_back(std::move(record));
}

void Processor::reportError(const std::wstring& message) {
  report(vrd::SRLERROR_ERROR, message);
}

void Processor::reportWarning(const std::wstring& message) {
  report(vrd::SRLERROR_WARNING, message);
}

// Applies the float check mode: 1 reports an error and throws, 2 reports a warning and yields 0,
// and other modes pass the value through. In mode 2 a NaN with n = 1 gives "parameter 1 is NaN,
// replacing it with 0.". A negative n stands for a value that is no parameter, and the text then
// names no position.
double Processor::checkFloatValue(double x, int64_t n, bool isArray) {
  if (mFloatCheck != 1 && mFloatCheck != 2)
    return x;
  const bool nan = std::isnan(x);
  if (!nan && !std::isinf(x))
    return x;
  const wchar_t* const what = nan ? L"NaN" : L"INF";
  const wchar_t* const action = mFloatCheck == 1 ? L", aborting operation." : L", replacing it with 0.";
  std::wstring message;
  if (n < 0)
    message = std::wstring(what) + L" occurred" + action;
  else if (isArray)
    message = L"array parameter " + decimal(n) + L" contains " + what + action;
  else
    message = L"parameter " + decimal(n) + L" is " + what + action;
  if (mFloatCheck == 1) {
    reportError(message);
    throw std::runtime_error(nan ? "NaN check!" : "INF check!");
  }
  reportWarning(message);
  return 0.0;
}

double Processor::popFloatArgument(int64_t n) {
  return checkFloatValue(mOperandStack.popDouble(), n, false);
}

// Hands back the popped array itself when it is null, unchecked or wholly finite, so the usual
// case copies nothing.
GC::FloatArrayPtr Processor::popFloatArrayArgument(int64_t n) {
  GC::FloatArrayPtr array = mOperandStack.popObjectAs<GC::FloatArray>();
  if (array == nullptr || (mFloatCheck != 1 && mFloatCheck != 2))
    return array;
  const std::vector<double>& elements = array->elements();
  const std::size_t first = firstNonFinite(elements);
  if (first == elements.size())
    return array;
  // The replacements go into a copy because other holders of the array would otherwise see their
  // elements change. In mode 2, {1, INF, 3, NaN} has first = 1 and becomes {1, 0, 3, 0} with two
  // warnings; in mode 1 the first bad element throws. The row count is kept.
  auto copy = std::make_shared<std::vector<double>>(elements);
  for (std::size_t i = first; i < copy->size(); ++i)
    (*copy)[i] = checkFloatValue((*copy)[i], n, true);
  return GC::makeArray(std::move(copy), array->rows());
}

// Replaces the text on top of the stack by the enumeration constant it names. The pool entry holds
// only a position in the file's list of enumeration names, so both the entry and the position are
// range checked.
void Processor::enumValueOf(const SRB& model, int32_t index, OperandStack& stack) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.mCPEntries.size() || !model.mCPEntries[index] ||
      model.mCPEntries[index]->mKind != SRB::CPEntry::ENUM_VALUE_OF)
    throw std::runtime_error("SPU: no enumeration at constant-pool entry " + std::to_string(index));
  const int32_t position = model.mCPEntries[index]->intValue();
  if (position < 0 || static_cast<std::size_t>(position) >= model.mEnumTypeNames.size())
    throw std::runtime_error("SPU: no enumeration at constant-pool entry " + std::to_string(index));
  const std::wstring& enumName = model.mEnumTypeNames[static_cast<std::size_t>(position)];
  const GC::StringPtr text = stack.popObjectAs<std::wstring>();
  if (text == nullptr)
    throwOperandStackTypeMismatch();
  // The lookup uses a changed copy in which dots become dollar signs, "a.b" turning into "a$b";
  // the original text is kept for the error message. The resulting object carries the changed
  // spelling.
  std::wstring constant = *text;
  for (wchar_t& c : constant)
    if (c == L'.')
      c = L'$';
  const int32_t value = EnumRegistry::instance().getValue(enumName, constant);
  if (value < 0)
    throw std::runtime_error("'" + util::toUTF8FromUTF16(*text) + "' is not a valid selector for " +
                             util::toUTF8FromUTF16(enumName) + ". Aborting processor.");
  auto result = std::make_shared<SRB::Enum>();
  result->mValue = value;
  result->mName = std::move(constant);
  stack.pushObject(std::move(result));
}

// Writes the state as text and changes nothing, so it can be called in the middle of a run.
void Processor::dump(std::wostream& out) const {
  std::size_t occluders = 0;
  for (const auto& entry : mOccluderShapes)
    occluders += entry.second.size();
  out << L"Processor:\n";
  out << L"\terror :                      ";
  writeDumpInteger(out, mError);
  out << L"\n\tunknownRule:                 ";
  writeDumpInteger(out, mUnknownRule ? 1 : 0);
  out << L"\n\thasIntraOcclusionQuery:      ";
  writeDumpInteger(out, mHasIntraOcclusionQuery ? 1 : 0);
  out << L"\n\toccluderShapes:              ";
  writeDumpUnsigned(out, occluders);
  out << L"\n\tframeStack:                  (";
  writeDumpUnsigned(out, mFrameStack.size());
  out << L" entries):\n";
  // Innermost frame first. The index is unsigned, so it is compared before being decremented; a
  // test for i >= 0 would never end the loop.
  for (std::size_t i = mFrameStack.size(); i-- > 0;) {
    const Frame& frame = *mFrameStack[i];
    out << L"\t\t[";
    writeDumpUnsigned(out, i);
    out << L": ";
    writeDumpInteger(out, frame.mMethod != nullptr ? frame.mMethod->mIndex : -1);
    out << L" [ ";
    if (frame.mMethod != nullptr)
      out << frame.mMethod->mName << frame.mMethod->mDescriptor;
    out << L" ] pc = ";
    writeDumpInteger(out, frame.mPc);
    out << L" ]\n";
  }
  out << L"\toperandStack:      ";
  mOperandStack.dump(out);
  out << L"\tshapeStack:        ";
  writeDumpUnsigned(out, mShapeStack.size());
  out << L"\n\tderivationContext: ";
  writeDumpAddress(out, mDerivationContext.get());
  out << L"\n\tpredecessorShape:  ";
  writeDumpAddress(out, mPredecessorShape);
  out << L"\n\terror:             " << mErrorText;
  out << L"\n\tbuiltinOperation:  ";
  if (mBuiltinOperation < NO_BUILTIN)
    out << BuiltinRegistry::getName(static_cast<int>(mBuiltinOperation));
  out << L"\n";
}
