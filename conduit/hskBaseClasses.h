// Components of which one instance per class lives at run time, found anywhere by their class.
#pragma once

#include <string>
#include <string_view>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

class EhskSingletonError : public Exception {
 public:
  using Exception::Exception;
  ~EhskSingletonError() override;
};

class ThskSingletonComponent : public TComponent {
 public:
  // Registers the instance under `className`, the name of its own class. A second instance of
  // the same class at run time raises EhskSingletonError; one made in a designer is not
  // registered.
  ThskSingletonComponent(TComponent* owner, std::string className);
  ~ThskSingletonComponent() override;

  const std::string& ClassName() const noexcept { return className_; }

 private:
  std::string className_;
};

// The registered instance of the class of that name (compared without regard to letter case),
// or null.
ThskSingletonComponent* FindSingleton(std::string_view className);

// Frees the registry once no instance needs it any more; called when the library unloads.
void FreeSingletonList() noexcept;
