// File names as the platform writes them: "\" separates folders on Windows (a drive ends in
// ":"), "/" on the Linux twin.
#pragma once

#include <string>
#include <string_view>

#if defined(_WIN32)
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// The folder part of a file name: everything up to and including its last separator (or, on
// Windows, drive colon); empty when it has none.
std::string ExtractFilePath(std::string_view fileName);

// The name with a separator at its end, unless it is empty or already ends in one.
std::string IncludeTrailingPathDelimiter(std::string_view name);
