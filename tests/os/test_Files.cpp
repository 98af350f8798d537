#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/Files.h"
#include "rtl/Classes.h"
#include "tests/support/MessageOf.h"
#include "tests/support/TempFolder.h"

namespace {

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "\r\n\n\r" + bytes;
}

// The message names the full path and ends with the system's text, without a line end.
void ExpectFileMessage(const std::string& message, const std::string& what,
                       const std::string& path) {
  std::string prefix = what + " \"" + path + "\". ";
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  EXPECT_GT(message.size(), prefix.size()) << "no system text: " << message;
  if (!message.empty()) {
    EXPECT_NE(message.back(), '\n');
  }
}

}  // namespace

TEST(Files, WritesAndReadsEveryByte) {
  TempFolder folder;
  std::string path = folder.File("bytes.bin");
  os::WriteWholeFile(path, AllBytes());
  EXPECT_EQ(folder.Read("bytes.bin"), AllBytes());
  EXPECT_EQ(os::ReadWholeFile(path), AllBytes());
  // Replacing a longer file leaves nothing of it; empty content gives an empty file.
  os::WriteWholeFile(path, "short");
  EXPECT_EQ(os::ReadWholeFile(path), "short");
  os::WriteWholeFile(path, "");
  EXPECT_TRUE(os::FileExists(path));
  EXPECT_EQ(os::ReadWholeFile(path), "");
  // Writes in several pieces add up, in order.
  os::NewFile file(path);
  file.Write("one ");
  file.Write("");
  file.Write("two");
  file.Close();
  file.Close();
  EXPECT_EQ(os::ReadWholeFile(path), "one two");
}

TEST(Files, ExistsForFilesOnly) {
  TempFolder folder;
  EXPECT_FALSE(os::FileExists(folder.File("missing")));
  EXPECT_FALSE(os::FileExists(folder.Path()));
  EXPECT_TRUE(os::FileExists(folder.Write("present", "x")));
}

TEST(Files, ReadFailuresNameTheFullPath) {
  TempFolder folder;
  std::string missing = folder.File("missing.txt");
  ExpectFileMessage(MessageOf<EFOpenError>([&] { os::ReadWholeFile(missing); }), "Cannot open file",
                    missing);
  ExpectFileMessage(MessageOf<EFOpenError>([&] { os::ReadWholeFile(folder.Path()); }),
                    "Cannot open file", folder.Path());
}

TEST(Files, FileBeingWrittenIsNeitherReadNorCreatedAgain) {
  TempFolder folder;
  std::string path = folder.File("held.txt");
  os::NewFile writer(path);
  writer.Write("partial");
  ExpectFileMessage(MessageOf<EFOpenError>([&] { os::ReadWholeFile(path); }), "Cannot open file",
                    path);
  ExpectFileMessage(MessageOf<EFCreateError>([&] { os::WriteWholeFile(path, "other"); }),
                    "Cannot create file", path);
  writer.Write(" and whole");
  writer.Close();
  EXPECT_EQ(os::ReadWholeFile(path), "partial and whole");
}

TEST(Files, CreateFailuresNameTheFullPath) {
  TempFolder folder;
  std::string inMissingFolder = folder.File("no-such-folder/file.txt");
  // The system writes the full path with its own separators.
  std::string expected = (std::filesystem::path(folder.Path()) / "no-such-folder" / "file.txt")
                             .make_preferred()
                             .string();
  ExpectFileMessage(MessageOf<EFCreateError>([&] { os::WriteWholeFile(inMissingFolder, "x"); }),
                    "Cannot create file", expected);
  ExpectFileMessage(MessageOf<EFCreateError>([&] { os::WriteWholeFile(folder.Path(), "x"); }),
                    "Cannot create file", folder.Path());
}

TEST(Files, WriteThatStoresFewerBytesFails) {
  // A device that is always full: it opens, and every write that should store bytes fails.
  // Under Wine the Linux root is the drive Z:.
#ifdef _WIN32
  const std::string full = "Z:\\dev\\full";
#else
  const std::string full = "/dev/full";
#endif
  try {
    os::NewFile device(full);
    EXPECT_NO_THROW(device.Write(""));
  } catch (const EFCreateError& e) {
    GTEST_SKIP() << full << " cannot be opened: " << e.Message();
  }
  ExpectFileMessage(
      MessageOf<EFCreateError>([&] { os::WriteWholeFile(full, std::string(100000, 'x')); }),
      "Cannot create file", full);
}
