// The Linux twin's forms are headless: the form library's own forms without a window of the
// system, answered through the modal form hook.
#include "forms/FormWindows.h"

namespace forms {

void InstallFormWindows() {}

bool WindowsCanBeShown() {
  return true;
}

}  // namespace forms
