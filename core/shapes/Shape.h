//===- core/shapes/Shape.h - The rule engine's record of one shape --------===//
//
// What a rule is applied to: the shape's scope and pivot, geometry, material,
// trim planes, component and split indices, random generator, attribute
// values, the rule it is to be derived with and its place in the shape tree.
// A plain value type without virtual operations. Records are made with new
// by the interpreter and the shape operations; once entered in a tree the
// tree owns and deletes them.
//
// One thread uses a record at a time. The parts a copy shares (geometry
// proxy, material handles, attribute index set, trim planes, rule owner) are
// never changed while shared: writers replace them with private copies.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPES_SHAPE_H
#define VRD_CORE_SHAPES_SHAPE_H

#include "core/attributestore/AttributeStore.h"
#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"
#include "core/values/RandomGenerator.h"

#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/Matrix.h"
#include "util/TagSetTable.h"
#include "util/TrimPlane.h"
#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GTNode;

class Shape {
public:
  /// Values of mState.
  enum State : int32_t { STATE_DERIVED = 0, STATE_PENDING = 1, STATE_LEAF = 2 };

  /// A new record: unit scope at the origin, the process-wide unit cube as
  /// geometry, a material on the default shader, a fresh empty attribute
  /// index set, seed and state 1234, pending, no rule, not in a tree.
  Shape();
  /// Records are recycled (see RecordRecycler.h): deriving tree after tree
  /// reuses the memory of the trees released before.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size) noexcept;
  /// A copy of \p source that shares its geometry, material, trim planes,
  /// attribute index set and rule owner (counted where the source counts
  /// them) and deep-copies the projections; it
  /// has no stored arguments, parent, children or tracking node, id 0, depth
  /// -1 and is pending. With \p asChild the source's generator is advanced
  /// once and the copy seeded from the new state (a successor); without, the
  /// copy takes the source's seed and the source is left unchanged.
  Shape(Shape& source, bool asChild);
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;
  /// Releases what the record holds; never touches its children or parent.
  ~Shape();

  /// T(pivot position) · R(pivot orientation).
  util::Matrix<double> getPivotMatrix() const;
  /// T(scope position) · R(scope rotation) · S(scope size), relative to the
  /// pivot; each size in [0, 1e-5) scales by +1e-5, each in (-1e-5, 0) by
  /// -1e-5.
  util::Matrix<double> getScopeMatrixScaled() const;
  /// S(scope size) alone, each size clamped as getScopeMatrixScaled does:
  /// what maps the unit cube onto the scope's extent for an occluder's box.
  util::Matrix<double> getBoxScale() const;
  /// getPivotMatrix() · getScopeMatrixScaled() into \p out: maps the unit
  /// cube onto the scope box in the frame in which the pivot is given.
  util::Matrix<double>& getPivotScopeMatrixScaled(util::Matrix<double>& out) const;
  /// The axis-aligned box of every mesh of the geometry under \p transform.
  /// Without meshes (or vertices) every min is +DBL_MAX and every max
  /// -DBL_MAX.
  util::BoundingBox computeWorldBoundingBox(const util::Matrix<double>& transform) const;
  /// The box of every mesh under \p frame times the shape's geometry
  /// transform (pivot, scope, the proxy's placement); \p frame is the
  /// initial shape's matrix for world coordinates. Empty as
  /// computeWorldBoundingBox.
  util::BoundingBox getGeometryBoundingBox(const util::Matrix<double>& frame) const;
  /// Recomputes the vertex normals of every mesh with \p creaseAngle
  /// (degrees) on the shape's own copy of the geometry.
  void computeVertexNormals(double creaseAngle);
  /// Gives every mesh of the shape's own copy of the geometry one material
  /// on the default shader, its per-face materials dropped.
  void resetGeometryMaterials();
  /// True when no mesh has faces, lines or points (also without meshes).
  bool isGeometryEmpty() const;

