//===- core/derivation/DerivationContext.h - What one derivation shares ----===//
//
// Everything the derivation of one initial shape shares: the loaded rule
// class and its rule set, the attribute store with the initial shape's
// values, the root shape made from the initial shape, and the per-derivation
// tables that rules and the shape tree consult. The shape tree keeps its
// context alive; every interpreter of the derivation holds a pointer to it.
// Built and initialised on the thread that prepares the initial shape; then
// read by the workers, which change only the members with locks of their
// own.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H
#define VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H

#include "core/attributestore/AttributeStore.h"
#include "core/attributestore/MapAttributeStore.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AttributeGenerators.h"
#include "core/derivation/EdgeAttributes.h"
#include "core/derivation/EnvironmentSettings.h"
#include "core/derivation/GeometryConverter.h"
#include "core/derivation/InitialShapeSelectors.h"
#include "core/derivation/LocalEdits.h"
#include "core/derivation/TagNameTable.h"
#include "core/derivation/UserSetAttrPropagation.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include "util/Matrix.h"
#include "util/Vector.h"

#include "vrdx/AssetError.h"
#include "vrdx/SRLError.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vrd {
class Attributable;
class Cache;
class Callbacks;
class OcclusionSet;
} // namespace vrd
namespace vrdx {
class InitialShape;
class ResolveMap;
} // namespace vrdx
class InterOccluder;
class IntraOccluder;

class DerivationContext : public std::enable_shared_from_this<DerivationContext> {
public:
  /// The key of the asset problem made from the initial shape's geometry
  /// warnings.
  static constexpr const wchar_t* kGeometryProblemKey = L"<initial shape geometry>";
  /// The key of the asset problems of wrongly typed initial-shape attributes.
  static constexpr const wchar_t* kAttributeProblemKey = L"<initial shape attributes>";

  /// Key texts the constructor recognises in the initial shape's attributes.
  static constexpr const wchar_t* kLocalEditPrefix = L"/shapeTree/localEdits/";
  static constexpr const wchar_t* kEdgeAttributePrefix = L"/edgeattr/";
  static constexpr const wchar_t* kRowCountPrefix = L"/arrayDimRows/";
  static constexpr const wchar_t* kStylePrefix = L"/pk/style";
  static constexpr const wchar_t* kCacheKey = L"/cache/key";
  static constexpr const wchar_t* kStreetWidthKey = L"streetWidth";

  /// An empty context: no rule class, no root shape, default settings.
  DerivationContext() = default;
  /// The prepared derivation of \p initialShape: its rule class loaded
  /// through the data backend with \p cache and the shape's resolve map, the
  /// attributes sorted into settings, local edits, edge arrays, street widths
  /// and checked attribute values, and the recentred root shape with origin,
  /// seed, start rule and name. \p occlusionSets may hold nulls; they are
  /// dropped. Throws vrdx::StatusException 31 (no rule file), 33 (a rule file
  /// that failed to load) or the data backend's status, util::RuntimeErrorST
  /// for an attribute type it cannot take, std::runtime_error for an array
  /// longer than maxArraySize.
  DerivationContext(const vrdx::InitialShape& initialShape, vrd::Callbacks* callbacks, vrd::Cache* cache,
                    const std::vector<const vrd::OcclusionSet*>& occlusionSets, uint64_t occlusionHandle,
                    uint64_t initialShapeIndex);
  DerivationContext(const DerivationContext&) = delete;
  DerivationContext& operator=(const DerivationContext&) = delete;
  /// Clears the fields of the rule set and of every registered rule object
  /// before anything else goes, so objects referring to each other are freed.
  virtual ~DerivationContext();

  /// Whether the rule class asks for attribute dependencies to be recorded
  /// (its attribute names then carry dynamic import counts).
  bool recordsDependencies() const { return mRuleClass && mRuleClass->mUsesDynamicImportCounts; }

  /// Keeps a rule object that the interpreter made alive for the whole
  /// derivation. Any thread.
  void registerRuntimeObject(std::shared_ptr<Object> object) {
    std::lock_guard<std::mutex> lock(mRuntimeObjectMutex);
    mRuntimeObjects.push_back(std::move(object));
  }

  /// A reference to \p object that holds no count, for a rule object this
  /// context keeps (mRuleSet or a registered runtime object). Every shape
  /// record copies its rule object and every rule run pushes it, on all
  /// workers at once: counted references make them all write one line.
  /// Whatever holds such a reference lives inside the context's lifetime by
  /// construction: records belong to a tree or a processor, operand stacks
  /// and fields to a processor or a kept object, and trees and processors
  /// hold the context; a record or stack that outlives them only drops the
  /// reference, never follows it.
  static std::shared_ptr<Object> uncountedReference(const std::shared_ptr<Object>& object) {
    return std::shared_ptr<Object>(std::shared_ptr<Object>(), object.get());
  }

