//===- core/tracking/GTNode.cpp - Nodes of the geometry-tracking tree -----===//
#include "core/tracking/GTNode.h"

GTNode::~GTNode() = default;

GTNLeaf::~GTNLeaf() = default;
