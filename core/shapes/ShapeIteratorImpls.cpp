//===- core/shapes/ShapeIteratorImpls.cpp - Iterators over shape trees ----===//
#include "core/shapes/ShapeIteratorImpls.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeVisitor.h"
#include "core/shapes/ShapeImpl.h"

#include "vrdx/AssetError.h"

#include <set>
#include <vector>

namespace vrdx {

namespace {

/// The walk and hand-out shared by the iterators over a tree: the shapes of
/// the tree's id sets are visited once, at creation, by ascending id.
template <typename Public> class TreeIteratorImpl : public Public, public ShapeVisitor {
public:
  // Each id is used directly as an index into the table: ids 2 and 5 take table[2] and table[5],
  // so ids must be non-negative and within its size. The body reads mTree because the parameter
  // has already been moved from.
  TreeIteratorImpl(std::shared_ptr<ShapeTree> tree, const std::set<int32_t>& ids) : mTree(std::move(tree)) {
    mShapes.reserve(ids.size());
    const std::vector<::Shape*>& table = mTree->getIdTable();
    for (const int32_t id : ids)
      visit(table[static_cast<size_t>(id)]);
  }

  void visit(const ::Shape* shape) override { mShapes.push_back(shape); }

  // Builds a new view on each call. At the end the position stops moving, so further calls keep
  // returning null.
  std::shared_ptr<vrdx::Shape> getNext() override {
    if (mPosition >= mShapes.size())
      return nullptr;
    return std::make_shared<ShapeImpl>(mShapes[mPosition++], mTree->getDerivationContext(), mTree);
  }

protected:
  const std::shared_ptr<ShapeTree> mTree;

private:
  std::vector<const ::Shape*> mShapes;
  uint64_t mPosition = 0;
};

class SRLPrintIteratorImpl final : public TreeIteratorImpl<SRLPrintIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

class SRLErrorIteratorImpl final : public TreeIteratorImpl<SRLErrorIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;

  // Entries the caller left in the vector are dropped first. The result comes from the context, so
  // it does not depend on how far getNext has advanced.
  void getAssetErrors(std::vector<std::shared_ptr<AssetError>>& errors) override {
    const std::shared_ptr<DerivationContext> context = mTree->getDerivationContext();
    errors.clear();
    context->collectAssetErrors(errors);
  }
};

class SRLReportIteratorImpl final : public TreeIteratorImpl<SRLReportIterator> {
public:
  using TreeIteratorImpl::TreeIteratorImpl;
};

class InitialShapeIteratorImpl final : public InitialShapeIterator {
public:
  explicit InitialShapeIteratorImpl(std::shared_ptr<DerivationContext> context) : mContext(std::move(context)) {}

  // Hands out the root shape once, then null. The null tree makes the view take its errors and
  // prints from the context.
  std::shared_ptr<vrdx::Shape> getNext() override {
    if (mHandedOut != 0)
      return nullptr;
    mHandedOut = 1;
    return std::make_shared<ShapeImpl>(mContext->mRootShape.get(), mContext, nullptr);
  }

private:
  const std::shared_ptr<DerivationContext> mContext;
  uint64_t mHandedOut = 0;
};

} // namespace

std::shared_ptr<InitialShapeIterator> makeInitialShapeIterator(std::shared_ptr<DerivationContext> context) {
  return std::make_shared<InitialShapeIteratorImpl>(std::move(context));
}

std::shared_ptr<SRLPrintIterator> makeSRLPrintIterator(std::shared_ptr<ShapeTree> tree) {
  // The ids must be fetched before the next line moves the tree away. The constructor uses them
  // only while it runs.
  const std::set<int32_t>& ids = tree->getPrintGroup().mIds;
  return std::make_shared<SRLPrintIteratorImpl>(std::move(tree), ids);
}

std::shared_ptr<SRLErrorIterator> makeSRLErrorIterator(std::shared_ptr<ShapeTree> tree) {
  const std::set<int32_t>& ids = tree->getErrorGroup().mIds;
  return std::make_shared<SRLErrorIteratorImpl>(std::move(tree), ids);
}

std::shared_ptr<SRLReportIterator> makeSRLReportIterator(std::shared_ptr<ShapeTree> tree) {
  // This set is a copy, so merging the other groups leaves the tree's own set unchanged. Shapes
  // with several kinds of report appear once: bool ids 1 and 4, float 4 and string 2 give 1, 2, 4.
  std::set<int32_t> ids = tree->getBoolReportGroup().mIds;
  ids.insert(tree->getFloatReportGroup().mIds.begin(), tree->getFloatReportGroup().mIds.end());
  ids.insert(tree->getStringReportGroup().mIds.begin(), tree->getStringReportGroup().mIds.end());
  return std::make_shared<SRLReportIteratorImpl>(std::move(tree), ids);
}

} // namespace vrdx