  // Measures of the geometry (see also GeometryQueries.h).
  /// The total area in scope space: every face's area less twice that of
  /// each face listed as a hole.
  double getGeometryArea() const;
  /// T = frame · pivot matrix · T(scope position) · R(scope rotation, only
  /// when an angle is non-zero) · the proxy's scope transform: the geometry
  /// oriented in the world of \p frame (the derivation's pivot transform),
  /// without the scope size beyond the proxy's placement.
  util::Matrix<double> computeWorldOrientedTransform(const util::Matrix<double>& frame) const;
  /// The extent along y of the meshes' boxes under the world-oriented
  /// transform; 0 without meshes and for a negative extent.
  double getGeometryHeight(const util::Matrix<double>& frame) const;
  /// Selector 0 the steepest slope of the records (points, else faces when
  /// there are no lines, else lines, per mesh) in degrees, 2 the zenith
  /// (90 - slope), 1 the azimuth of the steepest record's horizontal
  /// direction clockwise from north (0, 0, -1); any other selector -1. A
  /// geometry without a sloped record has azimuth 0.
  double getGeometryAngle(int32_t selector, const util::Matrix<double>& frame) const;
  /// Appends the shape's meshes for one occluder build, each welded once
  /// through \p cache (util::Mesh::getWeldedForOcclusion; new copies go to
  /// \p owned). With \p closedOnly only meshes of more than three faces that
  /// form a closed surface once welded.
  void collectOcclusionMeshes(std::vector<const util::Mesh*>& result,
                              std::unordered_map<const util::Mesh*, const util::Mesh*>& cache,
                              std::vector<std::unique_ptr<util::Mesh>>& owned, bool closedOnly) const;

  // The scope model. The geometry stays in its own coordinates; the proxy's
  // scope transform G stretches its box onto [0, size], the scope matrix
  // F = T(position) · R(rotation) carries scope into pivot coordinates and
  // the pivot matrix P pivot into object coordinates.

