//===- codecs/obj/OBJEncoder.cpp - Generated models as Wavefront OBJ files ===//
#include "codecs/obj/OBJEncoder.h"

#include "codecs/common/CreationTime.h"
#include "codecs/common/EncoderUtils.h"
#include "codecs/common/ExceptionMapping.h"
#include "codecs/common/MeshPreparationFlags.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"
#include "codecs/common/OutputStreams.h"
#include "codecs/obj/OBJNamePreparator.h"
#include "codecs/obj/OBJOptions.h"
#include "codecs/obj/OBJWriter.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/StatusException.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace opts = common::options;

namespace {

// Collects the leaf shapes of generated models in an encode preparator and writes them as OBJ
// files, followed by one material library for all of them. init builds a fresh state from the
// options, encode adds one initial shape per call and writes a file when the granularity asks for
// it, and finish writes what is still pending and then the materials. The state is all that links
// these calls: encode throws without it, and finish does nothing. File and group names come from
// the state's name preparator, whose namespaces last for the whole run.
constexpr int MEMORY_BUDGET = 0;
// These constants are compared with the ids that readEnum returns, so they must agree with the ids
// in the option tables.
constexpr int START_SHAPE = 1;
constexpr int AS_GENERATED = 0;
constexpr int PER_MATERIAL = 1;
constexpr int UVS_FIRST = 1;
constexpr int SKIP = 1;
constexpr uint64_t MEGABYTE = 1048576;

// Used both to validate the library's options and to create its encoder, so the two cannot name
// different encoders.
const std::wstring& mtlEncoderId() {
  static const std::wstring id(L"com.ostrell.vrd.codecs.MTLEncoder");
  return id;
}

// Materials by content; an empty pointer first.
struct MaterialOrder {
  // Two objects with equal content count as one material, and a set keeps the first of them. Two
  // empty pointers are equivalent, as a strict weak ordering requires.
  bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const {
    if (a == nullptr || b == nullptr)
      return a == nullptr && b != nullptr;
    // The casts select the content comparison of the base class.
    return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
  }
};

// Attribute maps are released through destroy(), not delete, so a unique_ptr that owns one needs
// this deleter.
struct AttributeMapDestroyer {
  void operator()(const vrd::AttributeMap* map) const {
    if (map != nullptr)
      map->destroy();
  }
};

} // namespace

/// Everything of one run, from init to the end of finish.
struct OBJEncoderState {
  std::wstring applicationString;
  std::wstring baseName;
  int32_t fileGranularity = MEMORY_BUDGET;
  // In megabytes; zero or less means that no file is split off for its size.
  int32_t memoryBudget = 500;
  int32_t existingFiles = 0;
  vrd::SimpleOutputCallbacks::OpenMode openMode = vrd::SimpleOutputCallbacks::REPLACE;
  int32_t meshGranularity = PER_MATERIAL;
  bool writeLog = false;
  int32_t vertexNormals = 0;
  int32_t textureCoordinates = UVS_FIRST;
  int32_t localOffset = 0;
  std::array<double, 3> globalOffset = {0.0, 0.0, 0.0};
  bool mergeVertices = true;
  bool mergeNormals = true;
  bool mergeTexcoords = true;
  double vertexPrecision = 0.001;
  double normalPrecision = 0.001;
  double texcoordPrecision = 0.0001;
  bool triangulateMeshes = false;
  int32_t facesWithHoles = 1;
  bool includeMaterials = true;
  bool collectTextures = true;
  bool createTextureAtlases = false;
  int32_t maxAtlasDim = 11;
  bool atlasAddWrapBorder = true;
  std::wstring shapeNameDelimiter = L"_";
  std::shared_ptr<vrdx::EncodePreparator> encodePreparator;
  // False while the preparator holds shapes that no file has taken yet; finish writes a last file
  // only then.
  bool nothingPending = true;
  // The initial shapes whose geometry goes into the next file, as reported to the callbacks when
  // that file is logged and closed.
  std::vector<uint64_t> fileShapeIndices;
  obj::OBJNamePreparator namePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr groupNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr materialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr meshNamespace;
  // Counts the files written or skipped because they already existed. It goes into the file names,
  // and finish writes no library while it is 0.
  uint32_t fileCounter = 0;
  // The point computed with the latest shape; writeFile combines it with globalOffset into offset.
  std::array<double, 3> localOffsetPoint = {0.0, 0.0, 0.0};
  std::array<double, 3> offset = {0.0, 0.0, 0.0};
  // Gathered over all files and not cleared between them, because one library serves the whole
  // run.
  std::set<std::shared_ptr<vrdx::Material>, MaterialOrder> materials;
  vrdx::NamePreparator::NamespaceInfoPtr fileNamespace;
  // Also the source of the library name in each OBJ header, so that the "mtllib" line and the
  // library's own file agree.
  std::unique_ptr<const vrd::AttributeMap, AttributeMapDestroyer> mtlOptions;
};

