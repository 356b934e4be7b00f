//===- core/processor/Processor.h - Execution state of compiled rules -----===//
//
// One processor runs one rule on one shape at a time. It holds the call
// frames and the operand stack the interpreter works on, the stack of shapes
// the rule changes, the successors it creates and the errors, warnings,
// print text and reports it produces, which the derivation takes out after
// the run. A processor belongs to one worker thread at a time and takes no
// lock of its own.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_PROCESSOR_H
#define VRD_CORE_PROCESSOR_PROCESSOR_H

#include "core/derivation/AssetRequester.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/processor/AttributeDependencyRecorder.h"
#include "core/processor/FrameStack.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/RunWatch.h"
#include "core/processor/SRTracker.h"
#include "core/processor/ShapeStack.h"
#include "core/rules/CallLayout.h"
#include "core/rules/Frame.h"
#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"
#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"

#include "util/Version.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <tsl/ordered_map.h>

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace util {
class Mesh;
}
namespace vrdx {
struct SRLError;
}
class AssetBackend;
class AttributeStore;
struct BuiltinArguments;
class DerivationContext;
class GTNode;
class InlineContext;
class Shape;
struct LocalEditValues;

// Asset access sees the running rule only as an AssetRequester: the project
// its asset names belong to and where its rule errors go.
class Processor : public GC::BuiltinEnv, public AssetRequester {
public:
  /// The builtin index meaning "no builtin running".
  static constexpr uint32_t NO_BUILTIN = 725;

  /// Reads the rule class, the call depth limit and the float check mode of
  /// \p context once. \p accessTracking makes the attribute dependency
  /// recorder; a tracker is made linked to this processor when the context
  /// has local edits and no \p batch (inline context) is given, recording
  /// when \p tracking is set; else an unlinked recording one when
  /// \p tracking is set; else none.
  Processor(std::shared_ptr<DerivationContext> context, bool accessTracking, bool tracking, InlineContext* batch);
  ~Processor() override;
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;

  /// Empties the stacks, the results and the error state of the last run;
  /// frames still active are logged and deleted, retired frames and the run
  /// cache's statics stay. Clears a cancellation request.
  void reset();
  /// Makes this processor what the constructor makes for \p context: kept
  /// processors serve one derivation after another, and nothing of the last
  /// one (run state, trackers, its own run cache, assets) reaches the next.
  void bindContext(std::shared_ptr<DerivationContext> context, bool accessTracking, bool tracking);
  /// Lets go of the derivation context and what was made for it.
  void releaseContext();

  /// True when the last run succeeded and left nothing but shapes (its
  /// successors and the shape stack): no record, print, report, occluder,
  /// occlusion query, tracker record or attribute read. Whoever reads a run's
  /// results may then take the shapes alone; an output this does not know
  /// of would be lost, so every result that reset() empties is checked here.
  bool madeOnlyShapes() const;

  /// Creates the rule-set instance and runs its constructor; an empty
  /// reference for rule files of compiler versions below 2.0 and after a
  /// failure (error -1, errorText set). Never throws.
  std::shared_ptr<Object> instantiateRuleset();

  /// Runs \p rule for \p shape with the rule-set \p instance (empty for old
  /// rule files), using \p cache (or the processor's own when null) for the
  /// run, in derivation mode \p mode (1 derivation, 0 attribute
  /// initialisation). Never throws: failures set mError to -1 and
  /// mErrorText. The caller reads the results afterwards.
  void run(Shape* shape, const SRB::Method* rule, const std::shared_ptr<Object>& instance, ProcRunCache* cache,
           int32_t mode);

  /// Pushes a frame for \p method over the arguments on top of the stack.
  /// Throws std::runtime_error at the call depth limit, and the type-mismatch
  /// error when the stack does not hold the method's arguments above the
  /// floor or the method record is inconsistent.
  void callMethod(const SRB::Method& method);
  /// Pops the innermost frame: its locals go, a return value above its stack
  /// base stays.
  void returnFromMethod();
  /// The interpreter loop; runs until the frame innermost at entry returned.
  /// Virtual so that tests can stand in for it.
  virtual void interpret();
  /// Runs builtin \p index with its arguments on \p stack (the processor's
  /// own) and pushes its result; an index outside the table does nothing.
  void callBuiltin(OperandStack& stack, uint32_t index);
  /// The methods that the attribute initialiser "_$init()V" of \p model's
  /// class chain calls directly; empty without one. Throws on malformed code.
  static void scanBytecode(const SRB& model, std::set<const SRB::Method*>& methods);

