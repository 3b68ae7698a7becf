// A fixed table rather than self-registration, so no class can go missing
// when the linker drops an unreferenced object file.
#include "ComponentClasses.h"

#include "Button.h"
#include "PaintBox.h"
#include "Timer.h"

template <class T>
static TComponent* Make(TComponent* Owner) {
  return new T(Owner);
}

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
  return nullptr;
}
