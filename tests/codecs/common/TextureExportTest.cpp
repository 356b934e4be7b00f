//===- tests/codecs/common/TextureExportTest.cpp - Textures beside models ---===//
//
// Texture export through the fake texture encoders (registered under the real
// ids) into the core's memory and file output callbacks, and into recording
// callbacks for the open and close failures.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/TextureExport.h"

#include "RecordingOutputCallbacks.h"
#include "TestTextures.h"
#include "codecs/common/TextureConversions.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/TestFiles.h"
#include "support/Thrown.h"

#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrdtest::makeUniformTexture;
using PF = vrdx::Texture::PixelFormat;
namespace ids = common::textureEncoderIds;

using MemoryPtr = vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks>;

// The returned ObjectPtr holds the callbacks, so the tests pass get() along and never release the
// object by hand.
MemoryPtr memoryCallbacks() {
  return MemoryPtr(vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
}

// Makes a 2 x 1 texture whose URI is a memory one with the name in its query, which is the kind
// that gets the model prefix. The trailing () zeroes the buffer; without it the byte comparison
// after export would read indeterminate values. createRawTexture then takes the buffer over.
std::shared_ptr<vrdx::Texture> memoryTexture(const std::wstring& name, PF format) {
  const size_t bpp = vrdx::Texture::getBytesPerPixel(format);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[2 * bpp]());
  return common::createRawTexture(buffer, 2, 1, format, name);
}

// Holds one name preparator and one namespace for a whole test, so a name handed out by one write
// is taken for the next. GoogleTest makes a new fixture object for each test, so the numbering
// starts afresh there.
class TextureExportTest : public vrdtest::StartedCoreTest {
protected:
  // Shortens writeTexture for the tests. Mind the order: format comes before existingFiles here,
  // but after it in the call. Format 0 leaves the choice of encoder to the exporter.
  std::wstring write(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                     const std::wstring& prefix = L"", common::TextureFormat format = 0, int existingFiles = 0) {
    return common::writeTexture(texture, callbacks, mPreparator, mNamespace, prefix, existingFiles, format);
  }

  vrdx::DefaultNamePreparator mPreparator;
  // Must stay below mPreparator, because members are initialised in the order of declaration and
  // this one calls it.
  vrdx::NamePreparator::NamespaceInfoPtr mNamespace = mPreparator.newNamespace();
};