OBJEncoder::OBJEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<OBJEncoder>(id, options, callbacks) {}

OBJEncoder::~OBJEncoder() = default;

void OBJEncoder::init(vrdx::GenerateContext& /*context*/) {
  // The state of an earlier run goes first. If reading the options then throws, encode finds no
  // state instead of an old one.
  mState.reset();
  readOptions();
}

void OBJEncoder::readOptions() {
  // Filled as a local and moved into mState at the very end, since createMTLOptions can throw and
  // a half-read state must not be used.
  auto state = std::make_unique<OBJEncoderState>();
  OBJEncoderState& s = *state;
  const vrd::AttributeMap* map = getOptions();
  // Without a map, the member initialisers of the state stand.
  if (map != nullptr) {
    const vrd::AttributeMap& o = *map;
    s.applicationString = obj::readString(o, opts::applicationString::key(), L"");
    s.baseName = obj::readString(o, opts::baseName::key(), L"base_name");
    s.shapeNameDelimiter = obj::readString(o, opts::shapeNameDelimiter::key(), L"_");
    s.fileGranularity =
        obj::readEnum(o, opts::fileGranularity::key(), opts::fileGranularity::enumerants(), MEMORY_BUDGET);
    s.existingFiles = obj::readEnum(o, opts::existingFiles::key(), opts::existingFiles::enumerants(), 0);
    s.meshGranularity =
        obj::readEnum(o, opts::meshGranularity::key(), opts::meshGranularity::objEnumerants(), PER_MATERIAL);
    s.vertexNormals = obj::readEnum(o, opts::vertexNormals::key(), opts::vertexNormals::enumerants(), 0);
    s.textureCoordinates =
        obj::readEnum(o, opts::textureCoordinates::key(), opts::textureCoordinates::objEnumerants(), UVS_FIRST);
    s.localOffset = obj::readEnum(o, opts::localOffset::key(), opts::localOffset::enumerants(), 0);
    s.facesWithHoles = obj::readEnum(o, opts::facesWithHoles::key(), opts::facesWithHoles::enumerantsWithoutPass(), 1);
    // Not clamped, unlike the atlas size below: encode gives zero and negative budgets a meaning
    // of their own.
    s.memoryBudget = obj::readInt(o, opts::memoryBudget::key(), 500);
    s.maxAtlasDim = std::clamp(obj::readInt(o, opts::maxAtlasDim::key(), 11), 4, 16);
    s.mergeVertices = obj::readBool(o, opts::mergeVertices::key(), true);
    s.mergeNormals = obj::readBool(o, opts::mergeNormals::key(), true);
    s.mergeTexcoords = obj::readBool(o, opts::mergeTexcoords::key(), true);
    s.includeMaterials = obj::readBool(o, opts::includeMaterials::key(), true);
    s.collectTextures = obj::readBool(o, opts::collectTextures::key(), true);
    s.atlasAddWrapBorder = obj::readBool(o, opts::atlasAddWrapBorder::key(), true);
    s.triangulateMeshes = obj::readBool(o, opts::triangulateMeshes::key(), false);
    s.createTextureAtlases = obj::readBool(o, opts::createTextureAtlases::key(), false);
    s.writeLog = obj::readBool(o, opts::writeLog::key(), false);
    // The lower bound keeps the precisions above zero: an option of 0 or -1 becomes 0.00001, and
    // one of 5 becomes 1.
    s.vertexPrecision = std::clamp(obj::readFloat(o, opts::vertexPrecision::key(), 0.001), 0.00001, 1.0);
    s.normalPrecision = std::clamp(obj::readFloat(o, opts::normalPrecision::key(), 0.001), 0.00001, 1.0);
    s.texcoordPrecision = std::clamp(obj::readFloat(o, opts::texcoordPrecision::key(), 0.0001), 0.00001, 1.0);
    if (obj::hasOption(o, opts::globalOffset::key(), vrd::Attributable::PT_FLOAT_ARRAY)) {
      size_t count = 0;
      const double* values = o.getFloatArray(opts::globalOffset::key().c_str(), &count);
      // An array of any other length is ignored, and the offset stays zero.
      if (values != nullptr && count == 3)
        s.globalOffset = {values[0], values[1], values[2]};
    }
  }
  // Only SKIP keeps an existing file; every other choice replaces it.
  s.openMode =
      s.existingFiles == SKIP ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE;

  s.namePreparator.setDelimiter(s.shapeNameDelimiter);
  // Separate namespaces let a file and a group carry the same name without either being changed
  // for the other.
  s.groupNamespace = s.namePreparator.newNamespace();
  s.materialNamespace = s.namePreparator.newNamespace();
  s.meshNamespace = s.namePreparator.newNamespace();
  s.fileNamespace = s.namePreparator.newNamespace();
  s.encodePreparator =
      vrdx::EncodePreparator::create(true, s.namePreparator, s.meshNamespace, s.materialNamespace, nullptr);
  s.nothingPending = true;
  s.fileCounter = 0;
  // Made here and not in finish, because the first OBJ header already needs the library name.
  // Options that fail validation therefore stop the run before any file is written.
  s.mtlOptions.reset(createMTLOptions(s.baseName, s.collectTextures, s.existingFiles, s.writeLog));
  mState = std::move(state);
}

