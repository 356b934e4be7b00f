//===- core/components/CompSplit.cpp - The comp operation ----------------===//
#include "core/components/CompSplit.h"

#include "core/components/Component.h"
#include "core/components/ComponentData.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentSelectors.h"
#include "core/components/ComponentMeshes.h"
#include "core/components/ConnectedComponents.h"
#include "core/components/SplitNodeValues.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/InlineContext.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "core/values/Array.h"
#include "core/values/Constants.h"
#include "util/GeometryUtils.h"
#include "util/StringConversion.h"
#include "util/ToIntChecked.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/LogFormatter.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Splits a shape's geometry into components and hands each selected one, or group of them, to a
// form: deriving a child shape or evaluating a function on it. runComp is the shared path: it
// prepares the components as the entries need, then goes through the entries in order, and each
// takes from the components not yet taken. The selection becomes children through Run, either one
// per component or one per group, and Form::mChild receives them. compSplit derives the children;
// the array functions go through queryForm, which stores one value per component and keeps a
// fallback for the rest.
constexpr int32_t kIdx = 0;
constexpr int32_t kBorder = 13, kInside = 14;
constexpr int32_t kEave = 15, kRidge = 18;
constexpr int32_t kPred = 48;
constexpr int32_t kInlineSelect = 2, kInlineModify = 3, kInlineRecompose = 4;
constexpr const char* kCombinedProxyName = "from comp split";

// Null for a kind without a text here, COMP_SELECTOR_EDGES among them; the caller then reports
// nothing.
const char* roofEdgeWarning(int32_t kind) {
  switch (kind) {
  case COMP_SELECTOR_VERTICES: return "comp(v) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_FACE_VERTICES: return "comp(fv) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_FACE_EDGES: return "comp(fe) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_FACES: return "comp(f) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_GROUPS: return "comp(g) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_MATERIALS: return "comp(m) does not support roof edge selectors; ignoring selector.";
  case COMP_SELECTOR_HOLES: return "comp(h) does not support roof edge selectors; ignoring selector.";
  default: return nullptr;
  }
}

/// The flags the entries ask the preparation for.
struct Needs {
  bool mClassify = false;
  bool mRoofEdges = false;
  bool mObjectNormals = false;
  bool mWorldNormals = false;
  bool mPred = false;
};

Needs needsOf(const GC::CSplitNode& pattern, int32_t kind) {
  Needs needs;
  for (const GC::SplitNodePtr& child : pattern.mChildren) {
    const auto* entry = dynamic_cast<const GC::CSplitNode*>(child.get());
    if (entry == nullptr)
      continue;
    const int32_t c = entry->mSelector;
    needs.mClassify = needs.mClassify || c == kBorder || c == kInside;
    needs.mRoofEdges = needs.mRoofEdges || (c >= kEave && c <= kRidge);
    needs.mObjectNormals = needs.mObjectNormals || selectors::isObjectOrStreetSelector(c);
    needs.mWorldNormals = needs.mWorldNormals || selectors::isWorldSelector(c);
    // A pred entry asks for what its kind supports: both normals in every case, classification
    // except for holes, roof edges just for edges. By itself it therefore does not set off
    // runComp's warnings about unsupported selectors.
    if (c == kPred) {
      needs.mPred = true;
      needs.mObjectNormals = needs.mWorldNormals = true;
      needs.mClassify = needs.mClassify || kind != COMP_SELECTOR_HOLES;
      needs.mRoofEdges = needs.mRoofEdges || kind == COMP_SELECTOR_EDGES;
    }
  }
  return needs;
}

/// T(pivot) · R(pivot) · T(scope position) · R(scope rotation).
util::Matrix<double> pivotScopeTransform(const Shape& shape) {
  util::Matrix<double> m = shape.getPivotMatrix();
  util::translateMatrix4(m, shape.mScopePosition);
  util::rotateMatrix4XYZ(m, shape.mScopeRotation);
  return m;
}

