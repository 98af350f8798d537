// Loads the built conduit library the way the host does and calls its exports.
#include <gtest/gtest.h>

#include <cstdint>

#include "os/Dialogs.h"
#include "os/Library.h"
#include "rtl/CallingConvention.h"
#include "tests/palmlibs/StandinDesktop.h"

namespace {

using namespace standin_desktop;

// The stand-in Palm desktop of the build tree, beside the test programs' folder.
constexpr const char* kPalmDesktopFolder = "../palmdesktop";

using TOpenConduit = std::int32_t(KVR_CDECL*)(void (*)(const char*), const void*);
using TGetConduitName = std::int32_t(KVR_CDECL*)(char*, std::uint16_t);
using TGetConduitVersion = std::uint32_t(KVR_CDECL*)();
using TGetConduitInfo = std::int32_t(KVR_CDECL*)(std::int32_t, const void*, void*, std::uint32_t*);
using TDllGetClassObject = std::int32_t(KVR_STDCALL*)(const void*, const void*, void**);
using TDllCanUnloadNow = std::int32_t(KVR_CDECL*)();

template <typename Fn>
Fn Find(os::LibraryHandle library, const char* name) {
  TProcAddress address = os::FindProc(library, name);
  EXPECT_NE(address, nullptr) << name;
  return reinterpret_cast<Fn>(address);
}

}  // namespace

TEST(LibraryExports, TheStartedLibraryAnswersFromItsComponent) {
  // The library starts up as it does in a HotSync installation: copied into a desktop folder with
  // the six Palm desktop libraries, whose "userdata.dll" names that folder as the HotSync folder.
  TempFolder folder;
  const std::string desk = SubFolder(folder, "desk");
  CopyLibraries(BuildFolder(kPalmDesktopFolder), desk);
  const std::string path = desk + KVR_CONDUIT_FILE_NAME;
  CopyFile(ProgramFolder() + KVR_CONDUIT_FILE_NAME, path);
  os::RecordMessageBoxesIn(folder.File("boxes.txt"));
  os::LibraryHandle library = os::LoadLib(path);
  os::RecordMessageBoxesIn("");
  ASSERT_NE(library, 0u) << path << ": " << os::LastLoadError();
  EXPECT_TRUE(os::ReadRecordedMessageBoxes(folder.File("boxes.txt")).empty());

  auto getVersion = Find<TGetConduitVersion>(library, "GetConduitVersion");
  auto getInfo = Find<TGetConduitInfo>(library, "GetConduitInfo");
  auto getName = Find<TGetConduitName>(library, "GetConduitName");
  auto openConduit = Find<TOpenConduit>(library, "OpenConduit");
  auto getClassObject = Find<TDllGetClassObject>(library, "DllGetClassObject");
  auto canUnloadNow = Find<TDllCanUnloadNow>(library, "DllCanUnloadNow");
  ASSERT_FALSE(::testing::Test::HasFailure());

  char name[32] = "untouched";
  std::uint32_t capacity = sizeof name;
  const std::uint32_t header[2] = {1, 80};
  EXPECT_EQ(getVersion(), 256u);
  EXPECT_EQ(getInfo(0, nullptr, name, &capacity), 4212);
  EXPECT_EQ(getInfo(0, header, name, &capacity), 0);
  EXPECT_STREQ(name, "KavorandaVuzoz");
  std::uint32_t four = 4;
  std::uint32_t value = 0;
  EXPECT_EQ(getInfo(1, nullptr, &value, &four), 0);
  EXPECT_EQ(value, 0x10000000u);
  EXPECT_EQ(getName(name, 9), 0);
  EXPECT_STREQ(name, "Kavorand");
  // No handheld is connected to the stand-in Sync Manager: the registration of the run fails
  // and its Palm result code reaches the host.
  EXPECT_EQ(openConduit(nullptr, nullptr), 16394);

  void* result = &capacity;
  EXPECT_EQ(static_cast<std::uint32_t>(getClassObject(nullptr, nullptr, &result)), 0x80040111u);
  EXPECT_EQ(result, &capacity);
  EXPECT_EQ(canUnloadNow(), 0);

  os::FreeLib(library);
}