  /// F = T(scope position) · R(scope rotation).
  util::Matrix<double> getScopeMatrix() const;
  /// Moves the scope origin by \p d given in scope coordinates; with a zero
  /// rotation \p d is added as it is.
  void translateScopeLocal(const util::Vector3<double>& d);
  /// Makes the scope the tight box of geometry that the caller has baked
  /// into the current scope coordinates: size := the box's extent, origin
  /// moved to its minimum, components below 1e-14 exactly 0, and the proxy's
  /// frame reset to the default (detaching it only when it was not). With
  /// \p flipMirrored a negative size stays negative: the geometry is
  /// mirrored once more on those axes and the origin put on the box's far
  /// side. Geometry without vertices leaves the origin and makes the size 0.
  void fitScopeToGeometry(bool flipMirrored);
  /// Fills the scope sizes below 1e-4 from the proportions of an inserted
  /// asset of size \p assetSize, moving the origin on the filled axes when
  /// two or three were zero, so that the asset's origin (or the point
  /// -\p offset, when given and not zero) lands on the old origin.
  void completeScopeFromAsset(const util::Vector3<double>& assetSize, const util::Vector3<double>* offset = nullptr);
  /// Reverses the selected scope axes while the geometry keeps its place.
  void mirrorScope(bool x, bool y, bool z);
  /// Adds the angles (degrees) to the scope rotation; a geometry with
  /// primitives is baked into the turned axes and the scope refitted around
  /// it, so it keeps its place.
  void rotateScope(double dx, double dy, double dz);
  /// Cuts the geometry by the trim planes that apply (mTrimHorizontal,
  /// mTrimVertical) and by the groups of planes crossing the face next to
  /// them; the scope is refitted (mirrored axes kept) when a cut changed
  /// something. Everything cut away leaves the proxy "empty asset after
  /// trim" and scope size 0. Answers 0 unchanged, 1 emptied, 2 cut. The
  /// group walk gives up after \p groupWalkLimit steps (0: twice the number
  /// of planes) with an error log line, the shape left as it was.
  int trim(size_t groupWalkLimit = 0);
  /// Removes every trim plane; the ones shared with other records stay theirs.
  void clearTrimPlanes() { mTrimPlanes.clear(); }
  /// Re-expresses every trim plane in the pivot coordinates of now, after a
  /// pivot change from \p oldPivot; answers the number of trim planes.
  size_t reexpressTrimPlanes(const util::Matrix<double>& oldPivot);
  /// Moves the pivot to scope corner \p corner (taken modulo 8, bottom
  /// corners 0-3, those above them 4-7) with the axes turned so that the
  /// scope box lies in the pivot frame's positive octant, in the order
  /// \p mode gives (1 xyz, 2 yzx, any other zxy). The scope then is the
  /// pivot frame with its sizes reordered; geometry and trim planes keep
  /// their place. A flat geometry axis gets size 0. On a mirrored scope (a
  /// negative size) the corner keeps its place and the frame is that of the
  /// box corner lying there; the geometry stays mirrored.
  void setPivotToCorner(int32_t mode, int32_t corner);
  /// Turns the pivot to \p angles (degrees) and moves it to the scope
  /// origin, the scope then being the tight box of the geometry in those
  /// axes (position and rotation 0); geometry and trim planes keep their
  /// place. With \p collapseEmpty an empty geometry gets size 0 at the old
  /// scope origin; without, it is re-framed like any other.
  void reframeToAxes(const util::Vector3<double>& angles, bool collapseEmpty = true);
  /// The scope onto the world axes; \p world turns object directions into
  /// world ones (the initial shape's origin orientation).
  void alignScopeToWorldAxes(const util::Matrix<double>& world);
  /// The scope onto the axes the AlignAxesSelector value \p selector names:
  /// x, y, z and world$x ... keep that world axis, object$x ... that object
  /// axis, each with the scope's next axis flattened across it; object$xyz
  /// and world$xyz the whole frame. Throws std::runtime_error "unsupported
  /// axis!" for a value outside 0 to 10.
  void alignScopeToAxes(int32_t selector, const util::Matrix<double>& world);
  /// Turns the pivot onto a face and edge of the geometry and fits the scope
  /// around it, the geometry keeping its place. \p upType 1 makes the face
  /// normal the y axis, 2 the z axis; \p mode 0 takes \p face and \p edge as
  /// numbers, 1 a face code with an edge number, 2 a face number with an
  /// edge code, 3 both as codes (face -4 any, -3 largest, -2 lowest, other
  /// negatives the lowest face and edge; edge -1 lowest, below that
  /// longest). \p world is the initial shape's object-to-world matrix (for
  /// the lowest choices), \p geometryToObject the shape's pivot, scope and
  /// placement. Lines and points align to a record instead. Nothing on an
  /// empty geometry.
  void alignScopeToGeometry(int32_t upType, int32_t mode, int32_t face, int32_t edge, const util::Matrix<double>& world,
                            const util::Matrix<double>& geometryToObject);
  /// alignScopeToGeometry with the shape's own geometry transform
  /// (computeTrackingTransform).
  void alignScopeToGeometryFrame(int32_t upType, int32_t mode, int32_t face, int32_t edge,
                                 const util::Matrix<double>& world);
  /// The pivot onto corner \p edge of \p face of \p mesh (coordinates through
  /// \p geometryToObject) with x along that edge (or the next one at least
  /// 8e-4 long) and the face normal as y (\p type 1) or z (2); -1 and -2 are
  /// the frames of a hole face. Other types, or a face that is not there,
  /// change nothing.
  void alignToFaceEdge(const util::Mesh& mesh, const util::Matrix<double>& geometryToObject, uint32_t face,
                       uint32_t edge, int32_t type);
  /// The pivot onto the first corner of the two-corner record \p line, x
  /// along it, its stored normal made square to it as y (\p type 1) or z
  /// (2); size (length, 0,
  /// 0), scope position and rotation 0. Other types change nothing.
  void alignToEdgeRecord(const std::vector<util::Vector3<double>>& coords, const util::Matrix<double>& geometryToObject,
                         const util::MeshFace& line, int32_t type);
  /// The pivot onto the first corner of \p point, its stored normal as y
  /// (\p type 1) or z (2). With \p keepPivotAxes the other axes follow the
  /// current pivot's; without, only type 2 is handled, x being
  /// \p direction (through the normal matrix) or a fixed perpendicular.
  /// Size, scope position and rotation 0.
  void alignToPointRecord(const std::vector<util::Vector3<double>>& coords,
                          const util::Matrix<double>& geometryToObject, const util::MeshFace& point, bool keepPivotAxes,
                          int32_t type, const util::Vector3<double>* direction = nullptr);
  /// Turns the scope in one plane onto the least-area rectangle around the
  /// geometry's projected hull: \p axes (AlignBBoxAxes, 0 xy ... 5 zy) names
  /// the axis that follows the rectangle's long side first and the plane's
  /// other axis second; the third keeps its direction. Other values do
  /// nothing.
  void alignScopeToGeometryBBox(int32_t axes);
  /// Copies \p other's geometric state: scope and pivot, projections,
  /// geometry (shared), material, trim planes, trim flags, component and
  /// split indices and attribute index set; nothing else. Nothing on itself.
  void assignFrom(const Shape& other);
  /// Moves the top \p n entries of \p stack into mStoredArguments, keeping
  /// their order; underflow (and no change) when fewer than \p n lie above
  /// the stack's floor.
  void takeArguments(OperandStack& stack, size_t n);
  /// -1 without an assigned rule, 0 for the rule none, else the rule file's
  /// number shifted left by 16 bitwise-or the rule's number.
  int32_t getRuleCode() const;
  /// True when some mesh has a face.
  bool hasFaces() const;
  /// Computes uv set \p uvSet of every mesh from the set's projection (the
  /// identity when none was set up; the list grows with identities) times
  /// P · F · G, face by face and corner by corner. \pre uvSet < 10
  void applyProjection(size_t uvSet);
  /// Stores the projection of uv set \p uvSet, the list grown with
  /// identities as needed; the geometry is not touched.
  void setProjectionMatrix(size_t uvSet, const util::Matrix<double>& projection);
  /// Adds (\p du, \p dv) to, or multiplies by (\p su, \p sv), every
  /// coordinate of uv set \p uvSet, referenced or not, in every mesh of the
  /// shape's own copy of the geometry. \pre uvSet < 10
  void translateUVs(uint32_t uvSet, double du, double dv);
  void scaleUVs(uint32_t uvSet, double su, double sv);
  /// util::Mesh::normalizeUVs of uv set \p uvSet (\p mode its type) on every
  /// mesh of the shape's own copy: all are attempted, the texts of those
  /// that fail are appended to \p errors in mesh order; true when every
  /// mesh succeeded. \pre uvSet < 10
  bool normalizeUVs(uint32_t uvSet, int32_t mode, bool collective, std::wstring& errors);

