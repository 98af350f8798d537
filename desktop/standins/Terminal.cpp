/*
 * Translates between code page 1252 and the terminal's encoding, leaving bytes unchanged on
 * Windows, and writes lines that are flushed at once.
 */
#include "desktop/standins/Terminal.h"

#include <cstdio>

#include "rtl/Utf8.h"

std::string TerminalText(const std::string& text) {
#if defined(_WIN32)
  return text;
#else
  return Cp1252ToUtf8(text);
#endif
}

bool TryDesktopText(const std::string& argument, std::string& text) {
#if defined(_WIN32)
  text = argument;
  return true;
#else
  return TryUtf8ToCp1252(argument, text);
#endif
}

void WriteTerminalLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
