// The toolkit's own classes in a fixed table rather than registering
// themselves, so no class can go missing when the linker drops an unreferenced
// object file; a program's classes are registered by the program.
#include "ComponentClasses.h"

#include <stdexcept>
#include <vector>

#include "Button.h"
#include "PaintBox.h"
#include "Timer.h"

namespace {

template <class T>
TComponent* Make(TComponent* Owner) {
  return new T(Owner);
}

struct TComponentClass {
  std::string Name;
  TComponentFactory Factory;
};

std::vector<TComponentClass>& Registered() {
  static std::vector<TComponentClass> Classes;
  return Classes;
}

}  // namespace

TComponentFactory FindComponentClass(const std::string& ClassName) {
  static const struct {
    const char* Name;
    TComponentFactory Factory;
  } Classes[] = {
      {"TButton", &Make<TButton>},
      {"TPaintBox", &Make<TPaintBox>},
      {"TTimer", &Make<TTimer>},
  };
  for (const auto& C : Classes)
    if (ClassName == C.Name) return C.Factory;
  for (const TComponentClass& C : Registered())
    if (ClassName == C.Name) return C.Factory;
  return nullptr;
}

void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory) {
  if (ClassName.empty() || !Factory)
    throw std::invalid_argument("RegisterComponentClass: a class needs a name and a factory");
  if (FindComponentClass(ClassName))
    throw std::invalid_argument("RegisterComponentClass: the class '" + ClassName + "' is already registered");
  Registered().push_back({ClassName, Factory});
}