void computeNormals(const Processor& processor, const Shape& shape, const Needs& needs,
                    std::vector<std::unique_ptr<Component>>& components) {
  if (!needs.mObjectNormals && !needs.mWorldNormals)
    return;
  const util::Matrix<double> object = pivotScopeTransform(shape);
  util::Matrix<double> cofactors;
  if (needs.mObjectNormals) {
    // Normals are transformed by the cofactor matrix rather than the matrix itself, so that they
    // stay perpendicular to their faces under non-uniform scaling. Unlike the inverse transpose,
    // it also exists for a singular matrix.
    util::cofactorMatrix4(object, cofactors);
    for (const std::unique_ptr<Component>& component : components)
      component->computeObjectNormal(cofactors);
  }
  if (needs.mWorldNormals) {
    util::Matrix<double> world;
    util::multiplyMatrix4(world, processor.mDerivationContext->mPivotTransform, object);
    util::cofactorMatrix4(world, cofactors);
    for (const std::unique_ptr<Component>& component : components)
      component->computeWorldNormal(cofactors);
  }
}

/// Which components an earlier entry took; one bit each, 32 to a word.
class UsedSet {
public:
  // Rounds up to whole words: 40 components need (40 + 31) / 32 = 2 words, and component 37 is bit
  // 5 of word 1.
  explicit UsedSet(size_t n) : mWords((n + 31) / 32, 0u) {}
  bool test(size_t k) const { return (mWords[k / 32] >> (k % 32)) & 1u; }
  void set(size_t k) { mWords[k / 32] |= 1u << (k % 32); }
  bool none() const {
    for (uint32_t word : mWords)
      if (word != 0)
        return false;
    return true;
  }

private:
  std::vector<uint32_t> mWords;
};

/// The component an idx value names, or none for a value that is not a
/// 64-bit integer once rounded (NaN, infinities, beyond the range).
bool indexOf(double value, size_t n, size_t& k) {
  // nearbyint follows the current rounding mode; in the default mode halves go to the even
  // neighbour, so 2.5 names 2 and 3.5 names 4.
  const std::optional<int64_t> rounded = util::toIntChecked<int64_t>(std::nearbyint(value));
  if (!rounded)
    return false;
  // The index wraps around, so n must not be 0, which runComp's early return ensures. With n = 5,
  // 7 gives 2; -1 leaves remainder -1 and becomes 4.
  int64_t r = *rounded % static_cast<int64_t>(n);
  if (r < 0)
    r += static_cast<int64_t>(n);
  k = static_cast<size_t>(r);
  return true;
}

/// The tracker node of the operation and of each entry: opened on
/// construction, closed (and left) on destruction, also on a throw.
class TrackerScope {
public:
  // The tracker is fetched once, so push and pop go to the same one; with none, the scope does
  // nothing.
  explicit TrackerScope(Processor& processor) : mTracker(processor.mSRTracker.get()) {
    if (mTracker != nullptr)
      mTracker->pushNode(SRTracker::KIND_OPERATION);
  }
  ~TrackerScope() {
    if (mTracker != nullptr)
      mTracker->popNode();
  }
  TrackerScope(const TrackerScope&) = delete;
  TrackerScope& operator=(const TrackerScope&) = delete;

private:
  SRTracker* mTracker;
};

// index counts within the entry's own children, not in mComponents: a separate selection of
// components 1, 4 and 7 gives 0, 1 and 2 with total 3.
void label(Shape& child, int32_t selector, size_t index, size_t total) {
  child.mCompSel = selector;
  child.mCompIndex = static_cast<int32_t>(index);
  child.mCompTotal = static_cast<int32_t>(total);
}

/// What a form of the operation does with each child: derive it (comp), or
/// evaluate a value function on it for the group's components (the query
/// forms, which also size their result list once n is known).
struct Form {
  // Gates what runComp does for a real derivation alone: the labelled shape, geometry tracking and
  // the modify(h) refusal.
  bool mDerives = false;
  std::function<void(size_t n)> mSized;
  std::function<void(Shape& child, int32_t opSeq, const util::IndexList& components)> mChild;
};

