#pragma once
// The component classes a layout may create, by class name: the toolkit's own
// (TButton, TPaintBox, TTimer) and those a program registers before it creates
// the forms whose layouts name them:
//
//   RegisterComponentClass<TGauge>("TGauge");   // in main, before CreateForm
//
// See Control.h for what a control class implements.

#include <string>

class TComponent;

using TComponentFactory = TComponent* (*)(TComponent* Owner);

// The factory of ClassName, or null for a class layouts cannot create.
TComponentFactory FindComponentClass(const std::string& ClassName);

// Lets layouts create ClassName with Factory. Throws std::invalid_argument for
// an empty name, a null factory, or a name already taken (the toolkit's own
// classes included), so that a layout never makes another class than it names.
void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory);

// The same for class T, made with new T(Owner).
template <class T>
void RegisterComponentClass(const std::string& ClassName) {
  RegisterComponentClass(ClassName, [](TComponent* Owner) -> TComponent* { return new T(Owner); });
}
