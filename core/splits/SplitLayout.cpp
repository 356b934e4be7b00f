//===- core/splits/SplitLayout.cpp - Sizing passes of split patterns -------===//
//
// A sized pattern is laid out over one extent in seven passes. Each pass
// runs over the whole tree, parent before children, before the next starts:
// own lengths, the distribution among siblings, repetition counts of sized
// repeat groups, repetition counts of open repeat groups, stretching the
// floating parts, remainder leaves, and clipping what does not fit.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitNode.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace GC {

namespace {

/// The factor that marks missing floating content.
constexpr double kNoFloating = 3.4028234663852886e38;

// Null for a child with no sized part; every loop over mChildren in these passes skips such a
// child.
SSplitNode* sized(const SplitNodePtr& node) {
  return node->asSized();
}

/// The whole repetitions of \p content in \p space, computed in double: a
/// tiny content over a long extent does not fit an int32, and an empty
/// content holds none.
int32_t wholeRepetitions(double space, double content, int64_t cap) {
  // Written as a negated comparison so that a NaN content also gives zero repetitions.
  if (!(content >= kLayoutEpsilon))
    return 0;
  // Only complete repetitions count: a space of 10 with a content of 3 gives 3, and the last unit
  // is left over.
  const double n = std::trunc(space / content);
  if (!(n > 0.0))
    return 0;
  // The cap is applied while the count is still a double, before the narrowing cast.
  return static_cast<int32_t>(std::min<double>(n, static_cast<double>(cap)));
}

/// Pass 1: fixed, floating and ratio lengths among the children.
void distribute(SSplitNode& node) {
  // Sums what the children ask for. In a repeat group these sums describe one repetition, and
  // passes 2 and 3 multiply them.
  for (const SplitNodePtr& child : node.mChildren) {
    SSplitNode* c = sized(child);
    if (!c)
      continue;
    if (c->mSizeSet)
      node.mUsedSpace += c->mSpace;
    if (c->mConstraint == SCALE_FLT)
      node.mFloatingSpace += c->mSpace;
  }
  const double remaining = node.mSpace - node.mUsedSpace;
  // The fixed children alone fill the node. Everything without a set size is emptied and the fixed
  // ones are cut in order: in a space of 10, fixed lengths 6 and 7 become 6 and 4, and a third one
  // is emptied.
  if (node.mSizeSet && !(remaining > 0.0)) {
    double pos = 0.0;
    for (const SplitNodePtr& child : node.mChildren) {
      SSplitNode* c = sized(child);
      if (!c)
        continue;
      if (!c->mSizeSet) {
        c->setEmpty();
      } else if (pos + c->mSpace > node.mSpace) {
        c->mSpace = node.mSpace - pos;
        pos = node.mSpace;
        if (c->mSpace < kLayoutEpsilon)
          c->setEmpty();
      } else {
        pos += c->mSpace;
      }
    }
    return;
  }
  // The floating children want at least all that is left, so ratio children get nothing and the
  // floating ones shrink to fit. With a space of 10, 4 used and 12 floating, the factor is 0.5.
  // The remaining length is positive here, so the divisor is too.
  if (node.mSizeSet && node.mFloatingSpace >= remaining) {
    for (const SplitNodePtr& child : node.mChildren)
      if (SSplitNode* c = sized(child); c && c->mConstraint == SCALE_RATIO)
        c->setEmpty();
    node.scaleFloating(remaining / node.mFloatingSpace);
    return;
  }
  // Floating children keep their nominal length and the ratio children share the rest by value: a
  // space of 10 with 4 used and 2 floating leaves 4, which values 1 and 3 split into 1 and 3.
  const double rest = remaining - node.mFloatingSpace;
  double ratioSum = 0.0;
  for (const SplitNodePtr& child : node.mChildren)
    if (SSplitNode* c = sized(child); c && c->mConstraint == SCALE_RATIO)
      ratioSum += c->mValue;
  if (ratioSum > kLayoutEpsilon) {
    for (const SplitNodePtr& child : node.mChildren)
      if (SSplitNode* c = sized(child); c && c->mConstraint == SCALE_RATIO)
        c->mSpace = rest * c->mValue / ratioSum;
    // Recorded because a nonzero mRatioSpace later stops pass 5 from adding remainder leaves.
    node.mRatioSpace = rest;
  }
}

/// Pass 2: the repetitions of a repeat group.
void repeatSized(SSplitNode& node) {
  const int32_t n = wholeRepetitions(node.mSpace, node.mFloatingSpace + node.mUsedSpace, node.mRepetitionCap);
  node.mRepetitions = n;
  // For an open group this count is only a starting point that pass 3 raises. Its mUsedSpace must
  // stay the length of one repetition until then.
  if (!node.mSizeSet)
    return;
  const double rest = node.mSpace - n * node.mUsedSpace;
  // The fixed parts of n repetitions already fill the group, so ratio parts are emptied and
  // mUsedSpace becomes the total directly.
  if (rest < kLayoutEpsilon) {
    for (const SplitNodePtr& child : node.mChildren)
      if (SSplitNode* c = sized(child); c && c->mConstraint == SCALE_RATIO)
        c->setEmpty();
    node.mUsedSpace = node.mSpace;
    return;
  }
  if (node.mFloatingSpace > kLayoutEpsilon) {
    // Compares stretching n repetitions with squeezing in one more and takes the factor nearer to
    // 1. For a space of 11 with 2 fixed and 1 floating per repetition, n is 3, f1 is 5/3 and f2 is
    // 3/4, so 4 repetitions of 2.75 win. With n at 0 the marker factor makes one repetition win
    // whenever its fixed parts leave room.
    const double f1 = n == 0 ? kNoFloating : rest / (n * node.mFloatingSpace);
    const double rest2 = rest - node.mUsedSpace;
    if (rest2 > kLayoutEpsilon) {
      const double f2 = rest2 / ((static_cast<double>(n) + 1.0) * node.mFloatingSpace);
      double f = f1;
      if (std::abs(1.0 - f1) > std::abs(1.0 - f2) + kLayoutEpsilon && n < node.mRepetitionCap) {
        node.mRepetitions = n + 1;
        f = f2;
      }
      if (f != 1.0)
        node.scaleFloating(f);
    }
  }
  // From here on mUsedSpace is the total over all repetitions, which getFixedSpace and pass 5 rely
  // on.
  node.mUsedSpace = node.mRepetitions * node.mUsedSpace;
}

// A group that was emptied has mSizeSet and therefore does not count as open.
bool isOpen(const SSplitNode& node) {
  return node.mRepeat && !node.mSizeSet;
}

/// Half the mean deviation of the children's laid-out length from their
/// space under factor \p g, with \p extra counted once more; < 0 when no
/// child qualifies.
double deviation(const SSplitNode& node, double g, const SSplitNode* extra) {
  double sum = 0.0;
  int count = 0;
  for (const SplitNodePtr& child : node.mChildren) {
    const SSplitNode* c = sized(child);
    if (!c || c->mRepetitions <= 0 || !(c->mSpace > kLayoutEpsilon))
      continue;
    // The trial repetition is added here only, so candidates can be compared without changing the
    // tree.
    const double r = c->mRepetitions + (c == extra ? 1.0 : 0.0);
    sum += std::abs(1.0 - r * (g * c->mFloatingSpace + c->mUsedSpace) / c->mSpace);
    ++count;
  }
  return count == 0 ? -1.0 : 0.5 * sum / count;
}

/// Pass 3: the repetitions of the open repeat children.
void repeatOpen(SSplitNode& node) {
  std::vector<SSplitNode*> open;
  double used = 0.0, openFloating = 0.0, repeatFloating = 0.0;
  int repeats = 0;
  for (const SplitNodePtr& child : node.mChildren) {
    SSplitNode* c = sized(child);
    if (!c)
      continue;
    if (c->mRepeat)
      ++repeats;
    if (c->mRepeat && c->mConstraint == SCALE_FLT)
      repeatFloating += c->mSpace;
    if (isOpen(*c)) {
      open.push_back(c);
      used += c->mRepetitions * c->mUsedSpace;
      openFloating += c->mRepetitions * c->mFloatingSpace;
    }
  }
  if (open.empty())
    return;
  // F is the floating length at factor 1, with each floating group's nominal length replaced by
  // what its repetitions really float. S is the length left for it once all fixed parts are taken
  // off. A node of 20 with a fixed 2 and one group at 1 repetition of 2 fixed plus 1 floating has
  // F = 1 and S = 16.
  double F = node.mFloatingSpace - repeatFloating + openFloating;
  double S = node.mSpace - node.mUsedSpace - used;
  double f = F > kLayoutEpsilon ? S / F : kNoFloating;
  // With several groups the factor alone cannot tell which one should grow, so each group's
  // departure from its own space is weighed in too.
  const bool weigh = repeats > 1;
  // Each pick adds one repetition; the count is bounded like pass 2's.
  for (int64_t picks = 0; picks < node.mRepetitionCap; ++picks) {
    double err = std::abs(1.0 - (f + kLayoutEpsilon));
    if (weigh) {
      const double d = deviation(node, f, nullptr);
      if (d < 0.0)
        break;
      err += d;
    }
    // Tries one more repetition on each open group and keeps the one that lowers the error most.
    // In the example above the factor goes 16, 7, 4, 2.5, 1.6, 1, and the search stops at 6
    // repetitions because a seventh would give 4/7.
    SSplitNode* pick = nullptr;
    for (SSplitNode* j : open) {
      const double s2 = S - j->mUsedSpace;
      const double f2 = F + j->mFloatingSpace;
      // A further repetition must still fit with its fixed parts. The tolerance lets one that
      // fills the space exactly pass despite rounding.
      if (!(s2 > -kLayoutEpsilon) || j->mRepetitions >= node.mRepetitionCap)
        continue;
      double g = f, e = err;
      if (f2 > kLayoutEpsilon) {
        g = s2 / f2 + kLayoutEpsilon;
        e = std::abs(1.0 - g);
      }
      if (weigh)
        e += deviation(node, g, j);
      // The strict comparison keeps the earlier group on a tie and ends the search once nothing
      // improves.
      if (e < err) {
        pick = j;
        err = e;
      }
    }
    if (!pick)
      break;
    ++pick->mRepetitions;
    S -= pick->mUsedSpace;
    F += pick->mFloatingSpace;
    f = S / F;
  }
  // The marker value means there is nothing to scale, so it must not be applied as a factor.
  if (f < kNoFloating && f != 1.0)
    node.scaleFloating(f);
  for (SSplitNode* c : open) {
    // Turns the fixed length of one repetition into the total, as pass 2 does for sized groups;
    // the lines below depend on that order.
    c->mUsedSpace = c->mRepetitions * c->mUsedSpace;
    const double t = c->mRepetitions * c->mFloatingSpace + c->mUsedSpace;
    // The group grows to its content. A shorter content leaves mSpace alone, and the gap can
    // become remainder leaves in pass 5.
    if (t >= c->mSpace - kLayoutEpsilon)
      c->mSpace = t;
  }
  // When something in the node floats, an open group of purely fixed parts is pinned to its
  // content length. Later scaling then passes it by, and pass 5 finds no gap in it.
  if (node.hasFloating())
    for (const SplitNodePtr& child : node.mChildren) {
      SSplitNode* c = sized(child);
      if (c && c->mRepeat && c->mFloatingSpace < kLayoutEpsilon && c->mRatioSpace < kLayoutEpsilon && !c->mSizeSet) {
        c->mSizeSet = true;
        c->mSpace = c->mUsedSpace;
      }
    }
}

/// Pass 6: cuts the children that cross the end at the end.
void clip(SSplitNode& node) {
  // A sized node below a parent reports mSpace itself as its fixed length, so it never gets past
  // this test.
  if (!(node.getFixedSpace() > node.mSpace))
    return;
  double pos = 0.0, limit = node.mSpace;
  for (const SplitNodePtr& child : node.mChildren) {
    SSplitNode* c = sized(child);
    if (!c)
      continue;
    // Once a child has been cut, pos equals the limit and every later child is cut to zero:
    // lengths 4, 4, 4, 4 in a space of 10 become 4, 4, 2, 0.
    if (pos + c->mSpace > limit) {
      c->mSpace = limit - pos;
      pos = limit = node.mSpace;
    } else {
      pos += c->mSpace;
    }
  }
}

/// Pass 0: the node's own length from its value.
void ownLength(SSplitNode& node) {
  // The root's value is not turned into a length here; it serves as the base for relative values
  // below.
  if (!node.mParent)
    return;
  if (node.mValue < kLayoutEpsilon) {
    node.setEmpty();
    return;
  }
  switch (node.mConstraint) {
  case SCALE_ABS:
    node.mSpace = node.mValue;
    node.mSizeSet = true;
    // A repeat group must start with no used length, since pass 1 adds up its content there; a
    // leaf has no children to do that.
    if (!node.mRepeat)
      node.mUsedSpace = node.mValue;
    break;
  case SCALE_REL: {
    // A relative value is a fraction of the root's mValue, not of the direct parent: 0.25 under a
    // root value of 20 gives 5.
    const SplitNode* top = &node;
    while (top->mParent)
      top = top->mParent;
    const auto* root = dynamic_cast<const SSplitNode*>(top);
    const double v = node.mValue * (root ? root->mValue : 0.0);
    node.mSpace = v;
    node.mSizeSet = true;
    if (!node.mRepeat)
      node.mUsedSpace = v;
    break;
  }
  case SCALE_FLT:
    node.mSpace = node.mValue;
    if (!node.mRepeat)
      node.mFloatingSpace = node.mValue;
    break;
  // A ratio part gets no length yet, because its share is known only when pass 1 has the rest.
  default: break;
  }
}

// Also ends the descent, so nothing below an emptied node is laid out any further.
bool skipped(const SSplitNode& node) {
  return node.mSizeSet && node.mSpace < kLayoutEpsilon;
}

} // namespace