// What the entries of one runComp call share. It refers to that call's shape and form, so it must
// not outlive it.
struct Run {
  Processor& mProcessor;
  Shape& mShape;
  const Form& mForm;
  int32_t mKind;
  bool mAlign;
  double mTrimPlaneSize;
  std::shared_ptr<ComponentData> mData;
  std::shared_ptr<GTNode> mTrackingRoot;
  util::FaceExtraction mExtraction;

  // Null when nothing is tracked, so the mesh builders get a record to fill only for a tracked
  // comp.
  util::FaceExtraction* extraction() { return mTrackingRoot ? &mExtraction : nullptr; }

  // Reads mExtraction, so it must follow the building of this child's meshes and precede that of
  // the next child's.
  void track(Shape& child) {
    if (mTrackingRoot)
      GTNode::createForShape(mTrackingRoot, child, MeshTrackerPtr(new MeshTracker(mExtraction)));
  }

  // Makes one child per group, holding the geometry of all its components. COMBINE_COMBINE passes
  // a single group, COMBINE_CONNECT one for each connected set.
  void deriveGroups(const GC::CSplitNode& entry, const std::vector<util::IndexList>& groups) {
    const std::vector<std::unique_ptr<Component>>& components = mData->mComponents;
    for (size_t j = 0; j < groups.size(); ++j) {
      std::vector<SingleComponent*> members;
      for (const uint32_t k : groups[j])
        flattenComponents(*components[k], members);
      auto child = std::make_unique<Shape>(mShape, true);
      child->clearTrimPlanes();
      label(*child, entry.mSelector, j, groups.size());
      std::vector<std::unique_ptr<util::Mesh>> built;
      buildComponentMeshes(members, built, extraction());
      std::vector<util::Mesh*> meshes;
      for (std::unique_ptr<util::Mesh>& mesh : built)
        meshes.push_back(mesh.release());
      child->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(kCombinedProxyName, meshes)));
      track(*child);
      if (mAlign) {
        // Same product as pivotScopeTransform, taken from the child's own pivot and scope.
        util::Matrix<double> object = child->getPivotMatrix();
        util::translateMatrix4(object, child->mScopePosition);
        util::rotateMatrix4XYZ(object, child->mScopeRotation);
        child->alignScopeToGeometry(2, 0, 0, 0, util::Matrix<double>(), object);
      } else {
        child->fitScopeToGeometry(false);
      }
      mForm.mChild(*child, entry.mOpSeq, groups[j]);
    }
  }

  // createShape gets the align flag and the trim plane size, so unlike in deriveGroups no scope
  // fitting follows here.
  void deriveSeparately(const GC::CSplitNode& entry, const util::IndexList& selection) {
    for (size_t i = 0; i < selection.size(); ++i) {
      std::unique_ptr<Shape> child =
          mData->mComponents[selection[i]]->createShape(mShape, mAlign, mTrimPlaneSize, extraction());
      label(*child, entry.mSelector, i, selection.size());
      track(*child);
      mForm.mChild(*child, entry.mOpSeq, util::IndexList{selection[i]});
    }
  }
};

/// The shape pred functions see their components made from: a copy whose
/// generator restarts at a seed of its own.
std::unique_ptr<Shape> makePredicateShape(Shape& shape) {
  auto copy = std::make_unique<Shape>(shape, false);
  copy->mRandom.seed(shape.mRandom.derivedSeed());
  return copy;
}

} // namespace