// Reads the option map and not the state, because finish has already moved the state out of mState
// when writeMaterials asks. A missing map counts as true.
bool OBJEncoder::errorFallback() const {
  const vrd::AttributeMap* options = getOptions();
  return options == nullptr || obj::readBool(*options, opts::errorFallback::key(), true);
}

void OBJEncoder::encode(vrdx::GenerateContext& context, size_t initialShapeIndex) {
  if (mState == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, "OBJ encoder used without init");
  OBJEncoderState& s = *mState;
  const vrdx::InitialShape* initialShape = context.getInitialShape(initialShapeIndex);
  const vrd::AttributeMap* attributes = initialShape != nullptr ? initialShape->getAttributeMap() : nullptr;

  bool added = false;
  try {
    const std::shared_ptr<vrdx::LeafIterator> leaves = vrdx::LeafIterator::create(context, initialShapeIndex);
    for (std::shared_ptr<vrdx::Shape> shape = leaves->getNext(); shape != nullptr; shape = leaves->getNext()) {
      s.encodePreparator->add(context.getCache(), shape, attributes, nullptr);
      added = true;
    }
  } catch (...) {
    // With the fallback on, the failure is reported and the initial shape itself is added, so the
    // run goes on. A failure of that second add is not caught here and reaches the caller.
    if (!errorFallback())
      throw;
    common::reportEncodeException("OBJEncoder::encode", initialShapeIndex, *getCallbacks());
    s.encodePreparator->add(context.getCache(), initialShape, initialShapeIndex);
    added = true;
  }
  // A model without leaves leaves no trace: its index is not recorded, and it causes no file of
  // its own.
  if (!added)
    return;

  s.fileShapeIndices.push_back(initialShapeIndex);
  s.nothingPending = false;
  // Computed after the shape was added and replaced on every call, so a file that holds several
  // shapes uses the value from the last one.
  s.localOffsetPoint = common::computeOffset(&context, initialShapeIndex, s.localOffset, s.encodePreparator);

  // Under MEMORY_BUDGET a file is written once the estimate reaches the budget; 500 means
  // 524288000 bytes. The test follows the add, so a file can exceed the budget by its last shape.
  // START_SHAPE writes after every shape, and any other granularity leaves all the work to finish.
  if (s.fileGranularity == MEMORY_BUDGET) {
    if (s.memoryBudget <= 0)
      return;
    // 64 bits: a budget of a few thousand megabytes overflows 32.
    if (s.encodePreparator->estimateSize(true) < static_cast<uint64_t>(s.memoryBudget) * MEGABYTE)
      return;
  } else if (s.fileGranularity != START_SHAPE) {
    return;
  }

  try {
    writeFile(s, initialShape != nullptr ? initialShape->getName() : L"");
  } catch (...) {
    // The next file must not be reported with the shapes of the failed one. nothingPending is left
    // alone: it is still false if the failure came before the instances were fetched, and finish
    // then tries again.
    s.fileShapeIndices.clear();
    throw;
  }
}

