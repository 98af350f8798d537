// Code page 1252 texts and UTF-8, for what the programs of the project write on a terminal or
// read from one. Nothing of the system converts its own texts: they stay code page 1252 bytes.
#pragma once

#include <string>
#include <string_view>

// The text in UTF-8. The five bytes that code page 1252 leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number.
std::string Cp1252ToUtf8(std::string_view text);

// The UTF-8 text in code page 1252; false, and `text` unchanged, when it is no valid UTF-8 or
// holds a character that code page 1252 has not.
bool TryUtf8ToCp1252(std::string_view utf8, std::string& text);