// Test the names and encoders of textures written into one namespace: memory
// textures with the prefix, collisions on the base name, case-sensitive
// extensions, forced formats, legalised names and a missing extension.
TEST_F(TextureExportTest, NamesAndEncoders) {
  // The row order matters, as the rows share one namespace. Collisions go by base name: a.png
  // makes the later a.jpg into a_1.jpg. The prefix reaches memory textures but not brick.jpg.
  // Upper-case extensions don't match, so x.PNG with RGB8 falls back to JPEG. A forced format
  // keeps an extension its encoder accepts, as u.jpeg does with 1, and replaces others, as h.tif
  // does with 2.
  const struct {
    std::shared_ptr<vrdx::Texture> texture;
    const wchar_t* prefix;
    // 0 chooses automatically; 1 to 4 force JPEG, PNG, TIFF and DDS.
    common::TextureFormat format;
    const wchar_t* name;
    const std::wstring& encoder;
  } rows[] = {
      {memoryTexture(L"DiffuseAtlas", PF::RGB8), L"model", 0, L"model_DiffuseAtlas.jpg", ids::jpg()},
      {memoryTexture(L"DiffuseAtlas", PF::RGBA8), L"model", 0, L"model_DiffuseAtlas_1.png", ids::png()},
      {memoryTexture(L"OtherAtlas", PF::RGB8), L"", 0, L"OtherAtlas.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/brick.jpg", 2, 1, PF::RGB8, {1, 2, 3}), L"model", 0, L"brick.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/brick.jpg", 2, 1, PF::RGB8, {1, 2, 3}), L"", 0, L"brick_1.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/a.png", 2, 1, PF::RGBA8, {1, 2, 3, 4}), L"", 0, L"a.png", ids::png()},
      {makeUniformTexture(L"file:/tex/a.jpg", 2, 1, PF::RGB8, {1, 2, 3}), L"", 0, L"a_1.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/wall.JPG", 2, 1, PF::RGB8, {1, 2, 3}), L"", 0, L"wall.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/x.PNG", 2, 1, PF::RGB8, {1, 2, 3}), L"", 0, L"x.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/g.tif", 2, 1, PF::GREY16, {1, 2}), L"", 0, L"g.tif", ids::tiff()},
      {makeUniformTexture(L"file:/tex/h.tif", 2, 1, PF::RGB8, {1, 2, 3}), L"", 2, L"h.png", ids::png()},
      {makeUniformTexture(L"file:/tex/t.png", 2, 1, PF::RGB8, {1, 2, 3}), L"", 4, L"t.dds", ids::dxt()},
      {makeUniformTexture(L"file:/tex/u.jpeg", 2, 1, PF::RGB8, {1, 2, 3}), L"", 1, L"u.jpeg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/v.tiff", 2, 1, PF::GREY8, {1}), L"", 3, L"v.tiff", ids::tiff()},
      {memoryTexture(L"my:file?", PF::RGBA8), L"", 0, L"my_file_.png", ids::png()},
      {makeUniformTexture(L"file:/tex/noext", 2, 1, PF::RGB8, {1, 2, 3}), L"", 0, L"noext.jpg", ids::jpg()},
      {makeUniformTexture(L"file:/tex/grey", 2, 1, PF::GREY16, {1, 2}), L"", 0, L"grey.png", ids::png()},
      {makeUniformTexture(L"file:/tex/forced", 2, 1, PF::RGB8, {1, 2, 3}), L"", 3, L"forced.tif", ids::tiff()},
  };
  // One object collects the output of all rows, so block i belongs to row i as long as each write
  // adds exactly one block.
  const MemoryPtr callbacks = memoryCallbacks();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(r.name, write(r.texture, callbacks.get(), r.prefix, r.format)) << i;
    // Checked before block i is read; a row that wrote nothing would otherwise make the index run
    // past the end.
    ASSERT_EQ(i + 1, callbacks->getNumBlocks());
    EXPECT_EQ(r.name, std::wstring(callbacks->getBlockName(i))) << i;
    EXPECT_EQ(r.encoder, callbacks->getBlockEncoderId(i)) << i;
    EXPECT_EQ(vrd::CT_TEXTURE, callbacks->getBlockContentType(i)) << i;
    size_t size = 0;
    const uint8_t* block = callbacks->getBlock(i, &size);
    EXPECT_EQ(vrdtest::bytesOf(r.texture), std::vector<uint8_t>(block, block + size)) << i;
  }
}

// Test the options each texture encoder gets and the file name it returns.
TEST_F(TextureExportTest, EncoderOptions) {
  const MemoryPtr callbacks = memoryCallbacks();
  const auto texture = makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  // Held by reference, so lastOptions shows the most recent encode on each pass of the loop.
  const auto& control = vrdtest::fakeTextureEncoderControl(ids::jpg());
  // Of the three flags only 1 asks the encoder to skip; 7 is treated like 0 and overwrites. The
  // names still count up, since the three writes share the fixture's namespace.
  for (const auto& [flag, expected] :
       {std::pair{1, L"brick.jpg true SKIP"}, {0, L"brick_1.jpg true OVERWRITE"}, {7, L"brick_2.jpg true OVERWRITE"}}) {
    write(texture, callbacks.get(), L"", 0, flag);
    EXPECT_EQ(expected, control.lastOptions);
  }
  // writeTextureFile takes the name as given: no namespace, no prefix, and a subfolder is allowed.
  // The encoder is also the caller's choice, PNG here for a texture from a .jpg.
  EXPECT_EQ(L"sub/x.png", common::writeTextureFile(texture, ids::png(), callbacks.get(), L"sub/x.png", 0));
  // Index 3, because the loop above left blocks 0 to 2.
  EXPECT_EQ(L"sub/x.png", std::wstring(callbacks->getBlockName(3)));
}

