//===- codecs/usd/usdio/GeomQueries.cpp - Reading geometry prims ----------===//
#include "codecs/usd/usdio/GeomQueries.h"

#include "codecs/usd/usdio/ValueNumbers.h"

namespace usdio {

namespace {

// Reads geometry fields back from a stage and its prims, answering a fallback where nothing usable
// is found. Single tokens go through tokenOf, which checks the value's shape and type first. A
// Primvar can wrap an attribute that is missing or is no primvar: PrimvarsAPI::getPrimvar returns
// it untested and leaves isPrimvar to the caller, while getPrimvars filters by it.
const char kPrimvars[] = "primvars:";
// sizeof also counts the terminating null, hence 10 - 1 = 9.
constexpr size_t kPrimvarsLength = sizeof kPrimvars - 1;

std::string tokenOf(const Attribute& attribute, TimeCode time, const std::string& fallback) {
  Value v;
  // The scalar type is tested before std::get, which throws when the storage holds another
  // alternative.
  if (attribute.get(v, time) && !v.isArray() && v.type()->scalar == Scalar::Token)
    return std::get<std::vector<std::string>>(v.storage()).front();
  return fallback;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The length test comes first because the unsigned subtraction would wrap for a text shorter
  // than the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

double getStageMetersPerUnit(const Stage& stage) {
  const Value v = stage.getMetadata("metersPerUnit");
  return v.isEmpty() ? 0.01 : std::get<std::vector<double>>(v.storage()).front();
}

std::string getStageUpAxis(const Stage& stage) {
  const Value v = stage.getMetadata("upAxis");
  return v.isEmpty() ? "Y" : std::get<std::vector<std::string>>(v.storage()).front();
}

bool Primvar::isPrimvar() const {
  const std::string& name = mAttribute.getName();
  // The strict length test rejects a bare "primvars:". "primvars:st" passes, "primvars:st:indices"
  // does not.
  return mAttribute.isValid() && name.size() > kPrimvarsLength && name.compare(0, kPrimvarsLength, kPrimvars) == 0 &&
         !endsWith(name, ":indices");
}

std::string Primvar::getPrimvarName() const {
  return isPrimvar() ? mAttribute.getName().substr(kPrimvarsLength) : std::string();
}

std::string Primvar::getInterpolation() const {
  const std::string authored = mAttribute.getInterpolation();
  return authored.empty() ? "constant" : authored;
}

int32_t Primvar::getElementSize() const {
  const int32_t authored = mAttribute.getElementSize();
  return authored == 0 ? 1 : authored;
}

bool Primvar::getIndices(std::vector<int32_t>& out, TimeCode time) const {
  // Cleared up front, so a false return leaves no stale indices behind.
  out.clear();
  if (!isPrimvar())
    return false;
  Value v;
  if (!mAttribute.getPrim().getAttribute(mAttribute.getName() + ":indices").get(v, time) || !v.isArray() ||
      v.type()->scalar != Scalar::Int)
    return false;
  // Int arrays are stored as int64_t, so each element is narrowed back here.
  for (int64_t i : std::get<std::vector<int64_t>>(v.storage()))
    out.push_back(static_cast<int32_t>(i));
  return true;
}

Primvar PrimvarsAPI::getPrimvar(const std::string& name) const {
  // A name shorter than the prefix simply compares unequal, so "st" becomes "primvars:st" and a
  // full name is used as it is.
  const bool prefixed = name.compare(0, kPrimvarsLength, kPrimvars) == 0;
  return Primvar(mPrim.getAttribute(prefixed ? name : kPrimvars + name));
}

std::vector<Primvar> PrimvarsAPI::getPrimvars() const {
  std::vector<Primvar> primvars;
  for (const std::string& name : mPrim.getPropertyNames()) {
    Primvar p(mPrim.getAttribute(name));
    if (p.isPrimvar())
      primvars.push_back(p);
  }
  return primvars;
}

size_t getMeshFaceCount(const StagePrim& mesh, TimeCode time) {
  Value v;
  if (!mesh.getAttribute("faceVertexCounts").get(v, time) || !v.isArray())
    return 0;
  // There is one count per face, so {4, 4, 3} means three faces, not eleven.
  return v.elementCount();
}

std::string getOrientation(const StagePrim& gprim, TimeCode time) {
  return tokenOf(gprim.getAttribute("orientation"), time, "rightHanded");
}

std::string getNormalsInterpolation(const StagePrim& pointBased) {
  const std::string authored = pointBased.getAttribute("normals").getInterpolation();
  // Normals fall back to "vertex", unlike Primvar::getInterpolation, which falls back to
  // "constant".
  return authored.empty() ? "vertex" : authored;
}

double getCubeSize(const StagePrim& cube, TimeCode time) {
  Value v;
  std::vector<double> numbers;
  if (cube.getAttribute("size").get(v, time) && !v.isArray() && toDoubles(v, numbers) && numbers.size() == 1)
    return numbers[0];
  return 2.0;
}

Primvar getDisplayColorPrimvar(const StagePrim& gprim) {
  return PrimvarsAPI(gprim).getPrimvar("displayColor");
}

Primvar getDisplayOpacityPrimvar(const StagePrim& gprim) {
  return PrimvarsAPI(gprim).getPrimvar("displayOpacity");
}

std::vector<StagePrim> getMaterialBindSubsets(const StagePrim& mesh) {
  std::vector<StagePrim> subsets;
  // A subset without a familyName is skipped, since its fallback is empty, whereas one without an
  // elementType counts as "face".
  for (const StagePrim& child : mesh.getChildren())
    if (child.isActive() && child.isDefined() && !child.isAbstract() && child.isA("GeomSubset") &&
        tokenOf(child.getAttribute("familyName"), TimeCode::Default(), "") == "materialBind" &&
        tokenOf(child.getAttribute("elementType"), TimeCode::Default(), "face") == "face")
      subsets.push_back(child);
  return subsets;
}

} // namespace usdio
