/*
 * Translates the date and time notations of two systems into one format language, in which "m" is
 * the month and "n" the minute. Both translators walk their input once from left to right, append
 * fields to the output and pass the text in between through the same quoting helper, so a letter
 * in that text is not read as a field. The separator look-up works on a finished format and skips
 * what was quoted there.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include "os/Locale.h"

namespace os {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the run of `c` that starts at `pos`.
std::size_t RunLength(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && text[end] == text[pos]) ++end;
  return end - pos;
}

// Appends text between fields, quoted when a letter in it would be read as a field.
void AppendLiteral(std::string& out, std::string_view text) {
  bool letters = false;
  // Quote characters count as letters here, since a bare one would open quoted text in the result.
  for (char c : text) letters = letters || IsAsciiLetter(c) || c == '"' || c == '\'';
  if (!letters) {
    out += text;
    return;
  }
  out += '"';
  // A double quote inside would end the quoted text early, so it is dropped.
  for (char c : text) {
    if (c != '"') out += c;
  }
  out += '"';
}

}  // namespace

std::string FormatFromPicture(std::string_view picture) {
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '\'') {
      std::size_t close = picture.find('\'', i + 1);
      // An unclosed quote takes the rest of the picture as text, and the loop then ends.
      if (close == std::string_view::npos) close = picture.size();
      AppendLiteral(out, picture.substr(i + 1, close - i - 1));
      i = close < picture.size() ? close + 1 : close;
      continue;
    }
    std::size_t run = RunLength(picture, i);
    switch (c) {
      case 'd':
      case 'y':
      case 's':
        out.append(run, c);
        break;
      case 'M':
        out.append(run, 'm');
        break;
      case 'h':
      case 'H':
        out.append(run, 'h');
        break;
      case 'm':
        // Minutes become "n" because "m" already stands for the month: "HH:mm" gives "hh:nn".
        out.append(run, 'n');
        break;
      case 't':
        // One marker for the whole run, so "t" and "tt" give the same.
        out += "ampm";
        break;
      case 'g':
        break;  // an era, which the formats do not show
      default:
        AppendLiteral(out, picture.substr(i, run));
        break;
    }
    i += run;
  }
  // Blanks at either end stood beside an era.
  std::size_t first = out.find_first_not_of(' ');
  // A picture of eras and blanks alone gives an empty format; without this test, substr would
  // throw on npos.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string FormatFromStrftime(std::string_view format) {
  std::string out;
  std::string literal;
  auto flush = [&out, &literal] {
    AppendLiteral(out, literal);
    literal.clear();
  };
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    // A "%" that ends the format has no conversion to introduce and stays as text.
    if (c != '%' || i >= format.size()) {
      literal += c;
      continue;
    }
    // Flags, a width and the E and O modifiers of the C library; "-" asks for no padding.
    bool unpadded = false;
    while (i < format.size() &&
           std::string_view("-_0^#").find(format[i]) != std::string_view::npos) {
      unpadded = unpadded || format[i] == '-';
      ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    while (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    // The format ended inside a conversion, as in "%-": that piece is dropped, while text gathered
    // before it is still written by the last flush.
    if (i >= format.size()) break;
    char conversion = format[i++];
    const char* field = nullptr;
    switch (conversion) {
      case 'd':
        field = unpadded ? "d" : "dd";
        break;
      case 'e':
        field = "d";
        break;
      case 'm':
        field = unpadded ? "m" : "mm";
        break;
      case 'y':
        field = "yy";
        break;
      case 'Y':
        field = "yyyy";
        break;
      case 'b':
      case 'h':
        field = "mmm";
        break;
      case 'B':
        field = "mmmm";
        break;
      case 'a':
        field = "ddd";
        break;
      case 'A':
        field = "dddd";
        break;
      case 'H':
      case 'I':
        field = unpadded ? "h" : "hh";
        break;
      case 'k':
      case 'l':
        field = "h";
        break;
      case 'M':
        field = unpadded ? "n" : "nn";
        break;
      case 'S':
        field = unpadded ? "s" : "ss";
        break;
      case 'p':
      case 'P':
        field = "ampm";
        break;
      case 'D':
        field = "mm/dd/yy";
        break;
      case 'F':
        field = "yyyy-mm-dd";
        break;
      case 'T':
        field = "hh:nn:ss";
        break;
      case 'R':
        field = "hh:nn";
        break;
      case 'r':
        field = "hh:nn:ss ampm";
        break;
      case 'n':
      case 't':
        literal += ' ';
        break;
      case '%':
        literal += '%';
        break;
      default:
        break;  // a conversion the formats cannot show
    }
    if (field != nullptr) {
      // The waiting text goes out before the field to keep the order: "%Hh%M" gives hh"h"nn.
      flush();
      out += field;
    }
  }
  flush();
  return out;
}

char FieldSeparator(std::string_view format, char fallback) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      std::size_t close = format.find(c, i + 1);
      // An unclosed quote hides everything after it, so the fallback is the answer.
      if (close == std::string_view::npos) break;
      // Continues behind the closing quote: d "de" mmmm/yyyy gives "/".
      i = close;
    } else if (!IsAsciiLetter(c) && c != ' ') {
      return c;
    }
  }
  return fallback;
}

}  // namespace os
