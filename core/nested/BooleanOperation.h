//===- core/nested/BooleanOperation.h - Two solids into the current shape -===//
//
// Each operand is the current shape or the united outcome of a nested
// derivation; the engine's result takes the first operand's frame, its faces
// tagged by the operand they came from and its cut edges by the cut tag.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_NESTED_BOOLEANOPERATION_H
#define VRD_CORE_NESTED_BOOLEANOPERATION_H

#include <cstdint>
#include <string>

class Processor;
class Shape;

namespace nested {

/// Operation codes: bit 0 swaps the operands, the bits above it name the
/// operation (0 union, 2 intersect, 4 subtract).
enum BooleanCode : int32_t { UNION = 0, INTERSECT = 2, SUBTRACT = 4 };

/// The code of _$boolOp for \p selector (union 0, intersect 1, subtract 2)
/// and \p swap (swap 0, noSwap 1); 0 for any other selector.
int32_t booleanCode(int32_t selector, int32_t swap);

/// The body of the boolean builtins: \p a and \p b are rule indices, or
/// negative for the current shape; \p name is what messages call it.
void booleanOperation(Processor& processor, int32_t code, const std::wstring& name, int32_t a, int32_t b);

/// Combines operands \p a and \p b (either may be null) into \p current;
/// true when the current shape took a result.
bool combineBooleanOperands(Processor& processor, int32_t code, const std::wstring& name, Shape& current,
                            const Shape* a, const Shape* b);

} // namespace nested

#endif // VRD_CORE_NESTED_BOOLEANOPERATION_H