// Test the failures before anything is written: an unknown format, a null or
// invalid texture, and names that would leave the output location.
TEST_F(TextureExportTest, RefusedBeforeWriting) {
  const MemoryPtr callbacks = memoryCallbacks();
  const auto texture = makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  // 5 is the first code after the last known format, and it is reported as std::invalid_argument,
  // not as a status.
  EXPECT_EQ("unsupported format",
            vrdtest::thrownText<std::invalid_argument>([&] { write(texture, callbacks.get(), L"", 5); }));
  const auto invalid = vrdtest::makeTexture(L"::not a uri::", 1, 1, PF::RGB8, {1, 2, 3});
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { write(nullptr, callbacks.get()); }));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { write(invalid, callbacks.get()); }));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] {
              common::writeTextureFile(nullptr, ids::png(), callbacks.get(), L"a.png", 0);
            }));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { common::getTextureFileName(invalid, L""); }));

  // The names cover a direct step up, an absolute path, a path that goes down one folder and up
  // two, and a leading backslash.
  for (const wchar_t* name : {L"../x.png", L"/abs.png", L"a/../../x.png", L"\\abs.png"}) {
    // A new handler for each name keeps the expected log at exactly one message. It is declared
    // before the scope object that refers to it, so it is destroyed after it.
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE,
              vrdtest::thrownStatus([&] { common::writeTextureFile(texture, ids::png(), callbacks.get(), name, 0); }));
    EXPECT_EQ(std::vector<std::wstring>{L"Could not open texture file for writing at " + std::wstring(name) +
                                        L"; got error status: Could not open file."},
              handler.texts());
  }
  EXPECT_EQ(0u, callbacks->getNumBlocks());
  // The refusal comes before the encoder is run, not from a failed write afterwards.
  EXPECT_EQ(0, vrdtest::fakeTextureEncoderControl(ids::png()).encodes);
  // Nothing was named either: the first brick is still "brick.jpg".
  EXPECT_EQ(L"brick.jpg", write(texture, callbacks.get()));
}

// Derives from TextureExportTest to keep the write helper and the namespace, and leaves out the
// TIFF encoder.
class WithoutTiffEncoderTest : public TextureExportTest {
  std::vector<std::wstring> leaveOut() const override { return {ids::tiff()}; }
};

TEST_F(WithoutTiffEncoderTest, MissingEncoder) {
  const MemoryPtr callbacks = memoryCallbacks();
  const auto texture = makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  // A forced format doesn't fall back to another encoder when its own is missing; the call fails
  // and no block is opened.
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, vrdtest::thrownStatus([&] { write(texture, callbacks.get(), L"", 3); }));
  EXPECT_EQ(0u, callbacks->getNumBlocks());
}

// Test skipping an existing file: one warning, the file unchanged, the name
// returned.
TEST_F(TextureExportTest, ExistingFileKept) {
  // Declared first, so that the folder outlives the callbacks that write into it.
  vrdtest::TempFolder folder;
  vrdtest::writeFile(folder.path() / "brick.jpg", {'o', 'l', 'd'});
  const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> callbacks(
      vrd::FileOutputCallbacks::create(folder.path().wstring().c_str()));
  // Stops the test if the callbacks could not be created, before their pointer is passed on.
  ASSERT_NE(nullptr, callbacks.get());
  const auto texture = makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler);
  // The last argument is the flag that keeps existing files. Skipping isn't an error: the name
  // still comes back, so the caller can refer to the file already there.
  EXPECT_EQ(L"brick.jpg", write(texture, callbacks.get(), L"", 0, 1));
  EXPECT_EQ(std::vector<std::wstring>{L"Texture brick.jpg already exists and open mode is set to IF_NOT_EXISTING, "
                                      L"refusing to overwrite."},
            handler.texts());
  EXPECT_EQ("old", vrdtest::readFile(folder.path() / "brick.jpg"));
  // Even the skipped write has used up brick.jpg in the namespace, so overwriting mode goes on to
  // brick_1.jpg and the old file stays.
  EXPECT_EQ(L"brick_1.jpg", write(texture, callbacks.get(), L"", 0, 0));
  EXPECT_EQ(std::string("\x01\x02\x03", 3), vrdtest::readFile(folder.path() / "brick_1.jpg"));
}

