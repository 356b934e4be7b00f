//===- tests/codecs/collada/ColladaSchema.h - xmllint with the COLLADA XSDs ===//
//
// Validates a document against opencollada-tools' COLLADA 1.4.1 or 1.5
// schema with xmllint --nonet: the schemas import the XML namespace (and
// 1.5 MathML) from the web, so the helper validates through copies whose
// imports point at local stubs (xml.xsd: the attributes lang, space, base
// and id; mathml2.xsd: one element math taking anything, unchecked). The
// 1.5 schema derives its sampler types by restriction without a content
// model, which leaves them empty, so no sampler could name its image; the
// copy derives them by extension, the content its base type defines.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_COLLADA_COLLADASCHEMA_H
#define VRD_TESTS_CODECS_COLLADA_COLLADASCHEMA_H

#include "support/ProgramRunner.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace colladatest {

#define VRD_REQUIRE_COLLADA_SCHEMA()                                                                                   \
  do {                                                                                                                 \
    VRD_REQUIRE_PROGRAM("/usr/bin/xmllint", "libxml2-utils");                                                          \
    if (!std::filesystem::exists("/usr/lib/opencollada/collada_schema_1_4_1.xsd")) {                                   \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << "the COLLADA schemas are missing (Debian package opencollada-tools)";                                \
      GTEST_SKIP() << "the COLLADA schemas are missing (Debian package opencollada-tools)";                            \
    }                                                                                                                  \
  } while (false)

/// The folder of the schema copies and stubs, made once per process.
inline const std::filesystem::path& schemaFolder() {
  static vrdtest::TempFolder folder("vrd-collada-schema-");
  static const bool made = [] {
    const auto copy = [](const char* from, const std::string& to,
                         const std::vector<std::pair<std::string, std::string>>& imports) {
      std::string text = vrdtest::readFile(std::string("/usr/lib/opencollada/") + from);
      for (const auto& [remote, local] : imports) {
        const size_t at = text.find(remote);
        if (at != std::string::npos)
          text.replace(at, remote.size(), local);
      }
      const std::string emptySampler = "<xs:restriction base=\"fx_sampler_type\"/>";
      for (size_t at = text.find(emptySampler); at != std::string::npos; at = text.find(emptySampler, at))
        text.replace(at, emptySampler.size(), "<xs:extension base=\"fx_sampler_type\"/>");
      std::ofstream(folder.path() / to, std::ios::binary) << text;
    };
    copy("collada_schema_1_4_1.xsd", "collada_1_4_1.xsd", {{"http://www.w3.org/2001/03/xml.xsd", "xml.xsd"}});
    copy("collada_schema_1_5.xsd", "collada_1_5.xsd",
         {{"http://www.w3.org/2001/xml.xsd", "xml.xsd"},
          {"http://www.w3.org/Math/XMLSchema/mathml2/mathml2.xsd", "mathml2.xsd"}});
    std::ofstream(folder.path() / "xml.xsd")
        << R"(<?xml version="1.0"?><xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
           R"(targetNamespace="http://www.w3.org/XML/1998/namespace"><xs:attribute name="lang" type="xs:language"/>)"
           R"(<xs:attribute name="space" type="xs:NCName"/><xs:attribute name="base" type="xs:anyURI"/>)"
           R"(<xs:attribute name="id" type="xs:ID"/></xs:schema>)";
    std::ofstream(folder.path() / "mathml2.xsd")
        << R"(<?xml version="1.0"?><xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
           R"(targetNamespace="http://www.w3.org/1998/Math/MathML" elementFormDefault="qualified"><xs:element )"
           R"(name="math"><xs:complexType><xs:sequence><xs:any processContents="skip" minOccurs="0" )"
           R"(maxOccurs="unbounded"/></xs:sequence><xs:anyAttribute processContents="skip"/></xs:complexType>)"
           R"(</xs:element></xs:schema>)";
    return true;
  }();
  (void)made;
  return folder.path();
}

/// Validates \p document against the schema of \p version ("1.4.1" or "1.5"); a refusal fails the test.
inline void expectSchemaValid(const std::filesystem::path& document, const std::string& version = "1.4.1") {
  const std::filesystem::path schema = schemaFolder() / (version == "1.5" ? "collada_1_5.xsd" : "collada_1_4_1.xsd");
  try {
    vrdtest::runProgram("/usr/bin/xmllint", {"--noout", "--nonet", "--schema", schema.string(), document.string()});
  } catch (const std::exception& error) {
    ADD_FAILURE() << document << " is not valid COLLADA " << version << ": " << error.what();
  }
}

} // namespace colladatest

#endif // VRD_TESTS_CODECS_COLLADA_COLLADASCHEMA_H
