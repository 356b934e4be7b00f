//===- codecs/vob/vxp/HandleRegistry.h - The layer's live objects by handle ===//
//
// Every object the layer creates lives here until freeAll(). Handle values
// come from a counter that never repeats within the process, so a handle
// kept past freeAll() names nothing and is refused rather than reaching a
// newer object. The registry has no lock: the encoder serialises every use of
// the layer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_VOB_VXP_HANDLEREGISTRY_H
#define VRD_CODECS_VOB_VXP_HANDLEREGISTRY_H

#include "codecs/vob/vxp/ExportObjects.h"
#include "codecs/vob/vxp/Handle.h"

#include <cstddef>
#include <memory>

namespace vxp {

class HandleRegistry {
public:
  static HandleRegistry& instance();

  Handle add(std::unique_ptr<Object> object);
  Handle add(std::unique_ptr<Material> material);
  Handle add(std::unique_ptr<MaterialLayer> layer);
  Handle add(std::unique_ptr<Mesh> mesh);
  Handle add(std::unique_ptr<Node> node);

  /// The record \p handle names when it is of the asked kind; null for a
  /// handle of another kind, a freed one or one never handed out (debug
  /// builds assert as well, a caller bug the encoder must not have).
  Object* object(Handle handle) const;
  Material* material(Handle handle) const;
  MaterialLayer* layer(Handle handle) const;
  Mesh* mesh(Handle handle) const;
  Node* node(Handle handle) const;

  /// Frees every object; debug builds remember the freed handles so that a
  /// later use asserts as a use after free.
  void freeAll();

  size_t liveCount() const;

private:
  HandleRegistry();
  ~HandleRegistry();
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_HANDLEREGISTRY_H