// Test open and close failures reported by the host's callbacks.
TEST_F(TextureExportTest, OpenAndCloseFailures) {
  const auto texture = makeUniformTexture(L"file:/tex/brick.jpg", 1, 1, PF::RGB8, {1, 2, 3});
  const struct {
    // The status the callbacks report from open. Empty means that they report none, and the export
    // must then fail with the unspecified error instead of taking silence for success.
    std::optional<vrd::Status> open;
    vrd::Status close;
    // -1 stands for no exception: a failed close is logged, but the texture already written still
    // counts as exported.
    int thrown;
    std::vector<std::wstring> log;
    std::vector<std::wstring> calls;
  } cases[] = {
      {vrd::STATUS_COULD_NOT_OPEN_FILE,
       vrd::STATUS_OK,
       vrd::STATUS_COULD_NOT_OPEN_FILE,
       {L"Could not open texture file for writing at brick.jpg; got error status: Could not open file."},
       {L"open com.ostrell.vrd.codecs.JPGEncoder 3 brick.jpg 0"}},
      {std::nullopt,
       vrd::STATUS_OK,
       vrd::STATUS_UNSPECIFIED_ERROR,
       {L"Could not open texture file for writing at brick.jpg; got error status: Unspecified error."},
       {L"open com.ostrell.vrd.codecs.JPGEncoder 3 brick.jpg 0"}},
      {vrd::STATUS_OK,
       vrd::STATUS_COULD_NOT_CLOSE_FILE,
       -1,
       {L"Could not close entity with handle 7; got error status: Could not close file."},
       {L"open com.ostrell.vrd.codecs.JPGEncoder 3 brick.jpg 0", L"write 7 bytes 3", L"close 7"}},
  };
  for (const auto& c : cases) {
    // New callbacks for each case, so that calls holds the calls of this case alone.
    vrdtest::RecordingOutputCallbacks callbacks;
    callbacks.openStatus = c.open;
    callbacks.closeStatus = c.close;
    vrdtest::RecordingLogHandler handler;
    vrdtest::ScopedLogHandler scoped(handler);
    // A new namespace for each case; with the fixture's shared one the second case would be named
    // brick_1.jpg and miss its expected log.
    const vrdx::NamePreparator::NamespaceInfoPtr nameSpace = mPreparator.newNamespace();
    common::TextureFormat format = 0;
    EXPECT_EQ(c.thrown, vrdtest::thrownStatus([&] {
                common::writeTexture(texture, &callbacks, mPreparator, nameSpace, L"", 0, format);
              }));
    EXPECT_EQ(c.log, handler.texts());
    // After a refused open the list ends with the open call, so neither write nor close may follow
    // on a handle that was never given out.
    EXPECT_EQ(c.calls, callbacks.calls);
  }
}

