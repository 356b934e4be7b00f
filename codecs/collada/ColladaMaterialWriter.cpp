//===- codecs/collada/ColladaMaterialWriter.cpp - Materials of a document -===//
#include "codecs/collada/ColladaMaterialWriter.h"

#include "codecs/collada/ColladaElement.h"
#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionHelpers.h"
#include "codecs/common/TextureExport.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <COLLADABUIDList.h>
#include <COLLADABUURI.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace collada {

bool MaterialOrder::operator()(const vrdx::Material* a, const vrdx::Material* b) const {
  if (a == nullptr || b == nullptr)
    return a == nullptr && b != nullptr;
  return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
}

bool TextureOrder::operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const {
  if (a == nullptr || b == nullptr)
    return a == nullptr && b != nullptr;
  return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
}

const MaterialIds& boundMaterialIds(const ColladaEncoder::Context& c, const vrdx::Material* material) {
  if (!c.settings.includeMaterials)
    return c.defaultMaterial;
  const auto found = c.materialIds.find(material);
  if (found == c.materialIds.end())
    throw std::logic_error("COLLADA material table lacks a bound material");
  return found->second;
}

namespace {

using Context = ColladaEncoder::Context;
using Kind = common::MaterialTextureEnumerator;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

// The stream writer keeps a pointer to every open element's name.
#define VRD_COLLADA_NAME(variable, text) const std::string variable(text);
VRD_COLLADA_NAME(AMBIENT, "ambient")
VRD_COLLADA_NAME(BLEND_MODE, "blend_mode")
VRD_COLLADA_NAME(BUMP, "bump")
VRD_COLLADA_NAME(COLOR, "color")
VRD_COLLADA_NAME(DIFFUSE, "diffuse")
VRD_COLLADA_NAME(EFFECT, "effect")
VRD_COLLADA_NAME(EXTRA, "extra")
VRD_COLLADA_NAME(FLOAT, "float")
VRD_COLLADA_NAME(IMAGE, "image")
VRD_COLLADA_NAME(INIT_FROM, "init_from")
VRD_COLLADA_NAME(INSTANCE_EFFECT, "instance_effect")
VRD_COLLADA_NAME(INSTANCE_IMAGE, "instance_image")
VRD_COLLADA_NAME(LAMBERT, "lambert")
VRD_COLLADA_NAME(LIBRARY_EFFECTS, "library_effects")
VRD_COLLADA_NAME(LIBRARY_IMAGES, "library_images")
VRD_COLLADA_NAME(LIBRARY_MATERIALS, "library_materials")
VRD_COLLADA_NAME(MATERIAL, "material")
VRD_COLLADA_NAME(NEWPARAM, "newparam")
VRD_COLLADA_NAME(PHONG, "phong")
VRD_COLLADA_NAME(PROFILE_COMMON, "profile_COMMON")
VRD_COLLADA_NAME(REF, "ref")
VRD_COLLADA_NAME(REFLECTIVE, "reflective")
VRD_COLLADA_NAME(REFLECTIVITY, "reflectivity")
VRD_COLLADA_NAME(REPEAT_U, "repeatU")
VRD_COLLADA_NAME(REPEAT_V, "repeatV")
VRD_COLLADA_NAME(ROTATE_FRAME, "rotateFrame")
VRD_COLLADA_NAME(SAMPLER2D, "sampler2D")
VRD_COLLADA_NAME(SHININESS, "shininess")
VRD_COLLADA_NAME(SOURCE, "source")
VRD_COLLADA_NAME(SPECULAR, "specular")
VRD_COLLADA_NAME(SURFACE, "surface")
VRD_COLLADA_NAME(TECHNIQUE, "technique")
VRD_COLLADA_NAME(TEXTURE, "texture")
VRD_COLLADA_NAME(TRANSLATE_FRAME_U, "translateFrameU")
VRD_COLLADA_NAME(TRANSLATE_FRAME_V, "translateFrameV")
VRD_COLLADA_NAME(TRANSPARENCY, "transparency")
VRD_COLLADA_NAME(TRANSPARENT, "transparent")
#undef VRD_COLLADA_NAME

const std::string MAYA_PROFILE("OpenCOLLADAMaya");
const std::string MAX_PROFILE("OpenCOLLADA3dsMax");

std::string utf8(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

/// A texture as a channel or an extra names it.
struct TextureUse {
  int kind = 0;
  std::string imageId;
  std::string texcoord;
  double su = 1.0, sv = 1.0, tu = 0.0, tv = 0.0, rw = 0.0;
};

/// What the effect of one material shows: the channel and extra textures in
/// take order, and which of them fills which place (-1: none).
struct EffectPlan {
  std::vector<TextureUse> uses;
  int diffuse = -1;
  int opacity = -1;
  int specular = -1;
  int bump = -1; ///< bump or normal map

  const TextureUse* at(int index) const { return index >= 0 ? &uses[static_cast<size_t>(index)] : nullptr; }
};

/// The map transform values of a texture kind that fills a place.
void setTransform(TextureUse& use, const vrdx::Material& m) {
  const auto set = [&use](double su, double sv, double tu, double tv, double rw) {
    use.su = su;
    use.sv = sv;
    use.tu = tu;
    use.tv = tv;
    use.rw = rw;
  };
  switch (use.kind) {
  case Kind::BUMP: set(m.bumpmap_su(), m.bumpmap_sv(), m.bumpmap_tu(), m.bumpmap_tv(), m.bumpmap_rw()); break;
  case Kind::DIFFUSE: set(m.colormap_su(), m.colormap_sv(), m.colormap_tu(), m.colormap_tv(), m.colormap_rw()); break;
  case Kind::NORMAL:
    set(m.normalmap_su(), m.normalmap_sv(), m.normalmap_tu(), m.normalmap_tv(), m.normalmap_rw());
    break;
  case Kind::OPACITY:
    set(m.opacitymap_su(), m.opacitymap_sv(), m.opacitymap_tu(), m.opacitymap_tv(), m.opacitymap_rw());
    break;
  case Kind::SPECULAR:
    set(m.specularmap_su(), m.specularmap_sv(), m.specularmap_tu(), m.specularmap_tv(), m.specularmap_rw());
    break;
  default: break; // emissive, occlusion, roughness and metallic fill no place
  }
}

/// State of one processMaterials call.
struct MaterialPass {
  Context& c;
  COLLADASW::StreamWriter& w;
  COLLADABU::IDList imageIds;
  std::map<TexturePtr, std::string, TextureOrder> images;
  /// writeLog: per table entry, its taken textures in order.
  std::vector<std::vector<TexturePtr>> taken;

  std::string imageIdOf(const TexturePtr& texture) {
    auto found = images.find(texture);
    if (found == images.end())
      found = images.emplace(texture, imageIds.addId("Image", true, false)).first;
    return found->second;
  }

  EffectPlan plan(const std::shared_ptr<vrdx::Material>& material, std::vector<TexturePtr>& takenTextures) {
    EffectPlan plan;
    if (c.settings.textureCoordinates == UVS_NONE)
      return plan;
    plan.uses.reserve(9);
    std::set<int> kinds;
    bool bumpOrNormal = false;
    Kind textures(material, -1);
    while (textures.next()) {
      const int kind = textures.getKind();
      if (!kinds.insert(kind).second)
        continue;
      const bool relief = kind == Kind::BUMP || kind == Kind::NORMAL;
      if (relief && bumpOrNormal)
        continue;
      bumpOrNormal = bumpOrNormal || relief;
      TextureUse use;
      use.kind = kind;
      use.imageId = imageIdOf(textures.getTexture());
      use.texcoord = utf8(common::uvSetName(common::getUVSetIndex(kind, static_cast<size_t>(textures.getIndex()))));
      setTransform(use, *material);
      takenTextures.push_back(textures.getTexture());
      switch (kind) {
      case Kind::BUMP:
      case Kind::NORMAL:
      case Kind::DIFFUSE:
      case Kind::OPACITY:
      case Kind::SPECULAR: plan.uses.push_back(use); break;
      default: break;
      }
    }
    for (size_t i = 0; i < plan.uses.size(); ++i) {
      const int kind = plan.uses[i].kind;
      int& place = kind == Kind::DIFFUSE    ? plan.diffuse
                   : kind == Kind::OPACITY  ? plan.opacity
                   : kind == Kind::SPECULAR ? plan.specular
                                            : plan.bump;
      place = static_cast<int>(i);
    }
    return plan;
  }

  void scalar(const std::string& name, double value) {
    Element channel(w, name);
    Element v(w, FLOAT);
    w.appendValues(value);
  }

  void mayaExtra(const TextureUse& use) {
    Element extra(w, EXTRA);
    Element technique(w, TECHNIQUE);
    technique.attribute("profile", MAYA_PROFILE);
    w.appendTextElement(BLEND_MODE, use.texcoord == "uvSet0" ? "NONE" : "MULTIPLY");
    scalar(REPEAT_U, use.su);
    scalar(REPEAT_V, use.sv);
    scalar(TRANSLATE_FRAME_U, use.tu);
    scalar(TRANSLATE_FRAME_V, use.tv);
    scalar(ROTATE_FRAME, use.rw);
  }

  void texture(const TextureUse& use, bool withExtra) {
    Element texture(w, TEXTURE);
    texture.attribute("texture", use.imageId + "-sampler").attribute("texcoord", use.texcoord);
    if (withExtra)
      mayaExtra(use);
  }

  void colorOrTexture(const std::string& name, const std::vector<double>& rgb, const TextureUse* use,
                      const char* opaque = nullptr) {
    Element channel(w, name);
    if (opaque != nullptr)
      channel.attribute("opaque", opaque);
    if (use != nullptr) {
      texture(*use, true);
      return;
    }
    Element value(w, COLOR);
    w.appendValues(rgb.size() > 0 ? rgb[0] : 0.0, rgb.size() > 1 ? rgb[1] : 0.0, rgb.size() > 2 ? rgb[2] : 0.0, 1.0);
  }

  void newparams(const EffectPlan& plan) {
    std::set<std::string> written;
    for (const TextureUse& use : plan.uses) {
      if (!written.insert(use.imageId).second)
        continue;
      if (c.settings.colladaVersion == COLLADA_1_5_0) {
        Element param(w, NEWPARAM);
        param.attribute("sid", use.imageId + "-sampler");
        Element sampler(w, SAMPLER2D);
        Element image(w, INSTANCE_IMAGE);
        image.attribute("url", "#" + use.imageId);
        continue;
      }
      {
        Element param(w, NEWPARAM);
        param.attribute("sid", use.imageId + "-surface");
        Element surface(w, SURFACE);
        surface.attribute("type", "2D");
        w.appendTextElement(INIT_FROM, use.imageId);
      }
      Element param(w, NEWPARAM);
      param.attribute("sid", use.imageId + "-sampler");
      Element sampler(w, SAMPLER2D);
      w.appendTextElement(SOURCE, use.imageId + "-surface");
    }
  }

  void effect(const vrdx::Material& m, const MaterialIds& ids, const EffectPlan& plan) {
    Element effect(w, EFFECT);
    effect.attribute("id", ids.effectId);
    Element profile(w, PROFILE_COMMON);
    newparams(plan);
    Element technique(w, TECHNIQUE);
    technique.attribute("sid", "common");
    const std::vector<double>& specular = m.specularColor();
    const bool black = std::all_of(specular.begin(), specular.end(), [](double v) { return v < 1e-6; });
    const bool phong = common::hasValidTexture(m.specularMap()) || !black || m.reflectivity() >= 1e-6;
    {
      Element shading(w, phong ? PHONG : LAMBERT);
      colorOrTexture(AMBIENT, m.ambientColor(), nullptr);
      colorOrTexture(DIFFUSE, m.diffuseColor(), plan.at(plan.diffuse));
      if (phong) {
        colorOrTexture(SPECULAR, specular, plan.at(plan.specular));
        scalar(SHININESS, m.shininess());
        if (m.reflectivity() >= 1e-6) {
          colorOrTexture(REFLECTIVE, {1.0, 1.0, 1.0}, nullptr);
          scalar(REFLECTIVITY, m.reflectivity());
        }
      }
      const std::vector<TexturePtr>& diffuseMap = m.diffuseMap();
      const bool alpha = !diffuseMap.empty() && diffuseMap[0] != nullptr && diffuseMap[0]->isValid() &&
                         vrdx::Texture::hasAlpha(diffuseMap[0]->getFormat());
      colorOrTexture(TRANSPARENT, {1.0, 1.0, 1.0}, plan.at(plan.opacity), alpha ? "A_ONE" : "RGB_ZERO");
      scalar(TRANSPARENCY, alpha ? m.opacity() : 1.0 - m.opacity());
    }
    const TextureUse* relief = plan.at(plan.bump);
    if (relief == nullptr)
      return;
    Element extra(w, EXTRA);
    {
      Element maya(w, TECHNIQUE);
      maya.attribute("profile", MAYA_PROFILE);
      Element bump(w, BUMP);
      texture(*relief, true);
    }
    Element max(w, TECHNIQUE);
    max.attribute("profile", MAX_PROFILE);
    Element bump(w, BUMP);
    bump.attribute("bumptype", relief->kind == Kind::BUMP ? "HEIGHTFIELD" : "NORMALMAP");
    texture(*relief, false);
  }

  /// The reference of \p texture, exported or looked up once per run.
  const TextureReference& reference(const TexturePtr& texture) {
    auto found = c.textureFiles.find(texture);
    if (found != c.textureFiles.end())
      return found->second;
    const ColladaSettings& s = c.settings;
    const std::shared_ptr<vrdx::URI> uri = texture->getURI();
    std::wstring name;
    bool relative = true;
    if (s.collectTextures || uri == nullptr || !uri->isFilePath()) {
      common::TextureFormat format = 0;
      name = common::writeTexture(texture, c.callbacks, c.namePreparator, c.textureNamespace, s.baseName,
                                  s.skipExisting ? 1 : 0, format);
    } else {
      name = uri->getPath();
      relative = name.empty() || name.front() != L'/';
    }
    return c.textureFiles.emplace(texture, TextureReference{COLLADABU::URI::uriEncode(utf8(name)), relative})
        .first->second;
  }

  void imageLibrary() {
    std::unique_ptr<Element> library;
    for (const auto& [texture, id] : images) {
      const TextureReference& ref = reference(texture);
      if (library == nullptr)
        library = std::make_unique<Element>(w, LIBRARY_IMAGES);
      Element image(w, IMAGE);
      image.attribute("id", id);
      const std::string uri = ref.relative ? ref.reference : "file://" + ref.reference;
      if (c.settings.colladaVersion == COLLADA_1_5_0) {
        Element init(w, INIT_FROM);
        w.appendTextElement(REF, escaped(uri));
      } else {
        w.appendTextElement(INIT_FROM, escaped(uri));
      }
    }
  }

  void statistics(const std::vector<std::wstring>& names) {
    if (c.callbacks == nullptr)
      return;
    const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    (void)builder->setInt(L"Total Materials", static_cast<int32_t>(names.size()));
    const auto setStrings = [&](const std::wstring& key, const std::vector<std::wstring>& values) {
      std::vector<const wchar_t*> pointers;
      for (const std::wstring& value : values)
        pointers.push_back(value.c_str());
      (void)builder->setStringArray(key.c_str(), pointers.data(), pointers.size());
    };
    setStrings(L"Name", names);
    size_t positions = 0;
    for (const auto& textures : taken)
      positions = std::max(positions, textures.size());
    for (size_t n = 0; n < positions; ++n) {
      std::vector<std::wstring> column;
      for (const auto& textures : taken) {
        if (n >= textures.size()) {
          column.emplace_back();
          continue;
        }
        const auto found = c.textureFiles.find(textures[n]);
        column.push_back(found != c.textureFiles.end() ? util::toUTF16FromUTF8(found->second.reference)
                                                       : std::wstring());
      }
      setStrings(L"Texture_" + std::to_wstring(n), column);
    }
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
    (void)c.callbacks->logStats(c.outputHandle, nullptr, 0, vrd::CT_MATERIAL, map.get());
  }
};

} // namespace
} // namespace collada