void OBJEncoder::finish(vrdx::GenerateContext& /*context*/) {
  if (mState == nullptr)
    return;
  // The state goes whatever happens below.
  const std::unique_ptr<OBJEncoderState> state = std::move(mState);
  // There is no single initial shape to name this file after, hence the null name.
  if (!state->nothingPending)
    writeFile(*state, nullptr);
  // Without any file nothing refers to a library. A throw from writeFile above also means that no
  // library is written.
  if (state->fileCounter > 0)
    writeMaterials(*state);
}

void OBJEncoder::writeFile(OBJEncoderState& s, const wchar_t* initialShapeName) {
  // A global offset of (10, 0, 0) and a local point of (4, 0, 2) give (6, 0, -2).
  for (size_t c = 0; c < 3; ++c)
    s.offset[c] = s.globalOffset[c] - s.localOffsetPoint[c];
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());

  // OBJ has no statement that places one mesh several times, so instancing is off. Merging by
  // material gives the PER_MATERIAL granularity its meshes.
  vrdx::EncodePreparator::PreparationFlags flags;
  flags.instancing(false)
      .meshMerging(s.meshGranularity == PER_MATERIAL ? vrdx::MeshMerging::BY_MATERIAL : vrdx::MeshMerging::NONE);
  common::setMeshOptionFlags(flags, s, s.offset.data());

  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  s.encodePreparator->fetchFinalizedInstances(instances, flags, s.writeLog ? &callbacks : nullptr);
  // Set only after the fetch has succeeded; from here on a failure loses this geometry, and finish
  // does not write it again.
  s.nothingPending = true;

  // Gathered before the file is opened, so the materials of a file that is skipped below still
  // reach the library.
  if (s.includeMaterials)
    for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances)
      for (const std::shared_ptr<vrdx::Material>& material : instance.getMaterials())
        if (material != nullptr)
          s.materials.insert(material);

  // Under START_SHAPE only a write that failed inside encode leaves geometry
  // without a shape name for finish: it is named as an unsplit file.
  const bool unnamed = s.fileGranularity == START_SHAPE && initialShapeName == nullptr;
  const std::wstring fileName = common::createFileName(s.baseName, L".obj", unnamed ? MEMORY_BUDGET : s.fileGranularity,
                                                       unnamed ? 0 : s.memoryBudget, s.fileCounter, initialShapeName,
                                                       s.namePreparator, s.fileNamespace);

  vrd::Status status = vrd::STATUS_OK;
  const uint64_t handle = callbacks.open(getID().c_str(), vrd::CT_GEOMETRY, fileName.c_str(),
                                         vrd::SimpleOutputCallbacks::SE_NATIVE, s.openMode, &status);
  // Not an error: control goes on to the end of the method, where the file is counted like a
  // written one, so the library is still written.
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : must not override, skipping write operation of '%s'.") %
        getID() % fileName;
  } else if (status != vrd::STATUS_OK) {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s': %s") % getID() %
        fileName % vrd::getStatusDescription(status);
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  } else {
    obj::OBJTextSettings settings;
    settings.includeMaterials = s.includeMaterials;
    // Any other choice for the texture coordinates writes no uvs.
    settings.writeUVs = s.textureCoordinates == UVS_FIRST;
    settings.vertexPrecision = common::computeOutputPrecision(s.vertexPrecision);
    settings.normalPrecision = common::computeOutputPrecision(s.normalPrecision);
    settings.uvPrecision = common::computeOutputPrecision(s.texcoordPrecision);

    const auto materialName = [&s](const std::shared_ptr<vrdx::Material>& material) -> std::wstring {
      if (material == nullptr)
        return std::wstring();
      // The library is written from the objects in the set. If an equal material was inserted
      // earlier under another name, the mesh must use that name, or its "usemtl" would find
      // nothing in the library.
      const auto found = s.materials.find(material);
      return found != s.materials.end() ? (*found)->name() : material->name();
    };
    const obj::OBJMeshNamer namer = [&](const vrdx::EncodePreparator::FinalizedInstance& instance, size_t m,
                                        obj::OBJMeshNames& names) {
      const std::vector<std::shared_ptr<vrdx::Material>>& materials = instance.getMaterials();
      // A mesh index beyond the material list gives a null material, and with it an empty name.
      const std::shared_ptr<vrdx::Material> material = m < materials.size() ? materials[m] : nullptr;
      if (s.includeMaterials)
        names.material = materialName(material);
      // With materials, the group takes the material's name unchanged, so both statements agree.
      // The other two cases make a legal name from the material or the mesh, unique across the run
      // because the group namespace is not reset between files.
      if (s.meshGranularity == PER_MATERIAL && s.includeMaterials)
        names.group = names.material;
      else if (s.meshGranularity == PER_MATERIAL)
        names.group = s.namePreparator.legalizedAndUniquified(material != nullptr ? material->name() : L"",
                                                              obj::GROUP_NAME, s.groupNamespace);
      else
        names.group = s.namePreparator.legalizedAndUniquified(instance.getGeometry()->getMeshes()[m]->getName(),
                                                              obj::GROUP_NAME, s.groupNamespace);
    };

    obj::OBJFileStatistics statistics;
    bool written = false;
    {
      // The inner scope ends the stream's life before the handle is closed below.
      common::SimpleOutputCallbackOStream<wchar_t, 0> out(&callbacks, handle);
      // Read back from the validated options, not from s.baseName, whose characters may have been
      // replaced for the library.
      const std::wstring mtlBaseName = obj::readString(*s.mtlOptions, opts::baseName::key(), L"");
      obj::writeOBJHeader(out, common::getApplicationString(s.applicationString),
                          obj::formatCreationDate(common::creationTime()), s.includeMaterials ? &mtlBaseName : nullptr);
      obj::writeOBJMeshes(out, instances, settings, namer, s.writeLog ? &statistics : nullptr);
      // Flushed by hand, because a failure in the stream's destructor could not be reported.
      written = out.buffer().flushBuffer() && out.good();
    }

    if (s.writeLog) {
      const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
      (void)builder->setInt(L"Total Polygons", static_cast<int32_t>(statistics.totalPolygons));
      (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(statistics.meshNames.size()));
      // These arrays only borrow the strings of statistics, which must stay unchanged until the
      // builder has been given them.
      std::vector<const wchar_t*> names;
      std::vector<const wchar_t*> materials;
      for (size_t i = 0; i < statistics.meshNames.size(); ++i) {
        names.push_back(statistics.meshNames[i].c_str());
        materials.push_back(statistics.materials[i].c_str());
      }
      (void)builder->setStringArray(L"Name", names.data(), names.size());
      (void)builder->setIntArray(L"Polygons", statistics.polygons.data(), statistics.polygons.size());
      (void)builder->setStringArray(L"Material", materials.data(), materials.size());
      const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
      (void)callbacks.logStats(handle, s.fileShapeIndices.data(), s.fileShapeIndices.size(), vrd::CT_GEOMETRY,
                               map.get());
    }

    // Called even when writing failed, so that the handle is given back before the exception
    // below.
    const vrd::Status closed = callbacks.close(handle, s.fileShapeIndices.empty() ? nullptr : s.fileShapeIndices.data(),
                                               s.fileShapeIndices.size());
    if (closed != vrd::STATUS_OK || !written) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to close file/block '%s'.") % getID() %
          fileName;
      throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
    }
  }
  // Reached after a written or a skipped file. After a failure, encode clears the list itself.
  s.fileShapeIndices.clear();
  ++s.fileCounter;
}

