//===- codecs/citygml/CityGMLEncoder.cpp - The CityGML document encoder ---===//
#include "codecs/citygml/CityGMLEncoder.h"

#include "codecs/citygml/CityObjectNodes.h"
#include "codecs/citygml/CityObjectTrees.h"
#include "codecs/citygml/Document.h"
#include "codecs/citygml/EncoderOptions.h"
#include "codecs/citygml/Namespaces.h"
#include "codecs/citygml/OutputStream.h"
#include "codecs/common/ExceptionMapping.h"

#include "vrd/AttributeMap.h"
#include "vrd/Callbacks.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Reports.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"
#include "vrdx/SumReportsAccumulator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace citygml {

namespace {

constexpr int32_t DEFAULT_LOD = 4;

// The text of a metadata value; empty for arrays and other types.
std::wstring valueText(const vrd::AttributeMap& map, const wchar_t* key) {
  vrd::Status status = vrd::STATUS_OK;
  switch (map.getType(key, &status)) {
  case vrd::Attributable::PT_STRING: {
    const wchar_t* text = map.getString(key, &status);
    return status == vrd::STATUS_OK && text != nullptr ? std::wstring(text) : std::wstring();
  }
  case vrd::Attributable::PT_FLOAT: {
    const double value = map.getFloat(key, &status);
    return status == vrd::STATUS_OK ? gml::fixedSixText(value) : std::wstring();
  }
  case vrd::Attributable::PT_BOOL: {
    const bool value = map.getBool(key, &status);
    return status == vrd::STATUS_OK ? std::wstring(value ? L"true" : L"false") : std::wstring();
  }
  case vrd::Attributable::PT_INT: {
    const int32_t value = map.getInt(key, &status);
    return status == vrd::STATUS_OK ? gml::decimalText(value) : std::wstring();
  }
  default:
    return {};
  }
}

// Closes the output once: explicitly, answering the host's status, or on an
// error path from the destructor, where that status gives way to the error
// already in flight.
class OutputHandle {
public:
  OutputHandle(vrd::SimpleOutputCallbacks& callbacks, uint64_t handle) : mCallbacks(callbacks), mHandle(handle) {}
  OutputHandle(const OutputHandle&) = delete;
  OutputHandle& operator=(const OutputHandle&) = delete;
  ~OutputHandle() {
    if (mOpen)
      (void)mCallbacks.close(mHandle, nullptr, 0);
  }
  vrd::Status close() {
    mOpen = false;
    return mCallbacks.close(mHandle, nullptr, 0);
  }

private:
  vrd::SimpleOutputCallbacks& mCallbacks;
  uint64_t mHandle;
  bool mOpen = true;
};

} // namespace

int32_t coordinateDigits(double precision) {
  return static_cast<int32_t>(std::ceil(std::fabs(std::log10(precision)) - 1e-8));
}

std::map<std::wstring, std::wstring> genericAttributesOf(const vrd::AttributeMap* attributes,
                                                         const vrdx::Reports* reports) {
  std::map<std::wstring, std::wstring> result;
  if (attributes != nullptr) {
    size_t count = 0;
    const wchar_t* const* keys = attributes->getKeys(&count);
    for (size_t k = 0; k < count && keys != nullptr; ++k) {
      const std::wstring_view key(keys[k]);
      if (key.substr(0, ENC_KEY_METADATA_PREFIX.size()) != ENC_KEY_METADATA_PREFIX)
        continue;
      std::wstring text = valueText(*attributes, keys[k]);
      if (!text.empty())
        result.emplace(std::wstring(key.substr(ENC_KEY_METADATA_PREFIX.size())), std::move(text));
    }
  }
  if (reports != nullptr) {
    for (const auto& [key, value] : reports->mStrings)
      if (key && value)
        result.emplace(*key, *value);
    for (const auto& [key, value] : reports->mBools)
      if (key)
        result.emplace(*key, value ? L"true" : L"false");
    for (const auto& [key, value] : reports->mFloats)
      if (key)
        result.emplace(*key, gml::fixedSixText(value));
  }
  return result;
}

