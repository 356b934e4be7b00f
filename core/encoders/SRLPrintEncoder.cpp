//===- core/encoders/SRLPrintEncoder.cpp - Print output to the host -------===//
#include "core/encoders/SRLPrintEncoder.h"

#include "core/encoders/CoreEncoderFactory.h"

#include "vrd/Callbacks.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/Singleton.h"

namespace vrdx {

namespace {

// Passes the text printed by the rules to the host's callbacks, one call per shape that printed
// something, and supplies the factory that registers the encoder. The init and finish methods open
// and close the text output for prints, so encode belongs between them. Each encode call drains
// two iterators through the same helper, and an exception from either one goes to handleError.
constexpr const char* kPrintEncoderName = "SRLPrintEncoder";

class SRLPrintEncoderFactory final : public CoreEncoderFactoryBase<SRLPrintEncoder>,
                                     public Singleton<SRLPrintEncoderFactory> {
public:
  SRLPrintEncoderFactory()
      : CoreEncoderFactoryBase({vrd::CT_SRLPRINT,
                                L"com.ostrell.vrd.core.SRLPrintEncoder",
                                L"SRL Print Encoder",
                                L"Handles the output of the SRL print statement.",
                                L"SRLPrint.txt",
                                {}}) {}
};

} // namespace

EncoderFactory* createSRLPrintEncoderFactory() {
  return new SRLPrintEncoderFactory();
}

/// Sends what \p shapes hand out that printed something.
static void sendPrintOutput(vrd::Callbacks& callbacks, size_t initialShapeIndex, ShapeIterator& shapes) {
  while (const std::shared_ptr<Shape> shape = shapes.getNext()) {
    // The reference points into the shape, which the loop's shared pointer keeps alive until the
    // callback has returned.
    const std::wstring& text = shape->getPrintOutput();
    // A shape with empty text gives no callback, so the host cannot tell it from a shape that was
    // not visited.
    if (text.empty())
      continue;
    checkCallbackStatus(callbacks.srlPrint(initialShapeIndex, shape->getID(), text.c_str()));
  }
}

void SRLPrintEncoder::init(GenerateContext& /*context*/) {
  openTextOutput(kPrintEncoderName, SRLTextOutput::PRINTS);
}

void SRLPrintEncoder::encode(GenerateContext& context, size_t initialShapeIndex) {
  try {
    vrd::Callbacks& callbacks = *getCallbacks();
    // A null iterator means there is nothing to send from this source; the tree's shapes below are
    // still tried.
    if (const std::shared_ptr<ShapeIterator> initial =
            services().createInitialShapeIterator(context, initialShapeIndex))
      sendPrintOutput(callbacks, initialShapeIndex, *initial);
    if (const std::shared_ptr<ShapeIterator> shapes = services().createSRLPrintIterator(context, initialShapeIndex))
      sendPrintOutput(callbacks, initialShapeIndex, *shapes);
  } catch (...) {
    // An exception while sending the initial shape's text also skips the text of the tree.
    handleError();
  }
}

void SRLPrintEncoder::finish(GenerateContext& /*context*/) {
  closeTextOutput(kPrintEncoderName, SRLTextOutput::PRINTS);
}

} // namespace vrdx
