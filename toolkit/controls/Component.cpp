// Class names, ownership and the loading state of components.
#include "Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

// Derives readable class names from run-time types and keeps the ownership tree: a component joins
// its owner's list when constructed and leaves it when destroyed, so either may be deleted first.
std::string TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

std::string ClassNameOf(const std::type_info& Type) {
  const char* Mangled = Type.name();
  int Status = 0;
  std::unique_ptr<char, void (*)(void*)> Demangled(
      abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), std::free);
  std::string Name = Status == 0 && Demangled ? Demangled.get() : Mangled;
  // "(anonymous namespace)::TForm1" and "Outer::TForm1" are both "TForm1".
  const std::size_t Colons = Name.rfind("::");
  return Colons == std::string::npos ? Name : Name.substr(Colons + 2);
}

TComponent::TComponent(TComponent* Owner) : ComponentOwner(Owner) {
  if (Owner) Owner->Owned.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (ComponentOwner) std::erase(ComponentOwner->Owned, this);
}

void TComponent::DestroyComponents() {
  // Looks at the list afresh each round, since a destructor may delete siblings too.
  while (!Owned.empty()) {
    TComponent* Last = Owned.back();
    delete Last;  // its destructor removes it from Owned
  }
}

void TComponent::DefineProperties(TPropertyList&) {}

void TComponent::EndLoading() {
  // Cleared before Loaded runs, so that setters called there apply their values.
  IsLoading = false;
  Loaded();
}
