//===- codecs/alembic/AlembicEncoderInfo.cpp - The Alembic encoder's description
#include "codecs/alembic/AlembicEncoderInfo.h"

#include "codecs/alembic/AlembicIcon.h"
#include "codecs/alembic/AlembicOptionsValidator.h"

#include "codecs/common/Options.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <atomic>
#include <memory>

namespace alembic {

namespace {

namespace opts = common::options;

// Builds the description under which the encoder is offered: id, texts, file extension, icon,
// default options, annotations and validator. buildAlembicEncoderInfo drives it: it runs the
// optional hook, fills an EncoderInfoBuilder, lets writeDefaults supply the option values and
// annotate attach labels, ranges and choices to the same keys, then creates the result. Both
// helpers address options by key text alone, so a key has to be spelled alike in the two. A failed
// write of a default leaves as a StatusException through check, and no description is produced.
// The hook pointer is the only state that changes between builds.
constexpr int GENERAL = 0;
constexpr int GEOMETRY = 2;
constexpr int TEXTURE = 4;
constexpr int ADVANCED = 5;

// Atomic because it is shared by the whole process and may be set on one thread while a
// description is built on another. Null means that no hook runs.
std::atomic<EncoderInfoBuildHook> gBuildHook{nullptr};

// Turns a status code into an exception, so that the first failed write ends the build instead of
// leaving a description that lacks a default.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

// Sets one value for each of the fifteen options. The type used here is the one the validator
// later reads: "cellSize" and "maxAtlasDim" as integers, the enumerated options as strings.
void writeDefaults(vrd::AttributeMapBuilder& b) {
  static const double origin[3] = {0.0, 0.0, 0.0};
  check(b.setBool(L"errorFallback", true));
  check(b.setString(L"applicationString", L""));
  check(b.setString(L"author", L""));
  check(b.setString(L"baseName", L"base_name"));
  check(b.setInt(L"cellSize", 1000));
  // Enumerated options are stored by the enumerant's text, not by its id. Id 0 is also the
  // validator's fallback for this key, so an unknown value is repaired to the default.
  check(b.setString(L"localOffset", opts::localOffset::enumerants().getCValueById(0)));
  check(b.setFloatArray(L"globalOffset", origin, 3));
  check(b.setBool(L"triangulateMeshes", false));
  // Id 1 has to agree with the validator's fallback for this key, and both take it from the same
  // list, enumerantsWithoutPass.
  check(b.setString(L"facesWithHoles", opts::facesWithHoles::enumerantsWithoutPass().getCValueById(1)));
  check(b.setBool(L"createTextureAtlases", false));
  // An exponent, not a pixel count: 11 stands for 2^11 = 2048 pixels per side.
  check(b.setInt(L"maxAtlasDim", 11));
  check(b.setBool(L"atlasAddWrapBorder", true));
  check(b.setString(L"shapeNameDelimiter", L"_"));
  check(b.setString(L"existingFiles", opts::existingFiles::enumerants().getCValueById(0)));
  check(b.setBool(L"writeLog", false));
}

// The texts and numbers are this encoder's own, even where the shared
// annotators of the other plug-ins differ.
void annotate(vrdx::EncodeOptionsAnnotator& a) {
  opts::annotateOption(a, L"errorFallback", L"Error Fallback",
                       L"Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
                       1020, GENERAL);
  // Hiding changes only the annotation; the option still has its default in the map.
  a.flagAsHidden(L"errorFallback");
  opts::annotateOption(a, L"applicationString", L"Application", L"Name and version of application.", 0.103, GENERAL);
  a.flagAsHidden(L"applicationString");
  opts::annotateOption(a, L"author", L"Author", L"Author of data.", 0.11, GENERAL);
  a.flagAsHidden(L"author");
  opts::annotateOption(a, L"baseName", L"Base Name", L"The base name for all files.", 1010, GENERAL);
  opts::annotateOption(a, L"cellSize", L"Top Level Cell Size",
                       L"Cell size (meters) of top level grid of shapes (0 = single cell).", 1015, GENERAL);
  // The validator clamps to the same 0 to 32768, so a change of these limits has to be made in
  // both places.
  a.setRange(L"cellSize", 0, 32768);
  opts::annotateOption(a, L"localOffset", L"Local Offset",
                       L"Local (= per shape or model) offset for exported geometry.", 7010, GEOMETRY);
  a.setEnumerants(L"localOffset", opts::localOffset::enumerants());
  opts::annotateOption(a, L"globalOffset", L"Global Offset",
                       L"Global (= for all shapes/models) offset for exported geometry.", 7020, GEOMETRY);
  a.flagAsPoint3D(L"globalOffset");
  opts::annotateOption(a, L"triangulateMeshes", L"Triangulate Meshes", L"Triangulate resulting meshes.", 9070,
                       GEOMETRY);
  opts::annotateOption(a, L"facesWithHoles", L"Faces With Holes",
                       L"Specifies how faces with holes should be handled during the export.", 9080, GEOMETRY);
  // Has to be the list the default was taken from, otherwise the default might not be among the
  // choices offered.
  a.setEnumerants(L"facesWithHoles", opts::facesWithHoles::enumerantsWithoutPass());
  opts::annotateOption(a, L"createTextureAtlases", L"Create Texture Atlases",
                       L"Creates texture atlases which combine a set of textures into one, thus reducing the number "
                       L"of textures and materials. All textures except COLORMAPs are removed.",
                       4030, TEXTURE);
  opts::annotateOption(a, L"maxAtlasDim", L"Texture Atlas Max Dimension (2^n)",
                       L"Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives "
                       L"a 2048x2048 Atlas.",
                       4040, TEXTURE);
  // Exponents again: 4 gives 16 pixels and 16 gives 65536 pixels per side. The validator clamps to
  // the same two limits.
  a.setRange(L"maxAtlasDim", 4, 16);
  opts::annotateOption(a, L"atlasAddWrapBorder", L"Texture Atlas Border",
                       L"Add a border of clamped pixels to protect against wrap mode bleeding.", 4060, TEXTURE);
  opts::annotateOption(a, L"shapeNameDelimiter", L"Shape Name Delimiter",
                       L"Delimiting character for resolution of shape name clashes.", 7060, ADVANCED);
  opts::annotateOption(a, L"existingFiles", L"Existing Files",
                       L"Specifies how files should be written during the export run. The log file will be written "
                       L"anyways.",
                       7100, ADVANCED);
  a.setEnumerants(L"existingFiles", opts::existingFiles::enumerants());
  opts::annotateOption(a, L"writeLog", L"Write Log", L"Write log file with statistics about this export session.", 7005,
                       ADVANCED);
}

} // namespace

const std::wstring& encoderId() {
  // Constructed on the first call, which C++ makes thread-safe, and kept until the program ends,
  // so callers may hold on to the returned reference.
  static const std::wstring id = L"com.ostrell.vrd.codecs.AlembicEncoder";
  return id;
}

void setEncoderInfoBuildHook(EncoderInfoBuildHook hook) {
  gBuildHook.store(hook);
}

const vrd::EncoderInfo* buildAlembicEncoderInfo() {
  // The pointer is loaded once into a local, so the null test and the call see the same hook even
  // if another thread replaces it in between.
  if (const EncoderInfoBuildHook hook = gBuildHook.load())
    hook();
  vrdx::EncoderInfoBuilder builder;
  builder.setType(vrd::CT_GEOMETRY);
  builder.setID(encoderId());
  builder.setName(L"ALEMBIC (deprecated)");
  builder.setDescription(L"Encodes geometry into the alembic format.");
  builder.setExtensions(vrdx::FileExtensions(L".abc"));
  builder.setIcon(pluginIcon());

  // The smart pointer owns the builder, so it is also released when check throws halfway through
  // the defaults.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeDefaults(*defaults);
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());
  builder.setValidator(std::make_shared<AlembicOptionsValidator>());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotate(annotator);

  // The initial shape's attributes go into a map of their own, apart from the encode options set
  // above.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> shapeAttributes(vrd::AttributeMapBuilder::create());
  check(shapeAttributes->setString(L"/enc/objectID", L""));
  builder.setInitialShapeAttributes(shapeAttributes->createAttributeMapAndReset());
  vrdx::EncodeOptionsAnnotator shapeAnnotator(builder);
  // The key has to match the one written into the map above, since the text is attached by key.
  shapeAnnotator.setDescription(L"/enc/objectID",
                                L"The unique object ID of the initial shape. The format is client specific.");
  return builder.create();
}

} // namespace alembic
