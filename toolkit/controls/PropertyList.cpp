// Building and searching a component's property table.
#include "PropertyList.h"

#include <algorithm>

// Builds a table of named setters, one entry per name, which the layout reader searches. Setters
// of the numeric kinds are wrapped to take a 64-bit integer, so one call form serves them all.
void TPropertyList::Add(TProperty P) {
  auto It = std::find_if(Properties.begin(), Properties.end(),
                         [&](const TProperty& Q) { return Q.Name == P.Name; });
  // Replacing in place lets a derived class redefine a property its base added first.
  if (It != Properties.end())
    *It = std::move(P);
  else
    Properties.push_back(std::move(P));
}

// The pointer is valid until the next Add, which may move the entries.
const TPropertyList::TProperty* TPropertyList::Find(const std::string& Name) const {
  for (const TProperty& P : Properties)
    if (P.Name == Name) return &P;
  return nullptr;
}

void TPropertyList::Integer(const std::string& Name, std::function<void(std::int32_t)> Set) {
  // The cast does not check the range; callers must.
  Add({Name, TKind::Integer, {}, [Set](std::int64_t V) { Set(std::int32_t(V)); }, {}, {}});
}

void TPropertyList::String(const std::string& Name, std::function<void(const std::string&)> Set) {
  Add({Name, TKind::String, {}, {}, std::move(Set), {}});
}

void TPropertyList::Boolean(const std::string& Name, std::function<void(bool)> Set) {
  Add({Name, TKind::Boolean, {}, [Set](std::int64_t V) { Set(V != 0); }, {}, {}});
}

void TPropertyList::Color(const std::string& Name, std::function<void(TColor)> Set) {
  Add({Name, TKind::Color, {}, [Set](std::int64_t V) { Set(TColor(V)); }, {}, {}});
}

void TPropertyList::Event(const std::string& Name, std::function<void(TNotifyEvent)> Set) {
  Add({Name, TKind::Event, {}, {}, {}, std::move(Set)});
}