CityGMLEncoder::CityGMLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<CityGMLEncoder>(id, options, callbacks), mNamePreparator(L"_", L"_") {}

CityGMLEncoder::~CityGMLEncoder() = default;

void CityGMLEncoder::init(vrdx::GenerateContext& context) {
  const vrdx::NamePreparator::NamespaceInfoPtr materials = mNamePreparator.newNamespace();
  const vrdx::NamePreparator::NamespaceInfoPtr meshes = mNamePreparator.newNamespace();
  mDocument.reset();
  mEncodePreparator = vrdx::EncodePreparator::create(true, mNamePreparator, meshes, materials, nullptr);
  const int32_t lod = std::max(0, optionInt(getOptions(), L"LOD", DEFAULT_LOD));
  auto* callbacks = dynamic_cast<vrd::SimpleOutputCallbacks*>(context.getCallbacks());
  mDocument = std::make_unique<gml::Document>(lod, *mEncodePreparator, mNamePreparator,
                                              mNamePreparator.newNamespace(), callbacks);
}

void CityGMLEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (!mDocument)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  if (initialShape == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  const vrd::AttributeMap* attributes = initialShape->getAttributeMap();
  bool generated = true;
  try {
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext())
      mEncodePreparator->add(context.getCache(), shape, attributes, nullptr);
  } catch (...) {
    if (!optionBool(getOptions(), L"errorFallback", true))
      throw;
    if (vrd::Callbacks* callbacks = context.getCallbacks())
      common::reportEncodeException("CityGMLEncoder::encode", initialShapeIndex, *callbacks);
    mEncodePreparator->add(context.getCache(), initialShape, initialShapeIndex);
    generated = false;
  }

  // A shape tree that failed to generate has no reports: asking for them
  // would generate it again and fail the shape after all.
  std::shared_ptr<vrdx::Reports> reports;
  if (generated)
    reports = vrdx::AllShapesReportingStrategy::create(context, initialShapeIndex, vrdx::SumReportsAccumulator::create())
                  ->getReports();
  const std::map<std::wstring, std::wstring> generic = genericAttributesOf(attributes, reports.get());

  vrdx::BoundingBox box;
  mEncodePreparator->getBoundingBox(box);
  const auto envelope = std::make_shared<gml::Envelope>(gml::Envelope{box, optionString(getOptions(), L"srsName")});
  gml::buildCityObjects(*mDocument, generic, envelope, static_cast<uint32_t>(initialShapeIndex), getOptions());
}

void CityGMLEncoder::writeOutput() {
  auto* callbacks = dynamic_cast<vrd::SimpleOutputCallbacks*>(getCallbacks());
  if (callbacks == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT);
  if (!mDocument)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  const std::wstring fileName = optionString(getOptions(), L"baseName") + L".gml";
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const uint64_t handle = callbacks->open(CITYGML_ENCODER_ID, vrd::CT_GEOMETRY, fileName.c_str(),
                                          vrd::SimpleOutputCallbacks::SE_NATIVE, vrd::SimpleOutputCallbacks::REPLACE,
                                          &status);
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
  OutputHandle output(*callbacks, handle);
  const int32_t digits = coordinateDigits(optionFloat(getOptions(), L"vertexPrecision", 0.001));
  vrd::Status written = vrd::STATUS_OK;
  {
    gml::OutputStream stream(callbacks, handle);
    gml::writeDocument(*mDocument, stream, digits);
    stream.flush();
    written = stream.buffer().firstFailure();
  }
  if (written != vrd::STATUS_OK)
    throw vrdx::StatusException(written);
  const vrd::Status closed = output.close();
  if (closed != vrd::STATUS_OK)
    throw vrdx::StatusException(closed);
}

void CityGMLEncoder::finish(vrdx::GenerateContext& /*context*/) {
  try {
    writeOutput();
  } catch (const vrdx::StatusException&) {
    throw;
  } catch (const std::exception& e) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s': %s") % CITYGML_ENCODER_ID % e.what();
    throw std::runtime_error(e.what());
  }
}

} // namespace citygml
