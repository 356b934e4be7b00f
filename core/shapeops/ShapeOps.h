//===- core/shapeops/ShapeOps.h - Built-in operations on the current shape ===//
//
// Each operation works on the processor's current shape (the top of its
// shape stack). Problems of a rule are warnings or errors of the rule, never
// exceptions: the operation then leaves the geometry as it was.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_SHAPEOPS_H
#define VRD_CORE_SHAPEOPS_SHAPEOPS_H

#include "util/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Processor;
class Shape;
namespace util {
class Mesh;
}

namespace ShapeOps {

/// Values of the rule language's Scale enumeration.
enum Scale : int32_t { ABS = 0, REL = 1, FLT = 2, RATIO = 3 };
/// Values of the rule language's CenterSelector enumeration.
enum CenterSelector : int32_t { SCOPE_CENTER = 0, SCOPE_ORIGIN = 1 };

/// The length that \p kind and \p value give on an axis of size \p size:
/// ABS the value, REL value times size, FLT the size divided into the
/// nearest whole number (ties to even) of pieces of about |value| (the size
/// itself for |value| <= 1e-25, |size| when no whole piece fits), else 0.
double scaleValue(int32_t kind, double value, double size);

/// Moves the scope along its own axes.
void t(Processor& processor, int32_t kx, double x, int32_t ky, double y, int32_t kz, double z);
/// Sets the scope size; all three lengths are taken from the old size.
void s(Processor& processor, int32_t kx, double x, int32_t ky, double y, int32_t kz, double z);
/// Adds the angles (degrees) to the scope rotation: a turn about the origin.
void r(Processor& processor, double dx, double dy, double dz);
/// As r about the scope origin for SCOPE_ORIGIN; any other selector turns
/// about the scope centre (the angles are still added, not composed).
void r(Processor& processor, int32_t center, double dx, double dy, double dz);
/// Turns the scope while the geometry keeps its place.
void rotateScope(Processor& processor, double dx, double dy, double dz);
/// Mirrors the geometry inside its scope on the flagged axes; an odd number
/// of flags reverses every face so that faces keep pointing outward.
void mirror(Processor& processor, bool x, bool y, bool z);
/// Reverses the flagged scope axes while the geometry keeps its place.
void mirrorScope(Processor& processor, bool x, bool y, bool z);

/// Splits every concave face and every face with holes of \p shape's
/// geometry into convex faces without holes, cutting only along cuts at
/// most \p limit long. Answers false when the geometry has no faces (it
/// stays as it was) or a face could not be split (it is kept whole).
bool splitToConvexPolys(Processor& processor, Shape& shape, double limit);

/// How computeInnerRectangles simplifies rings and searches: the largest
/// axis-parallel rectangle inside the face with its holes, after dropping
/// corners near the chord of their neighbours; or, after dropping nearly
/// straight corners, the older chain-based search on each convex piece.
enum class InnerRectangleSearch { kLargestAxisRectangle, kLegacy };
/// The frame a face is searched in: the face's own (normal on z), or the
/// signed world axis nearest its normal.
enum class InnerRectangleFrame { kFaceNormal, kDominantAxis };
/// Values of the rule language's AlignmentMode.
enum AlignmentMode : int32_t { ALIGN_SCOPE = 0, ALIGN_EDGE = 1 };

/// The inner rectangle of every face of \p shape's geometry, in scope
/// coordinates, into \p rectangles, and each face minus its rectangle into
/// \p remainders; a null list is not asked for. The merge flags collect one
/// mesh per source mesh (util::Mesh::appendFaceAsMesh). Answers false when
/// a face yielded no rectangle (the face itself goes to \p rectangles) or
/// could not be split.
bool computeInnerRectangles(Processor& processor, const Shape& shape, InnerRectangleSearch search,
                            AlignmentMode alignment, InnerRectangleFrame frame,
                            std::vector<std::unique_ptr<util::Mesh>>* rectangles, bool mergeRectangles,
                            std::vector<std::unique_ptr<util::Mesh>>* remainders, bool mergeRemainders);
/// Values of the rule language's UpAxisSelector, InsertMode and CleanupMode.
enum UpAxisSelector : int32_t { UP_Y = 0, UP_Z = 1 };
enum InsertMode : int32_t { ALIGN_SIZE_AND_POSITION = 0, KEEP_SIZE_AND_POSITION = 1, KEEP_SIZE_ALIGN_POSITION = 2 };
enum CleanupMode : int32_t { NUMERICAL_CLEANUP = 0, NO_CLEANUP = 1 };

/// i(key, upAxis, mode, cleanupMode): the asset (or the unknown asset) as
/// the current shape's geometry, placed by the insert mode.
void insertAsset(Processor& processor, const std::wstring& key, int32_t upAxis, int32_t mode, int32_t cleanupMode);

/// The insert of built-in key \p key: with \p keepSize and a \p size,
/// the primitive keeps that size scaled by its true extent across the
/// \p upAxis, centred in the scope there and standing on the scope origin
/// along it; otherwise it is fitted into the scope. Answers the insert's
/// result.
int insertPrimitive(Processor& processor, const std::wstring& key, const util::Vector3<double>* size, bool keepSize,
                    int32_t upAxis);

/// Values of the rule language's HeightDirection and HeightAlignment.
enum HeightDirection : int32_t { HEIGHT_SCOPE_Y = 0, HEIGHT_VERTEX_NORMAL = 1 };
enum HeightAlignment : int32_t { ALIGN_HEIGHT_POSITION = 0, KEEP_HEIGHT_POSITION = 1 };

/// insertAlongUV: the asset \p key (or the unknown asset), normalised to
/// its box, laid over every uv cell of set \p uvSet (a float rounded to
/// even) of the current shape's faces and raised by \p height along the
/// scope's y or the vertex normals; with KEEP_HEIGHT_POSITION the asset
/// keeps its own height position. A bad uv set, lines, points, missing or
/// flat uv coordinates and an empty result warn and keep the geometry.
void insertAlongUV(Processor& processor, double uvSet, const std::wstring& key, double height, int32_t direction,
                   int32_t alignment);

/// tag(name, selector): the tag of kind 0 made of \p name on every record
/// that TagComponentSelector \p selector names (auto 0, vertices 1, edges
/// 2, faces 3) in every mesh of the current shape's own geometry.
void tag(Processor& processor, const std::wstring& name, int32_t selector);
/// texture(path): the colour map, and the opacity map too when the loaded
/// image has an alpha channel (the empty map otherwise).
void texture(Processor& processor, const std::wstring& path);

/// Binds every operation of this component to its builtin row. Meant for
/// start-up, before any rule runs; calling it again installs the same.
void installRows();

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_SHAPEOPS_H
