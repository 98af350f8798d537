/*
 * Converts texts to and from a form without raw tabs or line ends, one byte at a time. Since the
 * backslash is escaped too, unescaping gives back exactly what was written.
 */
#include "rtl/EscapedText.h"

#include <utility>

std::string EscapeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool UnescapeText(std::string_view escaped, std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      result += escaped[i];
      continue;
    }
    // Steps to the character after the backslash; a text that ends in a lone backslash is refused.
    if (++i == escaped.size()) return false;
    switch (escaped[i]) {
      case '\\':
        result += '\\';
        break;
      case 't':
        result += '\t';
        break;
      case 'n':
        result += '\n';
        break;
      case 'r':
        result += '\r';
        break;
      default:
        return false;
    }
  }
  // Assigned after the whole input has passed, so a failure leaves the caller's text untouched.
  text = std::move(result);
  return true;
}
