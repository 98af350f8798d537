#include "conduit/hskBaseClasses.h"

#include <memory>
#include <utility>
#include <vector>

#include "os/Locale.h"
#include "rtl/SysUtils.h"

EhskSingletonError::~EhskSingletonError() = default;

namespace {

struct SingletonEntry {
  std::string className;
  ThskSingletonComponent* instance;
};

// SingletonList: the registered instances in the order of registration. It is created by the
// first construction of a singleton component and freed when the library unloads; it does not
// own the instances.
std::unique_ptr<std::vector<SingletonEntry>>& SingletonList() {
  static std::unique_ptr<std::vector<SingletonEntry>> list;
  return list;
}

SingletonEntry* FindEntry(std::string_view className) {
  auto& list = SingletonList();
  if (!list) return nullptr;
  for (auto& entry : *list) {
    if (AnsiSameText(entry.className, className)) return &entry;
  }
  return nullptr;
}

}  // namespace

ThskSingletonComponent::ThskSingletonComponent(TComponent* owner, std::string className)
    : TComponent(owner), className_(std::move(className)) {
  auto& list = SingletonList();
  if (!list) list = std::make_unique<std::vector<SingletonEntry>>();
  if (Designing()) return;
  if (FindEntry(className_) != nullptr) {
    // The half-made instance is taken off its owner again by the destructors that run now; the
    // registered one stays.
    throw EhskSingletonError(
        Format("The class \"%s\" has already been instantiated", {className_}));
  }
  list->push_back({className_, this});
}

ThskSingletonComponent::~ThskSingletonComponent() {
  auto& list = SingletonList();
  if (!list) return;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->instance == this) {
      list->erase(it);
      break;
    }
  }
}

ThskSingletonComponent* FindSingleton(std::string_view className) {
  SingletonEntry* entry = FindEntry(className);
  return entry != nullptr ? entry->instance : nullptr;
}

void FreeSingletonList() noexcept {
  SingletonList().reset();
}
