//===- codecs/i3s/MergeableNodeContent.cpp - The features of one initial shape
#include "codecs/i3s/MergeableNodeContent.h"

#include "codecs/i3s/NotImplemented.h"

namespace i3s {

MergeableNodeContent::MergeableNodeContent(vrd::Cache* cache, const I3SEncodeState& encoderState, bool cullBackFaces,
                                           Layer& layer)
    : mCache(cache), mEncoderState(encoderState), mCullBackFaces(cullBackFaces), mLayer(layer) {}

MergeableNodeContent::~MergeableNodeContent() = default;

void MergeableNodeContent::addLeafShape(const std::shared_ptr<vrdx::Shape>&, size_t, const vrd::AttributeMap*,
                                        const std::shared_ptr<vrdx::Reports>&) {
  throwNotImplemented("MergeableNodeContent::addLeafShape");
}

void MergeableNodeContent::addInitialShape(const vrdx::InitialShape&, size_t, const std::shared_ptr<vrdx::Reports>&) {
  throwNotImplemented("MergeableNodeContent::addInitialShape");
}

void MergeableNodeContent::addCollectedShapes(size_t, const std::shared_ptr<vrdx::Reports>&) {
  throwNotImplemented("MergeableNodeContent::addCollectedShapes");
}

void MergeableNodeContent::unite(const IMergeableNodeContent&) {
  throwNotImplemented("MergeableNodeContent::unite");
}

void MergeableNodeContent::getMeshes(std::vector<NodeMesh>&) {
  throwNotImplemented("MergeableNodeContent::getMeshes");
}

uint64_t MergeableNodeContent::getSizeEstimate() const {
  throwNotImplemented("MergeableNodeContent::getSizeEstimate");
}

} // namespace i3s