  // Extrusion (ShapeExtrusion.cpp).
  /// The direction modes of extrude.
  enum ExtrudeMode : int32_t {
    EXTRUDE_AXIS_X = 0,
    EXTRUDE_AXIS_Y = 1,
    EXTRUDE_AXIS_Y_FLAT_TOP = 2,
    EXTRUDE_AXIS_Z = 3,
    EXTRUDE_AXIS_FACE_NORMAL = 4,
    EXTRUDE_AXIS_VERTEX_NORMAL = 5
  };
  /// The auto tags an extrusion gives, and mAll, the query that removes an
  /// earlier extrusion's tags. The caller takes them from the process-wide
  /// table, which this component cannot reach.
  struct ExtrusionTags {
    util::Tag mAll, mBottom, mSideOuter, mSideInner, mTop;
  };
  /// Turns every face into a closed prism and line meshes into bands of
  /// quads, \p distance along the mode's direction (\p world turns object
  /// directions into world ones for the axis modes); the scope's y axis
  /// becomes the direction and the scope is fitted. True also when the
  /// distance is too small to do anything; false with \p error set when
  /// there are neither faces nor lines. \p warning receives the text of a
  /// problem that the kernel worked around.
  bool extrude(double distance, const util::Matrix<double>& world, std::wstring& error, std::wstring& warning,
               int32_t mode, const ExtrusionTags& autoTags);

