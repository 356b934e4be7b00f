//===- tests/examples/plugins/ShapeCountsPlugin.cpp - Counts of shapes ----===//
//
// A plug-in with one encoder that writes, per initial shape, a line
// "<index> <vertices> <faces> <holes>" into the output "counts.txt": faces
// that are holes of another face count as holes, not as faces. A test
// compares the lines with what shapely counts in the footprints.
//
//===----------------------------------------------------------------------===//
#include "vrd/Export.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// The base class constructor, the encoder info and the output opened in finish all take this id,
// so the three stay in agreement.
const wchar_t* const kId = L"com.ostrell.vrd.test.ShapeCountsEncoder";

// encode counts one shape and keeps its line in memory; finish joins the kept lines and writes
// them as one output.
class ShapeCountsEncoder : public vrdx::Encoder {
public:
  ShapeCountsEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) : Encoder(kId, options, callbacks) {}

  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }

  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override {
    size_t vertices = 0;
    size_t faces = 0;
    size_t holes = 0;
    const vrdx::InitialShape* shape = context.getInitialShape(initialShapeIndex);
    // A null shape or null geometry leaves the three counters at zero, so shape 4 still gets a
    // line, "4 0 0 0".
    const std::shared_ptr<vrdx::Geometry> geometry = shape != nullptr ? shape->getGeometry() : nullptr;
    if (geometry != nullptr) {
      for (const std::shared_ptr<vrdx::Mesh>& mesh : geometry->getMeshes()) {
        // The coordinates are a flat x, y, z list: 24 values count as 8 vertices.
        vertices += mesh->getVertexCoords().size() / 3;
        for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
          ++(mesh->getFaceEncirclingFace(f) >= 0 ? holes : faces);
      }
    }
    // Counting uses locals only, so concurrent calls need the lock just for the map.
    std::lock_guard<std::mutex> lock(mMutex);
    // Keyed by index: encoding the same shape again replaces its line instead of adding a second.
    mLines[initialShapeIndex] = std::to_wstring(initialShapeIndex) + L" " + std::to_wstring(vertices) + L" " +
                                std::to_wstring(faces) + L" " + std::to_wstring(holes) + L"\n";
  }

  void finish(vrdx::GenerateContext&) override {
    // With callbacks of another type there is nowhere to write, and finish ends without output.
    auto* out = dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
    if (out == nullptr)
      return;
    std::wstring text;
    // The map iterates by ascending index, so the text does not depend on the order in which
    // shapes were encoded. No lock is held here: every encode call must have returned.
    for (const auto& [index, line] : mLines)
      text += line;
    const uint64_t handle = out->open(kId, vrd::CT_GEOMETRY, L"counts.txt", vrd::SimpleOutputCallbacks::SE_UTF8);
    // Handle 0 is taken as a failed open, so nothing is written or closed.
    if (handle == 0)
      return;
    out->write(handle, text.c_str());
    out->close(handle, nullptr, 0);
  }

private:
  std::mutex mMutex;
  std::map<size_t, std::wstring> mLines;
};

class ShapeCountsEncoderFactory : public vrdx::EncoderFactory {
public:
  ShapeCountsEncoderFactory() : EncoderFactory(makeInfo()) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    // Each call makes a new encoder, so collected lines are not shared between encoders.
    return new ShapeCountsEncoder(options, callbacks);
  }

private:
  // Static because it runs while the base class is being initialised, before the factory itself
  // exists.
  static const vrd::EncoderInfo* makeInfo() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kId);
    builder.setName(L"Shape counts");
    builder.setDescription(L"Writes the vertex, face and hole counts of each initial shape, for tests.");
    builder.setType(vrd::CT_GEOMETRY);
    return builder.createAndReset();
  }
};

} // namespace

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  manager->addFactory(new ShapeCountsEncoderFactory());
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
