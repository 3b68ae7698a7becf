#pragma once
// The component classes a layout may create, by class name.

#include <string>

class TComponent;

using TComponentFactory = TComponent* (*)(TComponent* Owner);

// The factory of ClassName, or null for a class layouts cannot create.
TComponentFactory FindComponentClass(const std::string& ClassName);