// Test the automatic choice: the highest merit wins (the first on a tie), the
// JPEG-with-alpha encoder is never chosen, a listed extension beats the pixel
// format.
TEST_F(TextureExportTest, AutomaticChoice) {
  auto& manager = vrdx::ExtensionManager::instance();
  // Both factories claim .png with the same merit of 2000, so the order of these two lines decides
  // the tie: the one added first must win.
  manager.addFactory(new vrdtest::FakeTextureEncoderFactory(L"test.BetterPNG", {L".png"}, 2000.0));
  manager.addFactory(new vrdtest::FakeTextureEncoderFactory(L"test.TiedPNG", {L".png"}, 2000.0));
  // A .jpga name falls through to the pixel format, since the encoder with alpha isn't eligible:
  // RGB8 gives JPEG, RGBA8 gives PNG. That fallback names the standard PNG encoder, not the one of
  // higher merit. The name .peg shows that an extension must match whole, and .jpeg with RGBA8
  // that it wins over an alpha channel.
  const struct {
    const wchar_t* uri;
    PF format;
    const wchar_t* encoder;
  } cases[] = {
      {L"file:/t/a.png", PF::RGB8, L"test.BetterPNG"},
      {L"file:/t/a.jpga", PF::RGB8, L"com.ostrell.vrd.codecs.JPGEncoder"},
      {L"file:/t/a.jpga", PF::RGBA8, L"com.ostrell.vrd.codecs.PNGEncoder"},
      {L"file:/t/a.jpeg", PF::RGBA8, L"com.ostrell.vrd.codecs.JPGEncoder"},
      {L"file:/t/a.peg", PF::RGBA8, L"com.ostrell.vrd.codecs.PNGEncoder"},
      {L"file:/t/a.mem", PF::RGBA8, L"com.ostrell.vrd.codecs.RAWEncoder"},
      {L"file:/t/a.raw", PF::GREY8, L"com.ostrell.vrd.codecs.JPGEncoder"},
      {L"file:/t/a.raw", PF::FLOAT32, L"com.ostrell.vrd.codecs.PNGEncoder"},
  };
  for (const auto& c : cases) {
    // The zeroed buffer is sized from the format, so the one pixel is complete for the four bytes
    // of FLOAT32 as well as for the single byte of GREY8.
    const auto texture =
        vrdtest::makeTexture(c.uri, 1, 1, c.format, std::vector<uint8_t>(vrdx::Texture::getBytesPerPixel(c.format)));
    EXPECT_EQ(c.encoder, common::chooseTextureEncoder(texture)) << c.uri;
  }
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([] { common::chooseTextureEncoder(nullptr); }));
}

// Test the extension replacement: only the part from the last "." of the file
// name changes; characters that a URI would take apart stay.
TEST(TextureExport, ReplaceFileExtension) {
  // The results start with a slash. %20 isn't decoded, and # and ? don't cut the name short. With
  // several dots the last one counts, so a.b.c becomes /a.b.jpg, while the dot in dir.v2 belongs
  // to a folder and is left alone.
  const struct {
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* expected;
  } cases[] = {
      {L"a%20b.jpg", L".png", L"/a%20b.png"}, {L"a#b.jpg", L".png", L"/a#b.png"},
      {L"x?y.jpg", L".png", L"/x?y.png"},     {L"façade.png", L".jpg", L"/façade.jpg"},
      {L"noext", L".png", L"/noext.png"},     {L"noext", L".jpg", L"/noext.jpg"},
      {L"a.b.c", L".jpg", L"/a.b.jpg"},       {L"dir.v2/name", L".png", L"/dir.v2/name.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, common::replaceFileExtension(c.name, c.extension)) << c.expected;
}

// Test the encoder ids of the format codes and the status texts.
TEST(TextureExport, EncoderIdsAndStatusTexts) {
  EXPECT_EQ(L"com.ostrell.vrd.codecs.JPGEncoder", common::getTextureEncoderId(1));
  EXPECT_EQ(L"com.ostrell.vrd.codecs.PNGEncoder", common::getTextureEncoderId(2));
  EXPECT_EQ(L"com.ostrell.vrd.codecs.TIFFEncoder", common::getTextureEncoderId(3));
  EXPECT_EQ(L"com.ostrell.vrd.codecs.DxtEncoder", common::getTextureEncoderId(4));
  // 0 means automatic choice to writeTexture but has no encoder id of its own, so it is refused
  // here along with 5 and 255.
  for (int code : {0, 5, 255})
    EXPECT_EQ("unsupported format", vrdtest::thrownText<std::invalid_argument>([&] {
                common::getTextureEncoderId(static_cast<common::TextureFormat>(code));
              }));
  // This is the same sentence that the export puts after "got error status:" in its log messages.
  EXPECT_EQ(L"Could not close file.", common::getStatusDescription(vrd::STATUS_COULD_NOT_CLOSE_FILE));
}

} // namespace