  /// Call the compiled function of the METHOD entry \p index of the
  /// innermost frame's model, whose arguments the caller pushed, and answer
  /// its result.
  bool callBoolFunction(int32_t index);
  double callFloatFunction(int32_t index);
  /// The compiled function at constant-pool entry \p index of the running
  /// method, run on \p shape: the shape (not owned) is on top of the shape
  /// stack while it runs, with the running frame's arguments pushed. The
  /// stack is as before also when the function throws.
  bool callBoolFunctionOnShape(Shape& shape, int32_t index);
  double callFloatFunctionOnShape(Shape& shape, int32_t index);
  std::shared_ptr<std::wstring> callStringFunctionOnShape(Shape& shape, int32_t index);
  /// Runs the operation sequence of METHOD entry \p opSeq of the innermost
  /// frame's model on \p child, with the frame's arguments, inside a kind-0
  /// tracker node. A child copy lies below \p child on the shape stack
  /// while it runs; afterwards the stack is back at its old depth. The
  /// caller keeps \p child.
  void deriveChildShape(Shape& child, int32_t opSeq);
  /// Hands cut pieces to a successor: a child copy of the current shape
  /// gets a new geometry named \p name holding \p meshes (taken over; their
  /// entries are left null, null entries are skipped), its scope fitted to
  /// them, a tracking node under \p trackingParent when there is one, and
  /// runs operation sequence \p opSeq (deriveChildShape). The copy goes
  /// afterwards.
  void replaceShapeGeometry(int32_t opSeq, std::vector<std::unique_ptr<util::Mesh>>& meshes, const std::string& name,
                            const std::shared_ptr<GTNode>& trackingParent);

  /// Error and warning records of the rule language, prefixed with the
  /// innermost frame's method and the running builtin. Never throw.
  void reportError(const std::wstring& message) override;
  void reportWarning(const std::wstring& message) override;
  std::wstring& printBuffer() override { return mPrintText; }
  int32_t maxArraySize() const override { return mMaxArraySize; }

  /// The float check of builtin arguments in the processor's mode; \p n < 0
  /// means the value is no numbered parameter. Mode 1 reports an error and
  /// throws "NaN check!" or "INF check!".
  double checkFloatValue(double x, int64_t n, bool isArray);
  /// Pop a builtin argument off the operand stack through the float check.
  /// The array form answers the popped array unless a value had to change;
  /// then a new array over a changed copy.
  double popFloatArgument(int64_t n);
  GC::FloatArrayPtr popFloatArrayArgument(int64_t n);

  /// Pops a string off \p stack and pushes the constant it names in the
  /// enumeration of the ENUM_VALUE_OF entry \p index of \p model.
  void enumValueOf(const SRB& model, int32_t index, OperandStack& stack);

  /// The processor's state, for the log after a failed run.
  void dump(std::wostream& out) const;

  /// Asks the running interpreter to stop (from any thread).
  void requestCancel() { mCancelRequested.store(true, std::memory_order_relaxed); }
  bool isCancelRequested() const { return mCancelRequested.load(std::memory_order_relaxed); }

  /// The watch that runs on this thread look at, or null. Set between runs
  /// by the thread that will run the processor.
  void setRunWatch(RunWatch* watch) { mRunWatch = watch; }
  /// Whether the run is to stop, asked on backward jumps and calls, where an
  /// endless rule must pass. Only every kStopChecksPerLook-th asking looks at
  /// the watch and the cancel request, so the asking costs one count; a
  /// request made before the interpreter starts is seen at once.
  [[gnu::always_inline]] bool shouldStop() { return --mStopChecksToLook <= 0 && lookForStop(); }
  static constexpr int32_t kStopChecksPerLook = 1024;
  /// Looks at once: polls the watch and, inside a sub-derivation, the
  /// processor that started it; true when the run is to stop.
  bool isStopRequested() { return lookForStop(); }

