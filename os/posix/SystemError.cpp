#include "os/SystemError.h"

#include <string.h>

#include "rtl/SysUtils.h"

namespace os {

std::string SystemErrorText(int code) {
  char buffer[256] = {};
  // The GNU variant returns the text, which need not be in the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return Format("Error %d", {code});
  return text;
}

}  // namespace os
