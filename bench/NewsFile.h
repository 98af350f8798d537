// News files as the news service serves them, for the benchmarks: realistic items written one
// after the other, so that making a large file never holds it whole.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Writes a news file of the sections "1" to `items`, each with "Data", "Titulo", "Texto" (1 to
// 2 KB of words, some with accented letters) and "Bibliog", with CR LF line ends. `topic` varies
// the texts between files. Gives the file's size in bytes.
std::uint64_t WriteNewsFile(const std::string& path, int items, int topic);

}  // namespace bench
