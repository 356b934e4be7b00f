//===- core/encoders/AttributeEvalEncoder.cpp - Evaluated rule attributes -===//
#include "core/encoders/AttributeEvalEncoder.h"

#include "core/encoders/CoreEncoderFactory.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Callbacks.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/Singleton.h"
#include "vrdx/StatusException.h"

#include <memory>
#include <stdexcept>

namespace vrdx {

namespace {

// Reports the evaluated rule attributes of an initial shape through the attribute callbacks. init
// reads the shape id and opens the report output, encode refuses an id other than 0 and then walks
// the names known to the attribute store, and finish closes the output. For each name the type
// picks one typed find and the matching callback. init has to run before encode, which tests the
// id that init stored.
constexpr const char* kAttributeEvalEncoderName = "AttributeEvalEncoder";
constexpr const wchar_t* kShapeIdKey = L"shapeId";

class AttributeEvalEncoderFactory final : public CoreEncoderFactoryBase<AttributeEvalEncoder>,
                                          public Singleton<AttributeEvalEncoderFactory> {
public:
  // The lambda adds shapeId to the shared defaults with 0, the one value that encode accepts. The
  // key has to be there, because init throws when it cannot read it.
  AttributeEvalEncoderFactory()
      : CoreEncoderFactoryBase({vrd::CT_SRLREPORT, L"com.ostrell.vrd.core.AttributeEvalEncoder",
                                L"Attribute Eval Encoder", L"Sets the values of (evaluated) shape attributes.",
                                L"SRLReport.txt", [](const VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& options) {
                                  (void)options->setInt(kShapeIdKey, 0);
                                }}) {}
};

} // namespace

EncoderFactory* createAttributeEvalEncoderFactory() {
  return new AttributeEvalEncoderFactory();
}

void AttributeEvalEncoder::init(GenerateContext& /*context*/) {
  // Read before the output is opened, so a missing option throws while there is nothing to close
  // yet.
  mShapeId = readIntOption(kAttributeEvalEncoderName, kShapeIdKey);
  openTextOutput(kAttributeEvalEncoderName, SRLTextOutput::REPORTS);
}

void AttributeEvalEncoder::encode(GenerateContext& context, size_t initialShapeIndex) {
  // Not subject to "errorHandling": a request the encoder cannot serve must
  // always reach the caller.
  if (mShapeId != 0) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("%s : currently only support shapeId 0 (= initial shape)") % getID();
    throw StatusException(vrd::STATUS_ILLEGAL_VALUE);
  }
  try {
    encodeAttributes(context, initialShapeIndex);
  } catch (...) {
    // When handleError returns instead of rethrowing, the rest of this shape's attributes are
    // skipped, while those already passed to the callbacks stay delivered.
    handleError();
  }
}

// Reached when the type table lists a name but the find for that type has no value for this shape.
[[noreturn]] static void throwInvalidKey(const std::wstring& name) {
  throw std::runtime_error("Invalid attr key " + util::toOSNarrowFromUTF16(name));
}

void AttributeEvalEncoder::encodeAttributes(GenerateContext& context, size_t initialShapeIndex) const {
  const std::shared_ptr<ShapeIterator> initial = services().createInitialShapeIterator(context, initialShapeIndex);
  const std::shared_ptr<Shape> shape = initial ? initial->getNext() : nullptr;
  // No iterator or no shape counts as nothing to report, not as a failure.
  if (!shape)
    return;
  // The values refer to data reached through the shape view. shape is declared first and so is
  // destroyed after them.
  const std::unique_ptr<RuleAttributeValues> values = services().getRuleAttributeValues(*shape);
  vrd::Callbacks& callbacks = *getCallbacks();
  const int32_t shapeId = shape->getID();

  // The names are a copy, so key stays valid during the callback whatever happens to the store's
  // own list.
  for (const std::wstring& name : values->copyAttributeNames()) {
    const wchar_t* key = name.c_str();
    switch (values->getType(name)) {
    case RuleAttributeType::BOOL: {
      bool value = false;
      if (!values->findBool(name, value))
        throwInvalidKey(name);
      // A status other than STATUS_OK throws, which ends the loop at this attribute.
      checkCallbackStatus(callbacks.attrBool(initialShapeIndex, shapeId, key, value));
      break;
    }
    case RuleAttributeType::FLOAT: {
      double value = 0.0;
      if (!values->findFloat(name, value))
        throwInvalidKey(name);
      checkCallbackStatus(callbacks.attrFloat(initialShapeIndex, shapeId, key, value));
      break;
    }
    case RuleAttributeType::STRING: {
      std::wstring value;
      if (!values->findString(name, value))
        throwInvalidKey(name);
      checkCallbackStatus(callbacks.attrString(initialShapeIndex, shapeId, key, value.c_str()));
      break;
    }
    case RuleAttributeType::BOOL_ARRAY: {
      RuleAttributeArray<bool> value;
      if (!values->findBoolArray(name, value))
        throwInvalidKey(name);
      // std::vector<bool> has no bool array to point at.
      const size_t count = value.values.size();
      // An empty value still gets a buffer of one element, but the callback is told a count of 0,
      // so that element is not part of the value.
      const std::unique_ptr<bool[]> bools(new bool[count == 0 ? 1 : count]);
      for (size_t i = 0; i < count; ++i)
        bools[i] = value.values[i];
      checkCallbackStatus(callbacks.attrBoolArray(initialShapeIndex, shapeId, key, bools.get(), count, value.rows));
      break;
    }
    case RuleAttributeType::FLOAT_ARRAY: {
      RuleAttributeArray<double> value;
      if (!values->findFloatArray(name, value))
        throwInvalidKey(name);
      // The count is the total over all rows: an array of 2 rows with 3 elements each goes out as
      // 6 values and 2 rows.
      checkCallbackStatus(callbacks.attrFloatArray(initialShapeIndex, shapeId, key, value.values.data(),
                                                   value.values.size(), value.rows));
      break;
    }
    case RuleAttributeType::STRING_ARRAY: {
      RuleAttributeArray<std::wstring> value;
      if (!values->findStringArray(name, value))
        throwInvalidKey(name);
      // These pointers lead into the strings of value, which must stay alive and unchanged until
      // the callback returns.
      std::vector<const wchar_t*> texts;
      texts.reserve(value.values.size());
      for (const std::wstring& text : value.values)
        texts.push_back(text.c_str());
      checkCallbackStatus(
          callbacks.attrStringArray(initialShapeIndex, shapeId, key, texts.data(), texts.size(), value.rows));
      break;
    }
    // Names that the store knows but the type table does not are passed over without an error.
    case RuleAttributeType::NONE: break;
    }
  }
}

void AttributeEvalEncoder::finish(GenerateContext& /*context*/) {
  closeTextOutput(kAttributeEvalEncoderName, SRLTextOutput::REPORTS);
}

} // namespace vrdx
