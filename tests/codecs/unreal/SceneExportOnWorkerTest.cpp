//===- tests/codecs/unreal/SceneExportOnWorkerTest.cpp - Exports on the worker ===//
//
// The factory's worker carries the Datasmith layer's object work (start-up,
// garbage collection, scene export, shut-down) while scene elements are
// built on the caller's thread, as the call log shows.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/UnrealEncoderFactory.h"
#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/SceneExporter.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

std::set<std::thread::id> threadsOf(const std::string& function) {
  std::set<std::thread::id> threads;
  for (const unreal::ds::FacadeCall& call : unreal::ds::recordedCalls())
    if (call.function == function)
      threads.insert(call.thread);
  return threads;
}

} // namespace

// Test a scene built on the calling thread and exported through the
// factory's worker: the assets folder and the scene file exist, Export
// answers true, and the call log puts start-up, garbage collection, export
// and shut-down on the worker only and every building call on the caller.
TEST(UnrealSceneExport, ExportRunsOnTheWorkerOnly) {
  using namespace unreal::ds;
  clearRecordedCalls();
  const vrdtest::TempFolder folder;
  std::thread::id worker;
  {
    unreal::UnrealEncoderFactory factory;
    worker = factory.worker().workerId();
    auto scene = FDatasmithSceneFactory::CreateScene(L"PlenwickScene");
    scene->SetHost(L"host");
    scene->SetName(L"lot");
    auto actor = FDatasmithSceneFactory::CreateActor(L"root");
    actor->AddChild(FDatasmithSceneFactory::CreateMeshActor(L"root_mesh"));
    scene->AddActor(actor);
    auto logger = MakeShared<FDatasmithLogger>();
    FDatasmithSceneExporter exporter;
    exporter.SetName(L"lot");
    exporter.SetOutputPath(folder.path().wstring().c_str());
    exporter.SetLogger(logger);
    FDatasmithExportOptions::SetResizeTexturesMode(1);
    FDatasmithExportOptions::SetPathTexturesMode(1);
    factory.worker().run([&]() { exporter.PreExport(); });
    factory.worker().run([]() { FDatasmithExporterManager::CollectGarbage(0, true); });
    bool exported = false;
    factory.worker().run([&]() { exported = exporter.Export(scene, false); });
    EXPECT_TRUE(exported);
    EXPECT_EQ(1, FDatasmithExportOptions::GetResizeTexturesMode());
    EXPECT_EQ(1, FDatasmithExportOptions::GetPathTexturesMode());
    // The mesh actor names no mesh element.
    EXPECT_EQ(1, logger->GetMissingAssetErrorsCount());
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "lot_Assets"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "lot.udatasmith"));
  ASSERT_NE(std::this_thread::get_id(), worker);
  const std::set<std::thread::id> onWorker = {worker};
  const std::set<std::thread::id> onCaller = {std::this_thread::get_id()};
  for (const char* function : {"FDatasmithExporterManager::Initialize", "FDatasmithExporterManager::CollectGarbage",
                               "FDatasmithSceneExporter::PreExport", "FDatasmithSceneExporter::Export",
                               "FDatasmithExporterManager::Shutdown"})
    EXPECT_EQ(onWorker, threadsOf(function)) << function;
  for (const char* function :
       {"FDatasmithSceneFactory::CreateActor", "FDatasmithSceneFactory::CreateMeshActor", "IDatasmithScene::SetHost",
        "IDatasmithScene::AddActor", "FDatasmithSceneExporter::SetLogger",
        "FDatasmithExportOptions::ResizeTexturesMode", "FDatasmithExportOptions::PathTexturesMode"})
    EXPECT_EQ(onCaller, threadsOf(function)) << function;
  for (const FacadeCall& call : recordedCalls())
    if (call.function == "FDatasmithExporterManager::CollectGarbage") {
      EXPECT_EQ("0, true", call.arguments);
    }
}