namespace {

// Returns early, without children, for a refused modify(h), for a shape that yields no source
// geometry and for a split that finds no components; Form::mSized is then not called.
void runComp(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern, const Form& form) {
  if (form.mDerives && kind == COMP_SELECTOR_HOLES && processor.mBatch != nullptr &&
      (processor.mBatch->mMode == kInlineSelect || processor.mBatch->mMode == kInlineModify)) {
    processor.reportWarning(L"modify(h) is not supported; ignoring operation.");
    return;
  }
  const TrackerScope operation(processor);
  Shape& shape = *processor.mShapeStack.top(true);
  auto data = std::make_shared<ComponentData>();
  applyComponentGeometry(shape, data->mSources);
  if (data->mSources.empty())
    return;

  const Needs needs = needsOf(pattern, kind);
  if (needs.mRoofEdges && kind != COMP_SELECTOR_EDGES)
    if (const char* text = roofEdgeWarning(kind))
      processor.reportWarning(util::toUTF16FromUTF8(text));
  if (needs.mClassify && kind == COMP_SELECTOR_HOLES)
    processor.reportWarning(L"comp(h) does not support border and inside selectors; ignoring selector.");

  extractComponents(kind, data->mSources, data->mComponents, needs.mClassify, needs.mRoofEdges);
  const size_t n = data->mComponents.size();
  if (n == 0) {
    vrdx::LogFormatter(vrd::LOG_WARNING, "Rule '%s' : comp split: no components selected.") %
        processor.getCurrentRuleName();
    return;
  }
  computeNormals(processor, shape, needs, data->mComponents);
  if (form.mDerives)
    processor.addLabelledShape(std::wstring());
  if (form.mSized)
    form.mSized(n);

  // Run is an aggregate, so these values must follow the order of its members. Trim plane size and
  // tracking root start at 0.0 and null and are filled in below when they apply.
  Run run{processor, shape, form, kind, align, 0.0, data, nullptr, {}};
  // Query forms and shapes without a tracking node leave mTrackingRoot null, which switches off
  // extraction() and track().
  if (form.mDerives && shape.mGTNode) {
    const bool restoreUnused = processor.mBatch != nullptr && (processor.mBatch->mMode == kInlineSelect ||
                                                                processor.mBatch->mMode == kInlineModify);
    run.mTrackingRoot = GTNSubdivision::create(shape, restoreUnused);
    // Once a tracked comp has subdivided the geometry the rest of this
    // nested derivation recomposes instead of selecting or modifying.
    if (restoreUnused)
      processor.mBatch->mMode = kInlineRecompose;
  }
  // Other kinds, and a processor without a derivation context, keep 0.0.
  if (kind == COMP_SELECTOR_FACES && processor.mDerivationContext)
    run.mTrimPlaneSize = processor.mDerivationContext->mSettings.trimPlanesComputeSize;
  const std::unique_ptr<Shape> predicateShape = needs.mPred ? makePredicateShape(shape) : nullptr;

  UsedSet used(n);
  util::IndexList selection;
  // Entry order decides: a component taken by one entry is gone for those after it, so a broad
  // selector placed first leaves less for narrower ones.
  for (const GC::SplitNodePtr& child : pattern.mChildren) {
    const auto* entry = dynamic_cast<const GC::CSplitNode*>(child.get());
    if (entry == nullptr)
      continue;
    // Opened also for an entry that selects nothing; the continue below closes it.
    const TrackerScope entryNode(processor);
    selection.clear();
    if (entry->mSelector == kIdx) {
      size_t k = 0;
      // k is in range only after indexOf answers true, so the used test must come second. An index
      // naming a taken component selects nothing rather than the next free one.
      if (indexOf(evaluateValue(*entry, processor), n, k) && !used.test(k)) {
        selection.push_back(static_cast<uint32_t>(k));
        used.set(k);
      }
    } else if (entry->mSelector == kPred) {
      for (size_t k = 0; k < n; ++k) {
        if (used.test(k))
          continue;
        // The component's shape sits on top of the stack while the function runs. It serves this
        // one evaluation, hence no alignment, no trim plane size and no extraction.
        processor.mShapeStack.push(data->mComponents[k]->createShape(*predicateShape, false, 0.0, nullptr));
        bool selected = false;
        try {
          selected = evaluatePredicate(*entry, processor, data, static_cast<int32_t>(k));
        } catch (...) {
          // The stack must be back to its earlier height before the exception leaves, or the
          // caller would find the component's shape on top.
          processor.mShapeStack.pop();
          throw;
        }
        processor.mShapeStack.pop();
        if (selected) {
          selection.push_back(static_cast<uint32_t>(k));
          used.set(k);
        }
      }
    } else {
      for (size_t k = 0; k < n; ++k)
        if (!used.test(k) && data->mComponents[k]->matches(processor, entry->mSelector)) {
          selection.push_back(static_cast<uint32_t>(k));
          used.set(k);
        }
    }
    if (selection.empty())
      continue;
    if (entry->mCombineOperator == GC::COMBINE_COMBINE) {
      run.deriveGroups(*entry, {selection});
    } else if (entry->mCombineOperator == GC::COMBINE_CONNECT) {
      std::vector<util::IndexList> groups;
      groupConnectedComponents(kind, data->mComponents, selection, groups);
      run.deriveGroups(*entry, groups);
    } else {
      run.deriveSeparately(*entry, selection);
    }
  }
  // Applies when a pred entry was present and no entry at all, pred or other, took a component;
  // the shape's generator then moves on by one draw, which shifts its later random values.
  if (needs.mPred && used.none())
    shape.mRandom.next();
}

/// A query form: the list sized to the components with \p fallback, each
/// selected component's entry set from \p evaluate on its child.
template <typename T, typename Evaluate>
std::shared_ptr<GC::Array<T>> queryForm(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern,
                                         const T& fallback, Evaluate evaluate) {
  auto values = std::make_shared<std::vector<T>>();
  Form form;
  // Both lambdas capture this function's locals by reference; form is used only by the runComp
  // call below, while they still exist.
  form.mSized = [&](size_t n) {
    const int32_t limit = processor.mDerivationContext ? processor.mDerivationContext->mSettings.maxArraySize : 0;
    // The limit check stands ahead of the allocation, so that an oversized list is rejected first.
    GC::checkArraySize(n, GC::arraySizeLimit(limit));
    values->assign(n, fallback);
  };
  form.mChild = [&](Shape& child, int32_t function, const util::IndexList& components) {
    // Evaluated once per child: a group of components 2 and 5 gets the same value in slots 2 and
    // 5.
    const T value = evaluate(child, function);
    for (const uint32_t k : components)
      (*values)[k] = value;
  };
  runComp(processor, kind, align, pattern, form);
  // values stays empty when runComp returned before calling mSized; the second argument is then 0
  // instead of 1.
  return GC::makeArray(values, values->empty() ? 0 : 1);
}

} // namespace

