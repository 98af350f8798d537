/*
 * Starts and stops the Palm library bindings as one group, and builds the start-up and close-down
 * of a conduit library on top. Start-up either completes or undoes what it had begun, and reports
 * failure by its return value instead of an exception. One flag links the two halves, so
 * close-down acts only after a successful start.
 */
#include "palmlibs/PalmLibraries.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <iterator>

#include "palmlibs/hskCondMgre.h"
#include "palmlibs/hskHSAPI.h"
#include "palmlibs/hskHslog.h"
#include "palmlibs/hskPalmInstall.h"
#include "palmlibs/hskSyncMgr.h"
#include "palmlibs/hskUserData.h"
#include "rtl/ScopeGuard.h"
#include "rtl/SysUtils.h"

namespace {

struct TBindingUnit {
  void (*Initialize)();
  void (*Finalize)() noexcept;
};

// Units start in this order and stop in reverse.
constexpr TBindingUnit kUnits[] = {
    {&hskUserData::Initialize, &hskUserData::Finalize},
    {&hskSyncMgr::Initialize, &hskSyncMgr::Finalize},
    {&hskPalmInstall::Initialize, &hskPalmInstall::Finalize},
    {&hskHslog::Initialize, &hskHslog::Finalize},
    {&hskCondMgre::Initialize, &hskCondMgre::Finalize},
    {&hskHSAPI::Initialize, &hskHSAPI::Finalize},
};

void StopFirstUnits(std::size_t count) noexcept {
  while (count > 0) kUnits[--count].Finalize();
}

}  // namespace

void StartPalmLibraries() {
  std::size_t started = 0;
  // If the third unit throws, started is 3 and units 2, 1 and 0 are finalized.
  const scope_fail stopStarted([&started] { StopFirstUnits(started); });
  for (const TBindingUnit& unit : kUnits) {
    ++started;  // a failing unit is closed down too
    unit.Initialize();
  }
}

void StopPalmLibraries() noexcept {
  StopFirstUnits(std::size(kUnits));
}

namespace {

// True from a conduit library's successful start-up to its close-down.
bool conduitLibraryStarted = false;

void ReportStartUpFailure(const char* message) noexcept {
  std::fprintf(stderr, "%s\n", message);
}

}  // namespace

bool StartConduitLibrary(const TConduitLibraryParts& parts) noexcept {
  bool librariesStarted = false;
  try {
    StartPalmLibraries();
    librariesStarted = true;
    parts.Create();
    conduitLibraryStarted = true;
    return true;
  } catch (const EAbort&) {
    // The library's box has been shown already.
  } catch (const std::exception& e) {
    ReportStartUpFailure(e.what());
  } catch (...) {
    ReportStartUpFailure("The start-up of the conduit library failed");
  }
  // A failure inside StartPalmLibraries has already closed its units. Free also runs when Create
  // itself threw, so it must cope with parts that were only partly created.
  if (librariesStarted) {
    parts.Free();
    StopPalmLibraries();
  }
  parts.ReleaseLast();
  return false;
}

void StopConduitLibrary(const TConduitLibraryParts& parts, bool processEnding) noexcept {
  if (!conduitLibraryStarted || processEnding) return;
  // Cleared first, so a second call does nothing.
  conduitLibraryStarted = false;
  parts.Free();
  StopPalmLibraries();
  parts.ReleaseLast();
}