using namespace collada;

void ColladaEncoder::processMaterials(Context& c) {
  COLLADABU::IDList materialIds;
  COLLADABU::IDList effectIds;
  c.materialIds.clear();
  const auto add = [&](const vrdx::Material* material) {
    if (c.materialIds.count(material) == 0)
      c.materialIds.emplace(material, MaterialIds{materialIds.addId("VisualMaterial", true, false),
                                                  effectIds.addId("Effect", true, false)});
  };
  if (c.settings.includeMaterials) {
    for (const ShapeGroup& group : c.groups)
      for (const EncodeInstance& instance : group.instances) {
        const size_t meshes = instance.geometry != nullptr ? instance.geometry->getMeshes().size() : 0;
        for (const std::shared_ptr<vrdx::Material>& material : instance.materials)
          add(material.get());
        // A mesh without a material of its own binds the default one.
        if (instance.materials.size() < meshes)
          add(nullptr);
      }
    if (c.materialIds.empty())
      add(nullptr);
  } else {
    add(nullptr);
  }
  c.defaultMaterial = c.materialIds.begin()->second;

  // Materials of the table in table order, the default one for the missing.
  const std::shared_ptr<vrdx::Material> fallback = vrdx::MaterialBuilder().createSharedAndReset();
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  for (const ShapeGroup& group : c.groups)
    for (const EncodeInstance& instance : group.instances)
      for (const std::shared_ptr<vrdx::Material>& material : instance.materials)
        if (material != nullptr)
          materials.push_back(material);
  std::map<const vrdx::Material*, std::shared_ptr<vrdx::Material>, MaterialOrder> owners;
  for (const auto& material : materials)
    owners.emplace(material.get(), material);
  const auto materialOf = [&](const vrdx::Material* key) {
    const auto found = key != nullptr ? owners.find(key) : owners.end();
    return found != owners.end() ? found->second : fallback;
  };

  COLLADASW::StreamWriter& w = *c.writer;
  MaterialPass pass{c, w, {}, {}, {}};
  std::vector<std::wstring> names;
  {
    Element library(w, LIBRARY_MATERIALS);
    for (const auto& [key, ids] : c.materialIds) {
      const std::shared_ptr<vrdx::Material> material = materialOf(key);
      Element element(w, MATERIAL);
      element.attribute("id", ids.materialId).attribute("name", escaped(utf8(material->name())));
      Element instance(w, INSTANCE_EFFECT);
      instance.attribute("url", "#" + ids.effectId);
      names.push_back(material->name());
    }
  }
  {
    Element library(w, LIBRARY_EFFECTS);
    for (const auto& [key, ids] : c.materialIds) {
      const std::shared_ptr<vrdx::Material> material = materialOf(key);
      pass.taken.emplace_back();
      const EffectPlan plan = pass.plan(material, pass.taken.back());
      pass.effect(*material, ids, plan);
    }
  }
  pass.imageLibrary();
  if (c.settings.writeLog)
    pass.statistics(names);
}
