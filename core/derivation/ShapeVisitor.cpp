//===- core/derivation/ShapeVisitor.cpp - Receivers of shape-tree walks ---===//
#include "core/derivation/ShapeVisitor.h"

ShapeVisitor::~ShapeVisitor() = default;

CollectShapesVisitor::~CollectShapesVisitor() = default;
