// Texts kept one to a line in a tab-separated file: the characters that would break the line or
// the fields are written as escapes.
#pragma once

#include <string>
#include <string_view>

// A backslash becomes "\\", a tab "\t", a line feed "\n", a carriage return "\r"; every other
// byte stays as it is.
std::string EscapeText(std::string_view text);

// The text that EscapeText wrote; false for a backslash that starts no escape of those four.
bool UnescapeText(std::string_view escaped, std::string& text);
