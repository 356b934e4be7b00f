//===- tests/core/encodeprep/PreparatorScene.h - Shapes to add ----------===//
//
// Shape records built by hand in a shape tree over a derivation context and
// viewed through the core's shape view, as encoders see them; geometry is
// registered with the context's converter under a chosen URI, and a cache
// holding that URI as geometry makes it cached.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_ENCODEPREP_PREPARATORSCENE_H
#define VRD_TESTS_CORE_ENCODEPREP_PREPARATORSCENE_H

#include "core/cache/TransientBlob.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/encodeprep/EncodePreparatorImpl.h"
#include "core/geometry/GeometryImpl.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeImpl.h"

#include "util/Mesh.h"
#include "util/Shader.h"
#include "vrd/CacheObject.h"
#include "vrd/ContentType.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/URI.h"

#include <memory>
#include <string>
#include <vector>

namespace enctest {

using Flags = vrdx::EncodePreparator::PreparationFlags;
using Finalized = vrdx::EncodePreparator::FinalizedInstance;
using Vec3 = util::Vector3<double>;

struct CacheDeleter {
  void operator()(vrd::CacheObject* cache) const { cache->destroy(); }
};
using CachePtr = std::unique_ptr<vrd::CacheObject, CacheDeleter>;

inline CachePtr makeCache() {
  return CachePtr(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
}

/// Stands for decoded geometry in a cache.
class HeldGeometry final : public vrd::TransientBlob {};

/// Files a geometry entry under \p uri's text.
inline void markCached(vrd::Cache& cache, const vrdx::URI& uri) {
  const std::wstring& key = uri.wstring();
  auto* blob = new HeldGeometry;
  const void* held =
      cache.insertAndGetTransientBlob(vrd::CT_GEOMETRY, key.c_str(), static_cast<const vrd::TransientBlob*>(blob));
  if (held != static_cast<const vrd::TransientBlob*>(blob))
    delete blob;
  cache.releaseTransientBlob(vrd::CT_GEOMETRY, key.c_str());
}

/// A proxy owning copies of \p meshes.
inline GeometryAssetProxyRef proxyOf(const std::vector<util::Mesh>& meshes, const std::string& name = "asset") {
  std::vector<util::Mesh*> owned;
  for (const util::Mesh& mesh : meshes)
    owned.push_back(new util::Mesh(mesh));
  return GeometryAssetProxyRef(new GeometryAssetProxy(name, owned));
}

/// A material on the default shader named \p name, with a diffuse colour.
inline util::Material namedMaterial(const std::wstring& name, double red = 1.0) {
  util::Material material(util::Shader::getDefaultShader());
  material.name(name);
  material.diffuseColor({red, 0.5, 0.25});
  return material;
}

/// One derivation: its context (initial shape name and index set) and a
/// tree whose shapes the tests add under the root.
struct Scene {
  explicit Scene(const std::wstring& initialShapeName = L"lot", uint64_t initialShapeIndex = 0) {
    context = std::make_shared<DerivationContext>();
    context->mRootShape = std::make_unique<Shape>();
    context->mName = initialShapeName;
    context->mInitialShapeIndex = initialShapeIndex;
    tree = std::make_shared<ShapeTree>(context);
  }

  /// Registers \p proxy's geometry under a new URI object of \p uri.
  std::shared_ptr<vrdx::URI> registerGeometry(const GeometryAssetProxyRef& proxy, const std::wstring& uri) {
    const std::shared_ptr<vrdx::URI> key = vrdx::URI::create(uri);
    context->mGeometryConverter.registerGeometry(std::make_shared<vrdx::GeometryImpl>(key, proxy), true);
    return key;
  }

  /// A shape under the root carrying \p proxy in a scope fitted to it, so
  /// its meshes land where their coordinates say, moved by \p pivot.
  Shape* addShape(const GeometryAssetProxyRef& proxy, const util::Vector3<double>& pivot = {0.0, 0.0, 0.0},
                  const util::Vector3<double>& pivotAngles = {0.0, 0.0, 0.0}) {
    Shape* shape = new Shape(*tree->getRoot(), true);
    tree->addShape(tree->getRoot(), shape);
    shape->setGeometryProxy(proxy);
    Shape::alignScopeToGeometry(*shape, 1);
    shape->mPivotPosition = pivot;
    shape->mPivotOrientation = pivotAngles;
    return shape;
  }

  std::shared_ptr<vrdx::Shape> view(const Shape* shape) const {
    return std::make_shared<vrdx::ShapeImpl>(shape, context, tree);
  }

  std::shared_ptr<DerivationContext> context;
  std::shared_ptr<ShapeTree> tree;
};

/// A preparator over its own name preparator and namespaces.
struct Preparator {
  explicit Preparator(const vrdx::MaterialTransformer* transformer = nullptr, bool clearTexturesWithoutUVs = true)
      : meshes(names.newNamespace()), materials(names.newNamespace()),
        preparator(vrdx::EncodePreparator::create(clearTexturesWithoutUVs, names, meshes, materials, transformer)) {}

  vrdx::EncodePreparatorImpl& impl() { return static_cast<vrdx::EncodePreparatorImpl&>(*preparator); }

  std::vector<vrdx::EncodePreparator::FinalizedInstance>
  fetch(const vrdx::EncodePreparator::PreparationFlags& flags = {}) {
    std::vector<vrdx::EncodePreparator::FinalizedInstance> out;
    preparator->fetchFinalizedInstances(out, flags, nullptr);
    return out;
  }

  vrdx::DefaultNamePreparator names;
  vrdx::NamePreparator::NamespaceInfoPtr meshes;
  vrdx::NamePreparator::NamespaceInfoPtr materials;
  std::shared_ptr<vrdx::EncodePreparator> preparator;
};

} // namespace enctest

#endif // VRD_TESTS_CORE_ENCODEPREP_PREPARATORSCENE_H