  // Frames.
  /// The frame whose y axis is the unit direction \p d and whose x axis is
  /// the scope's x axis (its y axis where x is within 8e-4 of d) made
  /// perpendicular to d: its Euler angles into \p angles and, when asked,
  /// T(scope position) · [x | d | x × d] into \p frame.
  void computeDirectionFrame(const util::Vector3<double>& d, util::Vector3<double>& angles,
                             util::Matrix<double>* frame = nullptr) const;

  // Normal draws of the shape's generator (ShapeRandom.cpp).
  /// A normal deviate of mean \p mean and deviation \p deviation: the
  /// cached second value of the last pair when there is one, else a new
  /// pair by the polar method in single precision.
  double normalRand(double mean, double deviation);
  /// A normal draw that lies between 0 and \p size (either sign), drawn
  /// again until it does; 0 without a draw for |size| <= 1e-8. Throws
  /// util::RuntimeErrorST "normalRandInScope() : MAX_ITER reached,
  /// aborting!!" when the first draw and kNormalRedraws more all fall
  /// outside (after making one draw more).
  double normalRandInScope(double size, double mean, double deviation);
  static constexpr int32_t kNormalRedraws = 10000;

  // Hole lists.
  /// The hole faces listed over all meshes.
  uint64_t countHoles() const;
  /// True when some mesh has holes or a reflex corner (util::Mesh::isConcave).
  bool isConcave() const;
  /// Empties the tracking layer (vertex layer 0) of every mesh, detaching
  /// the proxy first; nothing when no mesh has values there.
  void removeTrackingVertexLayers();

  /// Fits \p shape's scope to its geometry. Mode 1 (a new initial shape's
  /// record): the scope becomes the axis-aligned box of the geometry, without
  /// rotation, and the pivot the identity. Mode 1 is the only root fitting:
  /// other values throw std::invalid_argument (faces and edges are aligned
  /// to through the six-argument overload).
  static void alignScopeToGeometry(Shape& shape, int32_t mode);

  /// Refers to the geometry proxy, the material's value sets and the
  /// attribute index set that this record shares with \p keeper without
  /// counting them, and so do the copies made of it from now on: for the
  /// root of a derivation whose records are all read while \p keeper lives.
  /// Copying and deleting the records on the derivation's threads then
  /// writes no count that every one of them shares; deleting them never
  /// touches those parts.
  void borrowSharedParts(const Shape& keeper);
  /// Takes over the reference that \p proxy holds; the previous proxy loses
  /// this record's reference (and is destroyed when that was the last).
  void setGeometryProxy(GeometryAssetProxyRef proxy);
  void setAttrIndexSet(AttributeStore::AttrIndexSetPtr set) { mAttrIndexSet = std::move(set); }
  /// The rule the shape is to be derived with, called on \p owner; marks the
  /// rule as assigned.
  void setRule(std::shared_ptr<Object> owner, const SRB::Method* rule);
  /// Room for \p n more children.
  void reserveChildren(size_t n) { mChildren.reserve(mChildren.size() + n); }
  void setGTNode(std::shared_ptr<GTNode> node) { mGTNode = std::move(node); }

  /// The world transform of the shape's geometry: pivot, scope translation
  /// and rotation, then the proxy's placement in the scope.
  util::Matrix<double> computeTrackingTransform() const;
  /// The same with the proxy's placement in the scope given: \p scopeTransform
  /// is what mGeometry->computeScopeTransform(mScopeSize) answers, which
  /// shapes of one geometry and size share.
  util::Matrix<double> computeTrackingTransform(const util::Matrix<double>& scopeTransform) const;
  /// \p matrix := computeTrackingTransform() · \p matrix: what places the
  /// geometry in the initial shape's frame, applied after \p matrix.
  void computeTransformation(util::Matrix<double>& matrix) const;
  /// The same with the proxy's placement in the scope given, as above.
  void computeTransformation(util::Matrix<double>& matrix, const util::Matrix<double>& scopeTransform) const;