  // Services of builtins.

  /// The rule of the shape being derived: name and descriptor, UTF-8.
  std::string getCurrentRuleName() const;
  /// Unless the current shape's geometry is empty, appends a copy of it
  /// (not a child: its generator is left alone) to the shapes labelled
  /// \p label, the label's list made on first use.
  void addLabelledShape(const std::wstring& label);
  /// The rule-file instance in \p frame's first local; empty for rule files
  /// of compiler versions below 2.0 and when that local holds no instance.
  std::shared_ptr<Object> getImportPrefixArgument(const Frame& frame) const;
  /// The import root of the rule file whose code is running; the shared
  /// empty string when no running method qualifies.
  std::shared_ptr<const std::wstring> getImportPrefix() const override;
  /// The asset \p key of the running rule's project as a counted proxy,
  /// loaded and converted once per derivation and project; the built-in
  /// unknown asset (with a rule error at every use) when it cannot be had.
  /// With \p offset (three doubles) an asset whose box centre lies beyond
  /// 10000 is recentred on its centroid, written there (else 0, 0, 0), and
  /// neither cached nor registered; without \p cleanup every call loads
  /// afresh, only a failing key being cached. Decoder warnings of a cached
  /// load go to the entry, the others are reported at once.
  GeometryAssetProxyRef insertGeometryAsset(const std::wstring& key, double* offset, bool cleanup);
  /// Makes \p proxy the current shape's geometry and places it: with
  /// \p size kept (centred in the old scope off the \p upAxis when
  /// \p keepSizeAlign, from a zero scope otherwise), else stretched to the
  /// scope; zero scope sizes are completed from the asset (\p offset the
  /// recentring), then the trim planes cut. An asset without faces is kept
  /// with the old scope and a log warning. Answers the trim's result.
  int insert(const std::wstring& key, GeometryAssetProxyRef proxy, const util::Vector3<double>* size,
             bool keepSizeAlign, int32_t upAxis, const util::Vector3<double>* offset);
  /// Sets the attributes of \p values whose registered type matches.
  void applyLocalEdits(const LocalEditValues& values);
  /// Whether \p name (or a rewrite of it) is registered in \p store with
  /// type \p type; else warns and answers false.
  bool checkLocalEditAttributeType(const AttributeStore& store, const std::wstring& name, int32_t type,
                                   const util::Version& version);
  /// Repairs the hole structure of \p mesh and reports what was repaired.
  void reportHoleRepairs(util::Mesh& mesh);

  // Coordinates of the current shape. Systems: 0 object, 1 pivot, 2
  // scope, 3 world; modes: 0 abs, 1 rel. Each first records a non-attribute
  // dependency. Singular frames throw util::SingularMatrixException.
  /// \p point converted from system \p from to \p to into \p out; an
  /// unknown system leaves \p out untouched.
  void convertPosition(int32_t from, int32_t to, const double point[3], double out[3]);
  /// Euler angles (degrees) converted as convertPosition does; the same
  /// system copies them, others are canonical.
  void convertOrientation(int32_t from, int32_t to, const double angles[3], double out[3]);
  /// The world position of a point of the scope (pivot) frame.
  void scopeToWorld(const double point[3], double out[3]);
  void pivotToWorld(const double point[3], double out[3]);
  /// Moves (turns) the current shape's scope by (x, y, z) in \p system; an
  /// unknown mode or system leaves the shape unchanged.
  void translateInSystem(int32_t mode, int32_t system, double x, double y, double z);
  void rotateInSystem(int32_t mode, int32_t system, double x, double y, double z);