// Passes must run from 0 to 6 over the whole tree, since each reads the sums and lengths left by
// the ones before. A node finishes its own step first, so its children see the updated values.
void SSplitNode::layout(int32_t pass) {
  if (skipped(*this))
    return;
  switch (pass) {
  case 0: ownLength(*this); break;
  case 1: distribute(*this); break;
  case 2:
    if (mRepeat)
      repeatSized(*this);
    break;
  case 3: repeatOpen(*this); break;
  case 4:
    if (mSizeSet) {
      // For a sized node below a parent the difference is zero, so in effect this stretches a
      // sized root. With a length of 10, 4 fixed and 2 floating, the factor is 3.
      const double d = mSpace - getFixedSpace();
      if (d >= kLayoutEpsilon) {
        const double floating = getFloatingSpace();
        if (floating > kLayoutEpsilon)
          scaleFloating(d / floating);
      }
    }
    break;
  case 5:
    // Only a group with neither floating nor ratio content can keep a gap. A group of 10 repeating
    // a content of 3 has used 9, and the last 1 is filled with clipped leaf copies.
    if (mRepeat && mFloatingSpace < kLayoutEpsilon && mRatioSpace < kLayoutEpsilon &&
        mSpace - mUsedSpace > kLayoutEpsilon)
      fillRemainder(mRemainderLeaves, mSpace - mUsedSpace);
    break;
  case 6: clip(*this); break;
  default: return;
  }
  for (const SplitNodePtr& child : mChildren)
    if (SSplitNode* c = sized(child))
      c->layout(pass);
}