  // Geometry tracking (ShapeTracking.cpp). Without a tracking node each of
  // these does nothing.

  /// Writes the world positions of the tracked vertices into \p node's
  /// tracker (its own copy when it was shared); does nothing unless the
  /// tracker tracks vertices. Called before the geometry is replaced.
  void updateTrackedVertices(GTNode& node) const;
  /// The same on the shape's own node; nothing without one.
  void updateTrackedVertices() const;
  /// When the shape has a tracking node: updates its tracked vertices,
  /// appends a leaf sharing the node's tracker and makes the leaf the
  /// shape's node. Called when the shape becomes a leaf.
  void finishTracking();
  /// When the shape has a tracking node: updates its tracked vertices,
  /// appends a NIL leaf sharing the node's tracker and makes the leaf
  /// \p removed's node, \p removed being the copy that stands for this
  /// shape's deletion. Nothing otherwise.
  void addRemovalTrackingLeaf(Shape& removed) const;
  /// For geometry that no longer derives from the tracked one: when the
  /// shape's node has a tracker, updates the tracked vertices, appends a
  /// GTNNewAsset holding that tracker and makes a new untracked GTNode below
  /// it the shape's node; with \p removeTrackingLayers the tracking layers
  /// are stripped from the meshes too. Nothing without a tracker.
  void startGeometryTracking(bool removeTrackingLayers);
  /// A new untracked node for the shapes an operation makes from this one,
  /// appended below a GTNNewAsset holding the node's tracker, or directly to
  /// the node when it has none; the tracked vertices are updated first and
  /// the shape keeps its node. Null without a tracking node.
  std::shared_ptr<GTNode> addGTNode();
  /// Gives \p root (the root of a sub-derivation that collapses through
  /// tracking) a fresh node without children sharing this shape's tracker,
  /// or none when this shape has no tracking node.
  void shareTrackerWith(Shape& root) const;

  // The fields a walk over the whole tree reads or writes come first and
  // side by side, so renumbering a tree touches one cache line per record
  // where it can.

  /// Index in the tree's id table; 0 while not entered.
  int32_t mId = 0;
  /// Number of the rule owner among the tree's owners, set when the tree is
  /// finished.
  int32_t mRuleOwnerIndex = -1;
  /// The object whose rule method mRule is.
  std::shared_ptr<Object> mRuleOwner;
  /// Successors in creation order; not owned.
  std::vector<Shape*> mChildren;
  /// Not owned.
  Shape* mParent = nullptr;
  int32_t mDepth = -1;
  int32_t mState = STATE_PENDING;

  util::Vector3<double> mScopeSize{1.0, 1.0, 1.0};
  util::Vector3<double> mScopePosition{0.0, 0.0, 0.0};
  /// Degrees.
  util::Vector3<double> mScopeRotation{0.0, 0.0, 0.0};
  util::Vector3<double> mPivotPosition{0.0, 0.0, 0.0};
  /// Degrees.
  util::Vector3<double> mPivotOrientation{0.0, 0.0, 0.0};
  /// The texture projection of each uv set, indexed by uv set.
  std::vector<util::Matrix<double>> mProjections;
  /// Never null for a constructed record.
  GeometryAssetProxyRef mGeometry;
  util::Material mMaterial;
  std::vector<std::shared_ptr<const util::TrimPlane>> mTrimPlanes;
  bool mTrimHorizontal = false;
  bool mTrimVertical = true;
  int32_t mCompSel = -1;
  int32_t mCompIndex = -1;
  int32_t mCompTotal = -1;
  int32_t mSplitIndex = -1;
  int32_t mSplitTotal = -1;
  RandomGenerator mRandom;
  AttributeStore::AttrIndexSetPtr mAttrIndexSet;
  /// Null: no successor rule.
  const SRB::Method* mRule = nullptr;
  bool mRuleAssigned = false;
  /// The arguments of the rule call that made the shape, pushed back when
  /// its rule runs.
  OperandStack mStoredArguments;
  std::shared_ptr<GTNode> mGTNode;
};

#endif // VRD_CORE_SHAPES_SHAPE_H