  /// Attribute setters of the current shape. Built-in names change the
  /// shape record or its material (through the material edit memo) or warn
  /// (read-only names); every other name gets a new stored value for this
  /// shape. The scalar setters are bracketed by tracker nodes.
  void setBoolAttribute(const GC::StringPtr& name, bool value);
  void setFloatAttribute(const GC::StringPtr& name, double value);
  void setStringAttribute(const GC::StringPtr& name, const GC::StringPtr& value);
  /// Array setters: always a store write, no built-in names, no bracket.
  void setBoolArrayAttribute(const GC::StringPtr& name, const GC::BoolArrayPtr& value);
  void setFloatArrayAttribute(const GC::StringPtr& name, const GC::FloatArrayPtr& value);
  void setStringArrayAttribute(const GC::StringPtr& name, const GC::StringArrayPtr& value);
  /// The colour builtin with a colour text ("material.color.rgb" too):
  /// "#rrggbb" sets the colour, "#rrggbbaa" also the opacity; any other text
  /// warns and changes nothing, a bad alpha part warns and keeps the colour.
  void color(const GC::StringPtr& colour);
  /// The colour (and opacity) from values in [0, 1]; others, and values that
  /// are no number, warn once and are clamped (NaN to 0).
  void color(double r, double g, double b);
  void color(double r, double g, double b, double a);
  /// The current shape's colour through the memo's colour table.
  void setMaterialColor(const std::vector<double>& values);
  /// Material edits through the memo: the opacity, one texture map
  /// (\p apply installs the resolved texture and its key), and alternating
  /// attribute names and values.
  void setMaterialOpacity(double opacity);
  void setMaterialTexture(const std::wstring& name, const std::wstring& textureKey,
                          const vrd::MaterialTextureSetter& apply);
  void setMaterialFromPairs(const GC::StringArrayPtr& pairs);
  /// The memo of the run cache in use.
  MaterialEditCache& materialEditCache();
  /// Gives the current shape, under the counted import prefix \p prefix,
  /// the root's user-set values and the values computed from them alone
  /// (the body of `_$propagateUserSetAttrs`).
  void propagateUserSetAttrs(const std::wstring& prefix);

  /// Writes the texture or string attribute \p name ("material." and the
  /// attribute name) of the current shape's material from \p value (a
  /// texture path for the maps) and answers true; answers false, changing
  /// nothing, for any other name. Notes a dependency on shape state in the
  /// access tracking before the setter runs; the setter's exceptions (such as
  /// std::runtime_error "illegal value") leave the material as it was and
  /// reach the caller.
  bool setMaterialStringAttribute(const std::wstring& name, const std::wstring& value);
  /// Writes the attributes \p names (bare names: "color.r") with the texts
  /// \p values of the same positions into the current shape's material as
  /// one copy of its own values interned once, then the attributes that must
  /// follow the batch ("shader") one by one. Unknown names are warnings and
  /// illegal texts errors of the rule; the other positions are written.
  /// Throws std::invalid_argument when the lists differ in length, and what
  /// writing the batch throws, leaving the material as it was.
  void setMaterialAttributes(const std::vector<std::wstring>& names, const std::vector<std::wstring>& values);
  /// Where the rule's textures load from: mAssetBackend when set, else the
  /// data backend over the derivation context's cache and resolve map. Throws
  /// std::runtime_error without a derivation context.
  AssetBackend& assetBackend();

