//===- core/shapeviews/ShapeIteratorImpls.cpp - Iterators over shape trees ===//
#include "core/shapeviews/ShapeIteratorImpls.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeVisitor.h"
#include "core/shapeviews/ShapeImpl.h"

#include "vrdx/AssetError.h"

#include <set>
#include <vector>

namespace vrdx {

namespace {

/// The hand-out shared by the iterators over a tree: the shapes are
/// collected once, when the iterator is made, and each getNext makes one new
/// view of the next one.
template <typename Public> class TreeIteratorImpl : public Public {
public:
  TreeIteratorImpl(std::shared_ptr<ShapeTree> tree, std::vector<const ::Shape*> shapes)
      : mTree(std::move(tree)), mShapes(std::move(shapes)) {}

  // Past the last shape the position stops moving, so further calls keep answering null. The
  // position is advanced without a lock, so calls on one iterator must not overlap.
  std::shared_ptr<vrdx::Shape> getNext() override {
    if (mPosition >= mShapes.size())
      return nullptr;
    return std::make_shared<ShapeImpl>(mShapes[mPosition++], mTree->getDerivationContext(), mTree);
  }

protected:
  // For subclasses that fill mShapes in their own constructor body; the list must be complete
  // before the first getNext.
  explicit TreeIteratorImpl(std::shared_ptr<ShapeTree> tree) : mTree(std::move(tree)) {}

  // The pointers in mShapes are borrowed from this tree, so the iterator holds a share of it for
  // as long as it may still hand them out.
  const std::shared_ptr<ShapeTree> mTree;
  std::vector<const ::Shape*> mShapes;

private:
  uint64_t mPosition = 0;
};

/// The iterators over rule output: the shapes of one of the tree's id sets
/// are visited once, at creation, by ascending id.
template <typename Public> class IdSetIteratorImpl : public TreeIteratorImpl<Public>, public ShapeVisitor {
public:
  // The ids index the tree's id table without a range check, so each must be a valid, non-negative
  // index into it. The set is read only during construction and no reference to it is kept.
  IdSetIteratorImpl(std::shared_ptr<ShapeTree> tree, const std::set<int32_t>& ids)
      : TreeIteratorImpl<Public>(std::move(tree)) {
    // The base is a dependent template, so its members are found only when named through this.
    this->mShapes.reserve(ids.size());
    const std::vector<::Shape*>& table = this->mTree->getIdTable();
    // A std::set iterates in ascending order without duplicates, which gives the hand-out order:
    // ids 7, 2 and 5 append table[2], table[5], then table[7].
    for (const int32_t id : ids)
      visit(table[static_cast<size_t>(id)]);
  }

  // Runs from the constructor, where virtual dispatch goes no further down than this class; an
  // override in a subclass would not be called there.
  void visit(const ::Shape* shape) override { this->mShapes.push_back(shape); }
};

// Adds nothing but the inherited constructors: the visiting order is fixed by the list that the
// make function passes in.
class LeafIteratorImpl final : public TreeIteratorImpl<LeafIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

class BreadthFirstIteratorImpl final : public TreeIteratorImpl<BreadthFirstIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

class DepthFirstIteratorImpl final : public TreeIteratorImpl<DepthFirstIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

class SelectedShapesIteratorImpl final : public TreeIteratorImpl<SelectedShapesIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

/// The records one walk of \p tree reaches, in walk order; \p expected
/// sizes the list once, so a wide tree does not regrow it.
template <typename Visitor>
std::vector<const ::Shape*> collect(const ShapeTree& tree, void (ShapeTree::*walk)(ShapeVisitor&) const,
                                    size_t expected) {
  // The visitor gets a pointer to this local list, so the list has to be declared first and
  // outlive the walk. The expected count only reserves capacity; a walk that reaches another
  // number of shapes still gives the right list.
  std::vector<const ::Shape*> shapes;
  shapes.reserve(expected);
  Visitor visitor(&shapes);
  (tree.*walk)(visitor);
  return shapes;
}

class SRLPrintIteratorImpl final : public IdSetIteratorImpl<SRLPrintIterator> {
public:
  using IdSetIteratorImpl::IdSetIteratorImpl;
};

class SRLErrorIteratorImpl final : public IdSetIteratorImpl<SRLErrorIterator> {
public:
  using IdSetIteratorImpl::IdSetIteratorImpl;