void OBJEncoder::writeMaterials(OBJEncoderState& s) {
  if (!s.includeMaterials)
    return;
  // The copy follows the set's order, so the library's order depends on the materials' content and
  // not on when they were met. An empty list is passed on too, since the OBJ headers name the
  // library in any case.
  std::vector<std::shared_ptr<vrdx::Content>> contents(s.materials.begin(), s.materials.end());
  // For the warnings only; the MTL encoder takes its name from the options.
  const std::wstring mtlName = obj::readString(*s.mtlOptions, opts::baseName::key(), L"") + L".mtl";
  try {
    const std::shared_ptr<vrdx::Encoder> encoder =
        vrdx::ExtensionManager::instance().createEncoder(mtlEncoderId(), s.mtlOptions.get(), getCallbacks());
    // The MTL encoder does its whole work in this call, so no init or finish is needed around it.
    // It gets the same callbacks as the OBJ files.
    encoder->encode(contents);
  } catch (const std::exception& e) {
    if (!errorFallback())
      throw;
    // Swallowed, but the OBJ files now name a library that may be missing.
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : failed to write the material library '%s': %s") %
        getID() % mtlName % e.what();
  } catch (...) {
    // The same choice for exceptions that do not derive from std::exception and so have no text to
    // log.
    if (!errorFallback())
      throw;
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : failed to write the material library '%s': %s") %
        getID() % mtlName % "unknown exception";
  }
}