  static constexpr uint64_t kDefaultMaxFuncCallDepth = 1024;
  static constexpr int32_t kDefaultFloatCheck = 2;
  SRB* mRuleClass = nullptr; ///< not owned
  uint64_t mMaxFuncCallDepth = kDefaultMaxFuncCallDepth;
  int32_t mFloatCheck = kDefaultFloatCheck;
  /// Active frames, and the retired ones kept for reuse.
  FrameStack mFrameStack;
  OperandStack mOperandStack;
  Shape* mPredecessorShape = nullptr; ///< not owned
  std::shared_ptr<DerivationContext> mDerivationContext;
  bool mUnknownRule = false;
  /// Label text to the shapes labelled with it, in first-use order.
  tsl::ordered_map<std::wstring, std::vector<std::unique_ptr<Shape>>> mOccluderShapes;
  bool mHasIntraOcclusionQuery = false;
  std::vector<std::unique_ptr<Shape>> mSuccessors;
  int32_t mError = 0;
  std::wstring mErrorText;
  uint32_t mBuiltinOperation = NO_BUILTIN;
  int32_t mDerivationMode = 1;
  std::unique_ptr<AttributeDependencyRecorder> mAccessRecorder;
  ShapeStack mShapeStack;
  std::unique_ptr<SRTracker> mSRTracker;
  /// Not owned; comp under tracking switches its mode to recompose.
  InlineContext* mBatch = nullptr;
  std::vector<std::shared_ptr<vrdx::SRLError>> mErrors;
  std::wstring mPrintText;
  std::vector<std::pair<GC::StringPtr, bool>> mBoolReports;
  std::vector<std::pair<GC::StringPtr, double>> mFloatReports;
  std::vector<std::pair<GC::StringPtr, GC::StringPtr>> mStringReports;
  ProcRunCache* mRunCache; ///< mOwnRunCache or a worker's
  /// Not owned; null: the derivation's data backend (tests set their own).
  AssetBackend* mAssetBackend = nullptr;

private:
  void report(int32_t level, const std::wstring& message);
  /// The current shape after recording the read, or null when \p mode or
  /// \p system is unknown (the move is then left out).
  Shape* shapeToMove(int32_t mode, int32_t system);
  /// Records a caught exception of \p context ("Processor::run()") as the
  /// failure of the run.
  void recordFailure(const char* context);
  /// Moves the innermost frame to the retired ones and lowers the floor to
  /// the caller's stack base, which the call kept.
  void retireInnermostFrame() {
    const std::size_t callerFloor = mFrameStack.back()->mCallerFloor;
    mFrameStack.retireInnermost();
    mOperandStack.setFloor(callerFloor);
  }
  /// The call of a method past the depth check when it is not the common
  /// one: more defaults than a short run, a stack without room for the run,
  /// no frame record to reuse, or a layout that is not ready.
  [[gnu::noinline]] void callMethodAtLength(const SRB::Method& method);
  /// The call of a method whose layout is not ready: not derived (a record
  /// made outside linking), or one the call refuses.
  [[gnu::noinline]] void callMethodInGeneral(const SRB::Method& method);
  /// Makes \p frame, its locals in place, the innermost frame of a call of
  /// \p method made over the floor \p callerFloor.
  void activateFrame(Frame& frame, const SRB::Method& method, std::size_t callerFloor);
  /// The return of a frame whose stack does not have the common shape.
  void returnFromMethodInGeneral();
  /// Runs the innermost frame until a call or return changes it (or, single
  /// step, for one instruction); the verified form skips the checks the
  /// bytecode verifier proved and stops at the first instruction whose
  /// effect depends on more than the proved shape, its pc in the frame.
  template <bool kVerified, bool kSingleStep = false> void runInnermostFrame();
  /// Runs the innermost frame verified: the instructions the verified loop
  /// stops at run as single checked steps (builtin calls straight through
  /// the dispatch), and the frame goes on checked when its stack leaves the
  /// proved shape.
  void runVerifiedFrame();
  /// Runs the innermost frame's quick code (core/rules/QuickCode.h) from
  /// \p record on until a record it leaves to the other loops, the frame's
  /// pc at that record's instruction. The frame runs verified.
  void runQuickCode(std::size_t record);
  /// Whether the innermost frame can run verified now: its method verified
  /// and its stack in the shape proved for its pc, with room for the deepest.
  bool runsVerified(Frame& frame);
  // Out of line and cold: building the message would otherwise weigh on every call.
  [[noreturn, gnu::cold, gnu::noinline]] static void throwCallDepthReached(std::size_t maxDepth);
  AttributeStore& attributeStore() const;
  /// The store write of the setters; \p write appends the value. A scalar
  /// write is recorded by the tracker.
  template <typename Write> void writeAttribute(const GC::StringPtr& name, int32_t type, bool scalar, Write write);
  /// Runs \p body between the tracker's setter node and the node after it.
  template <typename Body> void bracketSetter(Body body);
  /// Sets the current shape's material to the memo's result for (its
  /// material, \p name, \p value); on a miss \p apply changes it and, when
  /// it answers true, the result is memoised.
  template <typename Value, typename Apply>
  void editMaterial(materialedit::Table<Value>& table, const std::wstring& name, const Value& value, Apply apply);
  /// The memoised change of the material attribute \p name by its setter in
  /// \p setters; false when none knows the name.
  template <typename Value, typename Setters>
  bool setMaterialScalar(materialedit::Table<Value>& table, const Setters& setters, const std::wstring& name,
                         Value value);
  /// A dependency on shape state for the recorder's open record.
  void noteNonAttribute();

