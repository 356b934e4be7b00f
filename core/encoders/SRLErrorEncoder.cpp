//===- core/encoders/SRLErrorEncoder.cpp - Rule and asset errors to host --===//
#include "core/encoders/SRLErrorEncoder.h"

#include "core/encoders/CoreEncoderFactory.h"

#include "vrd/Callbacks.h"
#include "vrdx/AssetError.h"
#include "vrdx/SRLError.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/Singleton.h"
#include "vrdx/URI.h"

namespace vrdx {

namespace {

// Passes the rule errors and asset errors of one initial shape per encode call to the host's
// callbacks, and supplies the factory that registers the encoder. The text output for errors is
// opened in init and closed in finish with the same name and kind, so encode belongs between the
// two. Each record goes out through one callback, whose status is checked before the next record
// is sent. Anything thrown while encoding ends in a single catch block that leaves the outcome to
// handleError.
constexpr const char* kErrorEncoderName = "SRLErrorEncoder";

class SRLErrorEncoderFactory final : public CoreEncoderFactoryBase<SRLErrorEncoder>,
                                     public Singleton<SRLErrorEncoderFactory> {
public:
  SRLErrorEncoderFactory()
      : CoreEncoderFactoryBase({vrd::CT_SRLERROR,
                                L"com.ostrell.vrd.core.SRLErrorEncoder",
                                L"SRL Error Encoder",
                                L"Handles errors encountered during SRL execution.",
                                L"SRLError.txt",
                                {}}) {}
};

} // namespace

EncoderFactory* createSRLErrorEncoderFactory() {
  return new SRLErrorEncoderFactory();
}

// Null entries in the shape's error list are passed over, and a shape without errors causes no
// callback.
static void sendErrors(vrd::Callbacks& callbacks, size_t initialShapeIndex, const Shape& shape) {
  for (const std::shared_ptr<SRLError>& error : shape.getErrors()) {
    if (!error)
      continue;
    checkCallbackStatus(callbacks.srlError(initialShapeIndex, shape.getID(), error->level, error->methodId, error->pc,
                                           error->message.c_str()));
  }
}

void SRLErrorEncoder::init(GenerateContext& /*context*/) {
  openTextOutput(kErrorEncoderName, SRLTextOutput::ERRORS);
}

void SRLErrorEncoder::encode(GenerateContext& context, size_t initialShapeIndex) {
  try {
    vrd::Callbacks& callbacks = *getCallbacks();
    // The initial shape's own records come from initialising its attributes,
    // before and outside the tree.
    if (const std::shared_ptr<ShapeIterator> initial =
            services().createInitialShapeIterator(context, initialShapeIndex)) {
      // Only one shape is drawn from this iterator, while the tree's iterator below is drained.
      if (const std::shared_ptr<Shape> shape = initial->getNext())
        sendErrors(callbacks, initialShapeIndex, *shape);
    }

    const std::shared_ptr<SRLErrorIterator> shapes = services().createSRLErrorIterator(context, initialShapeIndex);
    std::vector<std::shared_ptr<AssetError>> assetErrors;
    shapes->getAssetErrors(assetErrors);
    for (const std::shared_ptr<AssetError>& error : assetErrors) {
      if (!error)
        continue;
      // An asset error without a URI is reported with an empty text, so the host gets a valid
      // pointer rather than null. The local string keeps that pointer alive during the call.
      const std::wstring uri = error->uri ? error->uri->wstring() : std::wstring();
      checkCallbackStatus(callbacks.assetError(initialShapeIndex, error->level, error->key.c_str(), uri.c_str(),
                                               error->message.c_str()));
    }
    // A null shape marks the end of the tree.
    while (const std::shared_ptr<Shape> shape = shapes->getNext())
      sendErrors(callbacks, initialShapeIndex, *shape);
  } catch (...) {
    // The exception has already skipped the records of this initial shape that were still to be
    // sent; those sent earlier stay with the host.
    handleError();
  }
}

void SRLErrorEncoder::finish(GenerateContext& /*context*/) {
  closeTextOutput(kErrorEncoderName, SRLTextOutput::ERRORS);
}

} // namespace vrdx