// A leaf acts in pass 0 only; afterwards its parent's passes change its length.
void SNLeaf::layout(int32_t pass) {
  layoutAsLeaf(pass);
}

void SSplitNode::layoutAsLeaf(int32_t pass) {
  if (pass == 0 && !skipped(*this))
    ownLength(*this);
}

// An emptied node counts as a fixed part of length zero, and its zero repetitions keep it out of
// the leaf records.
void SSplitNode::setEmpty() {
  mSizeSet = true;
  mUsedSpace = 0.0;
  mSpace = 0.0;
  mRepetitions = 0;
}

// The tests go from the most settled length to the least. A floating leaf falls through to the
// empty sum and contributes nothing.
double SSplitNode::getFixedSpace() const {
  if (mSizeSet && mParent)
    return mSpace;
  if (mRepeat && mParent)
    return mUsedSpace;
  if (mChildren.empty() && mConstraint == SCALE_RATIO)
    return mSpace;
  double sum = 0.0;
  for (const SplitNodePtr& child : mChildren)
    if (const SSplitNode* c = sized(child))
      sum += c->getFixedSpace();
  return mRepetitions * sum;
}

double SSplitNode::getFloatingSpace() const {
  // A floating group answers with its own length and does not descend, as its content is already
  // contained in it.
  if (mConstraint == SCALE_FLT)
    return mRepetitions * mSpace;
  double sum = 0.0;
  for (const SplitNodePtr& child : mChildren)
    if (const SSplitNode* c = sized(child); c && !c->mSizeSet)
      sum += c->getFloatingSpace();
  return mRepetitions * sum;
}