  /// Whether the host sent local edits for this initial shape.
  bool hasLocalEdits() const { return !mLocalEdits.mChildren.empty(); }

  /// Decode the host's local-edit key \p key and add the value at the place
  /// it names. A malformed key is logged at error level and skipped. Only
  /// while the context is built.
  void addBoolLocalEdit(const std::wstring& key, bool value);
  void addFloatLocalEdit(const std::wstring& key, double value);
  void addStringLocalEdit(const std::wstring& key, const std::wstring& value);

  /// The derivation's tag-name table: a copy of the process-wide auto-tag
  /// names made on the first call, into which the derivation's user tags are
  /// interned. Any thread (the table locks itself).
  TagNameTable& getAutoTags();

  /// 1 on the first call for \p name, then 2, 3, ... Any thread.
  uint64_t nextDynamicImportCount(const std::wstring& name);

  /// The street-side selectors of \p style (the part of the running rule's
  /// name before its first '$'), made once per style with \p streetWidth:
  /// none when the initial shape gave no street widths and the style's
  /// "streetWidth" function is not public. Throws std::runtime_error "No
  /// method '<style>$streetWidth' found in srb!" when the rule class lacks
  /// that function. Any thread. The construction runs outside the context's
  /// lock: other threads asking meanwhile wait for it, while the building
  /// thread asking again (from its width function) gets none. What the
  /// width function throws reaches the caller; the next request builds
  /// again.
  const InitialShapeSelectors* getInitialShapeSelectors(const std::wstring& style,
                                                        const StreetWidthFunction& streetWidth);

