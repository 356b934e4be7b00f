//===- codecs/vob/vxp/HandleRegistry.cpp - The layer's live objects by handle ===//
#include "codecs/vob/vxp/HandleRegistry.h"

#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace vxp {

namespace {

using Record = std::variant<std::unique_ptr<Object>, std::unique_ptr<Material>, std::unique_ptr<MaterialLayer>,
                            std::unique_ptr<Mesh>, std::unique_ptr<Node>>;

uintptr_t handleValue(Handle handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

// The variant's unique_ptr owns each object, so dropping a map entry destroys it. Counting starts
// at 1, which keeps the null handle from ever naming an object.
struct HandleRegistry::Impl {
  std::unordered_map<uintptr_t, Record> records;
  std::unordered_set<uintptr_t> poisoned;
  uintptr_t next = 1;

  // The handle is the counter's value dressed as a pointer, not an address: the first object gets
  // 1, the second 2.
  Handle insert(Record record) {
    const uintptr_t value = next++;
    records.emplace(value, std::move(record));
    return reinterpret_cast<Handle>(value);
  }

  // Looks up the value first, then the kind. The poisoned set is consulted only to choose the
  // assertion message; with NDEBUG the assertions vanish and each failure simply returns null.
  template <typename T> T* find(Handle handle) const {
    const auto found = records.find(handleValue(handle));
    if (found == records.end()) {
      assert(poisoned.count(handleValue(handle)) == 0 && "export layer handle used after VXPFreeAll");
      assert(false && "unknown export layer handle");
      return nullptr;
    }
    // get_if yields null when the record holds another alternative, for example a mesh handle
    // looked up as a node.
    const auto* held = std::get_if<std::unique_ptr<T>>(&found->second);
    assert(held != nullptr && "export layer handle of another kind");
    return held != nullptr ? held->get() : nullptr;
  }
};

HandleRegistry::HandleRegistry() : mImpl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HandleRegistry::~HandleRegistry() = default;

HandleRegistry& HandleRegistry::instance() {
  static HandleRegistry registry;
  return registry;
}

// The argument's type picks the variant alternative, and with it the kind that later lookups
// check.
Handle HandleRegistry::add(std::unique_ptr<Object> object) {
  return mImpl->insert(std::move(object));
}
Handle HandleRegistry::add(std::unique_ptr<Material> material) {
  return mImpl->insert(std::move(material));
}
Handle HandleRegistry::add(std::unique_ptr<MaterialLayer> layer) {
  return mImpl->insert(std::move(layer));
}
Handle HandleRegistry::add(std::unique_ptr<Mesh> mesh) {
  return mImpl->insert(std::move(mesh));
}
Handle HandleRegistry::add(std::unique_ptr<Node> node) {
  return mImpl->insert(std::move(node));
}

Object* HandleRegistry::object(Handle handle) const {
  return mImpl->find<Object>(handle);
}
Material* HandleRegistry::material(Handle handle) const {
  return mImpl->find<Material>(handle);
}
MaterialLayer* HandleRegistry::layer(Handle handle) const {
  return mImpl->find<MaterialLayer>(handle);
}
Mesh* HandleRegistry::mesh(Handle handle) const {
  return mImpl->find<Mesh>(handle);
}
Node* HandleRegistry::node(Handle handle) const {
  return mImpl->find<Node>(handle);
}

// The keys must be copied before clear() drops them. The counter is left alone, so old handle
// values are not given out again. Raw pointers obtained from the lookups dangle from here on.
void HandleRegistry::freeAll() {
#ifndef NDEBUG
  for (const auto& entry : mImpl->records)
    mImpl->poisoned.insert(entry.first);
#endif
  mImpl->records.clear();
}

size_t HandleRegistry::liveCount() const {
  return mImpl->records.size();
}

} // namespace vxp