void compSplit(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern,
               const CompChildDeriver& derive) {
  Form form;
  form.mDerives = true;
  form.mChild = [&derive](Shape& child, int32_t opSeq, const util::IndexList&) { derive(child, opSeq); };
  runComp(processor, kind, align, pattern, form);
}

void compSplit(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern) {
  compSplit(processor, kind, align, pattern,
            [&processor](Shape& child, int32_t opSeq) { processor.deriveChildShape(child, opSeq); });
}

GC::BoolArrayPtr compBoolArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern) {
  // unsigned char gives each value its own byte; std::vector<bool> would pack them into bits.
  return queryForm<unsigned char>(processor, kind, align, pattern, 0,
                                  [&processor](Shape& child, int32_t function) -> unsigned char {
                                    return processor.callBoolFunctionOnShape(child, function) ? 1 : 0;
                                  });
}

GC::StringArrayPtr compStringArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern) {
  return queryForm<GC::StringPtr>(processor, kind, align, pattern, GC::emptyString(),
                                  [&processor](Shape& child, int32_t function) {
                                    return processor.callStringFunctionOnShape(child, function);
                                  });
}

GC::FloatArrayPtr compFloatArray(Processor& processor, int32_t kind, bool align, const GC::CSplitNode& pattern) {
  // A component no entry takes reads 0.0, the same as one whose function returned 0.
  return queryForm<double>(processor, kind, align, pattern, 0.0, [&processor](Shape& child, int32_t function) {
    return processor.callFloatFunctionOnShape(child, function);
  });
}