  /// Records a problem found while the context was built (empty URI).
  void addAssetProblem(int32_t level, const std::wstring& key, const std::wstring& message);
  /// Appends the context's own problems, then those of the six asset caches
  /// in cache order. Any thread.
  void collectAssetErrors(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const;

  /// Instantiates the rule set and runs the rule class's attribute
  /// initialiser "_$init()V" (its own or the nearest base class's; none is
  /// allowed) on the root shape, which takes the values it computed; keeps
  /// its prints and errors and, when reads are tracked (\p trackReadAttributes
  /// or a rule class recording dependencies), its dependency table; then
  /// makes the start rule the root's rule when the rule class has it. Once,
  /// right after construction, on a context held by a std::shared_ptr. A
  /// failed instantiation or initialisation is logged with the interpreter's
  /// state and thrown as std::runtime_error. Defined with the generation,
  /// which runs interpreters.
  void initializeFromSRB(bool trackReadAttributes);

  /// A new record of \p initialShape's geometry, recentred on the mean of its
  /// vertices (answered through \p originOffset), cleaned up when \p cleanup
  /// is set, with its scope fitted to the geometry. The conversion's warnings
  /// are appended to \p geometryWarnings; \p edgeIndexMap, when given,
  /// receives for each edge of the result the edge of the input it came from.
  static std::unique_ptr<Shape> createInitialShapeRecord(const vrdx::InitialShape& initialShape,
                                                         util::Vector3<double>& originOffset,
                                                         std::wstring& geometryWarnings,
                                                         std::vector<uint32_t>* edgeIndexMap, bool cleanup);

  /// The compiled form of a start rule: every '.' becomes '$'.
  static std::wstring compiledStartRule(const std::wstring& startRule);
  /// The root shape's seed: the initial shape's seed read unsigned, modulo
  /// the generator's modulus.
  static uint32_t rootSeed(int32_t seed);

  /// The initial shape's record; the root of the tree is a copy of it.
  std::unique_ptr<Shape> mRootShape;
  /// Problems found while the context was built, in order.
  std::vector<std::shared_ptr<vrdx::AssetError>> mAssetProblems;
  std::shared_ptr<SRB> mRuleClass;
  /// The instance of the rule class that the rules run against.
  std::shared_ptr<Object> mRuleSet;
  AttributeStore mAttributeStore;
  /// Keyed attribute values: the street widths under "streetWidth".
  MapAttributeStoreBuilder mMapAttributeStore;
  /// Read by the style-selector builtins only; workers of one derivation
  /// share them, under mStyleSelectorMutex.
  std::mutex mStyleSelectorMutex;
  std::vector<int32_t> mStyleSelectors;
  std::unordered_map<std::wstring, int32_t> mStyleSelectorIds;
  /// The limits and switches of the derivation; read-only once built.
  EnvironmentSettings mSettings;
  std::wstring mName;
  double mOriginPosition[3] = {0.0, 0.0, 0.0};
  /// Euler angles in degrees.
  double mOriginOrientation[3] = {0.0, 0.0, 0.0};
  /// Empty when the initial shape named none.
  std::wstring mStartRule;
  /// The names the initial shape's attributes set, by attribute type code
  /// (index 0 unused), in the order they were applied.
  std::array<std::vector<std::wstring>, 7> mUserSetNames;
  /// Attribute id to the ids it was computed from, as the attribute
  /// initialisation recorded them.
  std::unordered_map<int32_t, std::vector<int32_t>> mAttributeDependencies;
  UserSetAttrPropagation mPropagation;
  /// Rotation by the origin orientation.
  util::Matrix<double> mPivotTransform;
  /// Not owned.
  const vrdx::ResolveMap* mResolveMap = nullptr;
  vrd::Callbacks* mCallbacks = nullptr;
  vrd::Cache* mCache = nullptr;
  uint64_t mInitialShapeIndex = 0;
  GeometryConverter mGeometryConverter;
  AssetCaches mAssetCaches;
  /// Made after the derivation when rules asked about intra-occlusion.
  std::shared_ptr<IntraOccluder> mIntraOccluder;
  /// The generate call's occlusion sets for this initial shape (not owned,
  /// never null) and its occlusion handle.
  std::vector<const vrd::OcclusionSet*> mOcclusionSets;
  uint64_t mOcclusionHandle = 0;
  /// The inter-shape occluder of each of mOcclusionSets that the core made,
  /// in their order (a host's own set has none). The sets outlive the call.
  std::vector<const InterOccluder*> mInterOccluders;

  const std::vector<const InterOccluder*>& getInterOccluders() const { return mInterOccluders; }
  /// The root of the host's local edits; edits exist when it has children.
  LocalEditNode mLocalEdits;
  /// Guards mAutoTags.
  std::mutex mAutoTagMutex;
  std::unique_ptr<TagNameTable> mAutoTags;
  /// Guards mRuntimeObjects.
  std::mutex mRuntimeObjectMutex;
  /// Every object the interpreter's `new` made during the derivation.
  std::vector<std::shared_ptr<Object>> mRuntimeObjects;
  /// The random generators of the attribute initialisers (rand and p while
  /// attributes are initialised).
  AttributeGenerators mAttributeGenerators;
  /// Set when the initial shape's "streetWidth" array had an element.
  bool mHasStreetWidths = false;
  /// The host's per-edge values; never null for a context built from an
  /// initial shape.
  std::unique_ptr<EdgeAttributes> mEdgeAttributes;
  /// Print output and error records of the attribute initialisation.
  std::wstring mInitPrints;
  std::vector<std::shared_ptr<vrdx::SRLError>> mInitErrors;

private:
  /// Construction steps, in the order they run.
  void loadRuleFile(const vrdx::InitialShape& initialShape);
  struct ClassifiedAttributes;
  void classifyAttributes(const vrd::Attributable& attributes, ClassifiedAttributes& classified);
  void applyTypedPasses(const vrd::Attributable& attributes, const ClassifiedAttributes& classified,
                        AttributeStore::AttrIndexSetPtr& indexSet);
  template <typename T>
  void storeArray(const std::wstring& name, int32_t type, const T* values, size_t count,
                  const ClassifiedAttributes& classified, AttributeStore::AttrIndexSetPtr& indexSet);
  /// False (after recording a problem where one is due) when the rule class
  /// does not take \p name as an attribute of \p type.
  bool acceptsAttribute(const std::wstring& name, int32_t type);

  LocalEditValues* decodeLocalEdit(const std::wstring& key, std::wstring& name);

  /// A style's selectors: being built by mBuilder, or done (maybe none).
  struct StyleSelectors {
    bool mDone = false;
    std::thread::id mBuilder;
    std::unique_ptr<InitialShapeSelectors> mSelectors;
  };
  std::mutex mSelectorMutex;
  std::condition_variable mSelectorBuilt;
  std::map<std::wstring, StyleSelectors> mSelectors;
  mutable std::mutex mImportCountMutex;
  std::map<std::wstring, uint64_t> mImportCounts;
};

#endif // VRD_CORE_DERIVATION_DERIVATIONCONTEXT_H