void SSplitNode::scaleFloating(double factor) {
  if (mConstraint == SCALE_FLT)
    mSpace *= factor;
  mFloatingSpace *= factor;
  // Sized children are left out because their length is settled, and whatever floats inside them
  // was fitted to it.
  if (mRepetitions > 0)
    for (const SplitNodePtr& child : mChildren)
      if (SSplitNode* c = sized(child); c && !c->mSizeSet)
        c->scaleFloating(factor);
}

// Walks the leaves once in order, passing on the length still open: leaves of 2 and 3 fill a rest
// of 4 as 2 and 2. The result is what is left when the leaves run out.
double SSplitNode::fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest) {
  for (const SplitNodePtr& child : mChildren) {
    SSplitNode* c = sized(child);
    if (!c)
      continue;
    rest = c->fillRemainder(list, rest);
    if (rest < kLayoutEpsilon)
      return 0.0;
  }
  return rest;
}

double SNLeaf::fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest) {
  return appendClippedCopy(std::make_unique<SNLeaf>(*this), list, rest);
}

// Takes ownership of the copy and shortens it when it is longer than the rest; the leaf in the
// tree keeps its length.
double SSplitNode::appendClippedCopy(std::unique_ptr<SSplitNode> copy, std::vector<std::unique_ptr<SSplitNode>>& list,
                                     double rest) {
  if (rest <= copy->mSpace)
    copy->mSpace = rest;
  const double left = rest - copy->mSpace;
  list.push_back(std::move(copy));
  return left;
}

// Looks at constraints alone, so a floating part counts even after it was emptied.
bool SSplitNode::hasFloating() const {
  if (mConstraint == SCALE_FLT)
    return true;
  for (const SplitNodePtr& child : mChildren)
    if (const SSplitNode* c = sized(child); c && c->hasFloating())
      return true;
  return false;
}

} // namespace GC
