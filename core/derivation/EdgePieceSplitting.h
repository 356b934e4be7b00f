//===- core/derivation/EdgePieceSplitting.h - Cutting edge pieces at breakpoints ===//
//
// The last cutting step of an edge value table: every piece is cut at every
// breakpoint y inside the shape's width (g, f) that lies strictly inside the
// piece, breakpoint by breakpoint in the given order; the upper parts a
// breakpoint cuts off are appended after the pieces, in the order of the
// pieces they came from, before the next breakpoint is handled. The list
// order decides ties when the table is filled, so both forms below give the
// same pieces in the same order.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_EDGEPIECESPLITTING_H
#define VRD_CORE_DERIVATION_EDGEPIECESPLITTING_H

#include "core/derivation/EdgeAttributes.h"

#include <vector>

/// Cuts \p piece at \p y (strictly inside it): the piece keeps the lower
/// part, the answer is the upper part, x found along the piece.
EdgePiece cutEdgePiece(EdgePiece& piece, double y);

/// Every breakpoint against every current piece: linear in the pieces per
/// breakpoint.
void splitEdgePiecesLiterally(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g,
                              double f);
/// The same result through the pieces each breakpoint stabs, found once by a
/// sweep over the sorted breakpoints: the work follows the cuts made, not
/// pieces times breakpoints.
void splitEdgePiecesIndexed(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g, double f);
/// The literal form for a few pieces, the indexed one beyond.
void splitEdgePieces(std::vector<EdgePiece>& pieces, const std::vector<double>& breakpoints, double g, double f);

#endif // VRD_CORE_DERIVATION_EDGEPIECESPLITTING_H
