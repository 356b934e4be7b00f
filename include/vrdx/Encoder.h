//===- vrdx/Encoder.h - Base of encoders ----------------------------------===//
#ifndef VRDX_ENCODER_H
#define VRDX_ENCODER_H

#include "vrd/Export.h"
#include "vrdx/Extension.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class Callbacks;
} // namespace vrd

namespace vrdx {

class Content;
class GenerateContext;

/// Base of every encoder: turns the initial shapes of a generate call (or
/// ready-made content) into outputs on the call's callbacks. The generate
/// driver calls init once, then validate and encode per initial shape, then
/// finish once.
class VRD_API Encoder : public Extension {
public:
  /// \p options and \p callbacks are not owned; the caller keeps them alive
  /// for the encoder's life.
  Encoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~Encoder() override;

  ExtensionType getExtensionType() const override { return ET_ENCODER; }

  /// Called once before the first shape.
  virtual void init(GenerateContext& context);
  /// Whether this encoder can encode the initial shape; the default answers
  /// true.
  virtual bool validate(GenerateContext& context, size_t initialShapeIndex) const;
  /// Encodes ready-made content objects.
  virtual void encode(const std::vector<std::shared_ptr<Content>>& contents);
  /// Encodes one initial shape.
  virtual void encode(GenerateContext& context, size_t initialShapeIndex);
  /// Called once after the last shape.
  virtual void finish(GenerateContext& context);

  /// The id of the factory that made the encoder.
  const std::wstring& getID() const { return mID; }

protected:
  const vrd::AttributeMap* getOptions() const { return mOptions; }
  vrd::Callbacks* getCallbacks() const { return mCallbacks; }

private:
  std::wstring mID;
  const vrd::AttributeMap* mOptions;
  vrd::Callbacks* mCallbacks;
};

} // namespace vrdx

#endif // VRDX_ENCODER_H