const vrd::AttributeMap* OBJEncoder::createMTLOptions(const std::wstring& baseName, bool collectTextures,
                                                      int existingFiles, bool writeLog) const {
  std::wstring mtlBaseName = baseName;
  // The name goes on the "mtllib" line, where some characters would break the statement. Only this
  // copy is changed; the OBJ files keep the base name as given.
  obj::replaceStatementBreakers(mtlBaseName);
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setString(opts::baseName::key().c_str(), mtlBaseName.c_str());
  (void)builder->setBool(opts::collectTextures::key().c_str(), collectTextures);
  (void)builder->setString(opts::existingFiles::key().c_str(),
                           opts::existingFiles::enumerants().getCValueById(existingFiles));
  (void)builder->setBool(opts::writeLog::key().c_str(), writeLog);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> raw(builder->createAttributeMap());
  // The MTL encoder's own description validates the options, so a rule for them is kept in one
  // place.
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info(
      vrdx::ExtensionManager::instance().createEncoderInfo(mtlEncoderId()));
  const vrd::AttributeMap* validated = nullptr;
  const vrd::Status status = info->createValidatedOptionsAndStates(raw.get(), &validated);
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status, "cannot validate the material library options");
  // The caller owns the map and must destroy() it; readOptions puts it into mtlOptions at once,
  // which does so.
  return validated;
}
