#include "rtl/Dialogs.h"

#include "os/Dialogs.h"
#include "os/Module.h"

namespace {

// The application's title: the file name of this module without folder and extension.
std::string ApplicationTitle() {
  std::string name = os::ThisModuleFileName(260);
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (std::size_t point = name.rfind('.'); point != std::string::npos) name.erase(point);
  return name;
}

}  // namespace

void ShowMessage(const std::string& text) {
  os::ShowMessageBox({text, ApplicationTitle(), os::MessageBoxIcon::None});
}
