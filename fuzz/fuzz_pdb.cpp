// The simulator's .pdb reader on the fuzz input. Bytes that it reads as a database are written
// again, and reading what was written gives the same database; the writing is then stable.
// Anything else is refused with EPdbError, never read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "desktop/PdbFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPdbDatabase first;
  try {
    first = ReadPdb(std::span(data, size));
  } catch (const EPdbError&) {
    return 0;
  }
  const TPdbBytes written = WritePdb(first);
  const TPdbDatabase second = ReadPdb(written);
  FuzzCheck(second == first, "reading the written file gives another database");
  FuzzCheck(WritePdb(second) == written, "writing the database again gives other bytes");
  return 0;
}