  std::unique_ptr<ProcRunCache> mOwnRunCache;
  std::unique_ptr<AssetBackend> mOwnAssetBackend;
  int32_t mMaxArraySize = 0;
  std::atomic<bool> mCancelRequested{false};
  [[gnu::noinline]] bool lookForStop();
  RunWatch* mRunWatch = nullptr;
  int32_t mStopChecksToLook = kStopChecksPerLook;
  /// The argument records of callBuiltin, one per nesting depth of builtin
  /// calls, and that depth.
  std::vector<std::unique_ptr<BuiltinArguments>> mBuiltinArgumentSets;
  std::size_t mBuiltinDepth = 0;
  /// Set by every run: binding then resets what the run left.
  bool mRanSinceBinding = false;
};

// Calls and returns are inline: the interpreter makes one per rule or
// function call, and the frame bookkeeping is most of their cost.
[[gnu::always_inline]] inline void Processor::callMethod(const SRB::Method& method) {
  if (mFrameStack.size() >= mMaxFuncCallDepth)
    throwCallDepthReached(mMaxFuncCallDepth);
  // The common call, as in a loop calling a function: a short run of
  // defaults, room for a whole run and a frame record to reuse. Everything
  // it could fail on is checked before it stores anything.
  const CallLayout& layout = method.mCallLayout;
  Frame* const frame = mFrameStack.firstRetired();
  if (!layout.mShortRun || frame == nullptr || !mOperandStack.hasRoom(OperandStack::kShortRun)) {
    callMethodAtLength(method);
    return;
  }
  // The method record comes from an unverified file: its arguments must be
  // on the stack above the caller's floor, with the kinds it declares.
  mOperandStack.checkArgumentKinds(method.mLocalKinds.data(), layout.mArgumentCount, layout.mLastTwoArgumentTags,
                                   layout.mLastTwoArgumentMask);
  const std::size_t callerFloor = mOperandStack.floor();
  const OperandStack::Heights after =
      mOperandStack.pushShortDefaults(layout.mShortDefaultTags, layout.mDefaultCount, layout.mDefaultInts,
                                      layout.mDefaultDoubles, layout.mDefaultObjects);
  frame->enter(method, layout, after);
  activateFrame(*frame, method, callerFloor);
}

[[gnu::always_inline]] inline void Processor::activateFrame(Frame& frame, const SRB::Method& method,
                                                            std::size_t callerFloor) {
  const std::size_t stackBase = static_cast<std::size_t>(frame.mStackBase);
  frame.mCallerFloor = callerFloor;
  frame.mMethod = &method;
  frame.mPc = 0;
  frame.mOffVerifiedShape = false;
  mFrameStack.activate();
  // The new frame is the innermost: its base is the floor.
  mOperandStack.setFloor(stackBase);
}

[[gnu::always_inline]] inline void Processor::returnFromMethod() {
  if (mFrameStack.empty())
    throwOperandStackUnderflow();
  Frame& frame = *mFrameStack.back();
  // The common return: one value above the base, the floor at the base; the
  // value moves down over the locals in place.
  const CallLayout& layout = *frame.mLayout;
  if (mOperandStack.returnOverLocals(static_cast<std::size_t>(frame.mStackBase), layout.mLocalCount, layout.mLocalInts,
                                     layout.mLocalDoubles, layout.mLocalObjects, frame.mCallerFloor))
    mFrameStack.retireInnermost();
  else
    returnFromMethodInGeneral();
}

#endif // VRD_CORE_PROCESSOR_PROCESSOR_H
