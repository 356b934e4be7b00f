//===- codecs/usd/usdio/XformCache.cpp - Transforms of prims at one time --===//
#include "codecs/usd/usdio/XformCache.h"

#include "codecs/usd/usdio/ValueNumbers.h"

namespace usdio {

namespace {

// Computes local transforms from the ops a prim lists in its xformOpOrder, and world transforms by
// multiplying those down the chain of ancestors. opMatrix turns one op into a matrix,
// getLocalTransformation multiplies the ops together, and getLocalToWorldTransform stores each
// world matrix in mWorld under the prim's data pointer. Ops that cannot be used add a warning and
// are skipped.
const char kInvert[] = "!invert!";
const char kReset[] = "!resetXformStack!";

// The matrix of one op of \p kind from its components \p v; false when the
// kind is unknown or the value has the wrong number of components.
bool opMatrix(const std::string& kind, const std::vector<double>& v, bool quaternion, Matrix4d& out) {
  auto need = [&](size_t n) { return v.size() == n; };
  if (kind == "translate" && need(3)) {
    out = Matrix4d::translation(v[0], v[1], v[2]);
  } else if (kind == "scale" && need(3)) {
    out = Matrix4d::scale(v[0], v[1], v[2]);
  } else if ((kind == "rotateX" || kind == "rotateY" || kind == "rotateZ") && need(1)) {
    // The letter gives the axis index: 'X' is 0, 'Y' is 1, 'Z' is 2.
    out = Matrix4d::rotation(kind[6] - 'X', v[0]);
  } else if (kind.size() == 9 && kind.compare(0, 6, "rotate") == 0 && need(3)) {
    // rotateXYZ and its orders: about the first letter's axis first.
    Matrix4d m;
    bool seen[3] = {false, false, false};
    for (int i = 6; i < 9; ++i) {
      const int axis = kind[static_cast<size_t>(i)] - 'X';
      // Each axis must occur once, so "rotateXXY" is refused; the range test comes first because
      // it guards the index into seen.
      if (axis < 0 || axis > 2 || seen[axis])
        return false;
      seen[axis] = true;
      // The angles stay in x, y, z order whatever the op's order: rotateZXY turns by v[2] first,
      // then v[0], then v[1].
      m = m * Matrix4d::rotation(axis, v[static_cast<size_t>(axis)]);
    }
    out = m;
  } else if (kind == "orient" && need(4) && quaternion) {
    out = Matrix4d::quaternion(v[0], v[1], v[2], v[3]);
  } else if (kind == "transform" && need(16)) {
    for (size_t i = 0; i < 16; ++i)
      out.m[i] = v[i];
  } else {
    return false;
  }
  return true;
}

} // namespace

Matrix4d XformCache::getLocalTransformation(const StagePrim& prim, bool* resetsXformStack) const {
  if (resetsXformStack != nullptr)
    *resetsXformStack = false;
  Matrix4d local;
  if (!prim.isA("Xformable"))
    return local;
  Value order;
  if (!prim.getAttribute("xformOpOrder").get(order, mTime) || order.type()->scalar != Scalar::Token)
    return local;
  for (const std::string& entry : std::get<std::vector<std::string>>(order.storage())) {
    if (entry == kReset) {
      // Whatever came before a reset is dropped with the parents.
      local = Matrix4d();
      if (resetsXformStack != nullptr)
        *resetsXformStack = true;
      continue;
    }
    const bool invert = entry.compare(0, sizeof kInvert - 1, kInvert) == 0;
    const std::string name = invert ? entry.substr(sizeof kInvert - 1) : entry;
    // Searching from 8 skips the colon of the prefix. In "xformOp:translate:pivot" the next colon
    // is at 17, so the kind is the 9 characters "translate"; without a suffix the kind runs to the
    // end.
    const size_t kindEnd = name.find(':', 8);
    const std::string kind = name.compare(0, 8, "xformOp:") == 0 ? name.substr(8, kindEnd - 8) : std::string();
    Value value;
    std::vector<double> numbers;
    Matrix4d op;
    if (kind.empty() || !prim.getAttribute(name).get(value, mTime) || !toDoubles(value, numbers) || value.isArray() ||
        !opMatrix(kind, numbers, value.type()->quaternion, op)) {
      mWarnings.push_back("the transform op '" + entry + "' of " + prim.getPath().getText() +
                          " has no usable value; it is left out");
      continue;
    }
    if (invert && !op.inverse(op)) {
      mWarnings.push_back("the transform op '" + entry + "' of " + prim.getPath().getText() +
                          " cannot be inverted; it is left out");
      continue;
    }
    // Later ops go on the left, so with row vectors they reach the point first.
    local = op * local;
  }
  return local;
}

Matrix4d XformCache::getLocalToWorldTransform(const StagePrim& prim) {
  if (!prim.isValid())
    return Matrix4d();
  // The ancestors not composed yet, nearest first, then down from the
  // highest, so no call recurses.
  std::vector<StagePrim> pending;
  // The walk stops at the first ancestor already in mWorld, since everything above it has been
  // composed.
  for (StagePrim p = prim; p.isValid() && !p.isPseudoRoot(); p = p.getParent()) {
    if (mWorld.count(p.data()) != 0)
      break;
    pending.push_back(p);
  }
  // Going from the highest ancestor down guarantees that the parent's matrix is stored before
  // mWorld.at asks for it.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    bool reset = false;
    const Matrix4d local = getLocalTransformation(*it, &reset);
    const StagePrim parent = it->getParent();
    Matrix4d world = local;
    if (!reset && parent.isValid() && !parent.isPseudoRoot())
      world = local * mWorld.at(parent.data());
    mWorld[it->data()] = world;
  }
  // The pseudo-root is never stored, so it gets the identity.
  const auto found = mWorld.find(prim.data());
  return found != mWorld.end() ? found->second : Matrix4d();
}

} // namespace usdio