  // Whatever the caller's list held is dropped first. The errors belong to the whole derivation
  // context and not to the shape last handed out, so the call does not depend on how far getNext
  // has come.
  void getAssetErrors(std::vector<std::shared_ptr<AssetError>>& errors) override {
    const std::shared_ptr<DerivationContext> context = mTree->getDerivationContext();
    errors.clear();
    context->collectAssetErrors(errors);
  }
};

class SRLReportIteratorImpl final : public IdSetIteratorImpl<SRLReportIterator> {
public:
  using IdSetIteratorImpl::IdSetIteratorImpl;
};

class InitialShapeIteratorImpl final : public InitialShapeIterator {
public:
  explicit InitialShapeIteratorImpl(std::shared_ptr<DerivationContext> context) : mContext(std::move(context)) {}

  // The null tree tells the view that the record is the context's initial shape. The record is
  // borrowed from the context, and the view's own share of the context keeps it alive after this
  // iterator is gone.
  std::shared_ptr<vrdx::Shape> getNext() override {
    if (mHandedOut != 0)
      return nullptr;
    mHandedOut = 1;
    return std::make_shared<ShapeImpl>(mContext->mRootShape.get(), mContext, nullptr);
  }

private:
  const std::shared_ptr<DerivationContext> mContext;
  // Goes from 0 to 1 on the first getNext and stays there, which ends the iteration.
  uint64_t mHandedOut = 0;
};

} // namespace

// The walk has to finish in its own statement before the tree is moved: as arguments of one call,
// the move and the walk would have no fixed order, and the walk could find an empty pointer.
std::shared_ptr<LeafIterator> makeLeafIterator(std::shared_ptr<ShapeTree> tree) {
  std::vector<const ::Shape*> shapes =
      collect<CollectLeafShapesVisitor>(*tree, &ShapeTree::visitLeaves, tree->getLeaves().size());
  return std::make_shared<LeafIteratorImpl>(std::move(tree), std::move(shapes));
}

std::shared_ptr<BreadthFirstIterator> makeBreadthFirstIterator(std::shared_ptr<ShapeTree> tree) {
  std::vector<const ::Shape*> shapes =
      collect<CollectBFShapesVisitor>(*tree, &ShapeTree::visitBreadthFirst, tree->getIdTable().size());
  return std::make_shared<BreadthFirstIteratorImpl>(std::move(tree), std::move(shapes));
}

std::shared_ptr<DepthFirstIterator> makeDepthFirstIterator(std::shared_ptr<ShapeTree> tree) {
  std::vector<const ::Shape*> shapes =
      collect<CollectDFShapesVisitor>(*tree, &ShapeTree::visitDepthFirst, tree->getIdTable().size());
  return std::make_shared<DepthFirstIteratorImpl>(std::move(tree), std::move(shapes));
}

// The shapes are looked up before the iterator is made, so an exception for an unknown id leaves
// through here with no iterator created.
std::shared_ptr<SelectedShapesIterator> makeSelectedShapesIterator(std::shared_ptr<ShapeTree> tree,
                                                                   const std::vector<int32_t>& ids) {
  std::vector<const ::Shape*> shapes;
  CollectSelectedShapesVisitor visitor;
  tree->visitSelectedShapes(ids, visitor, shapes);
  return std::make_shared<SelectedShapesIteratorImpl>(std::move(tree), std::move(shapes));
}

std::shared_ptr<InitialShapeIterator> makeInitialShapeIterator(std::shared_ptr<DerivationContext> context) {
  return std::make_shared<InitialShapeIteratorImpl>(std::move(context));
}

// The id set lives inside the tree. Moving the shared pointer passes on ownership but leaves the
// tree where it is, so the reference stays valid while the constructor reads it.
std::shared_ptr<SRLPrintIterator> makeSRLPrintIterator(std::shared_ptr<ShapeTree> tree) {
  const std::set<int32_t>& ids = tree->getPrintGroup().mIds;
  return std::make_shared<SRLPrintIteratorImpl>(std::move(tree), ids);
}

std::shared_ptr<SRLErrorIterator> makeSRLErrorIterator(std::shared_ptr<ShapeTree> tree) {
  const std::set<int32_t>& ids = tree->getErrorGroup().mIds;
  return std::make_shared<SRLErrorIteratorImpl>(std::move(tree), ids);
}

// The first set is copied because the other two are merged into it, and the tree's own group must
// stay as it is. A shape with several kinds of report stays single: bool {1, 4}, float {4, 6} and
// string {1} give {1, 4, 6}.
std::shared_ptr<SRLReportIterator> makeSRLReportIterator(std::shared_ptr<ShapeTree> tree) {
  std::set<int32_t> ids = tree->getBoolReportGroup().mIds;
  ids.insert(tree->getFloatReportGroup().mIds.begin(), tree->getFloatReportGroup().mIds.end());
  ids.insert(tree->getStringReportGroup().mIds.begin(), tree->getStringReportGroup().mIds.end());
  return std::make_shared<SRLReportIteratorImpl>(std::move(tree), ids);
}

} // namespace vrdx
