#pragma once
// The table of properties a layout may set on a component, each with its kind
// and a setter; filled by TComponent::DefineProperties.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Component.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TPropertyList {
 public:
  enum class TKind { Integer, String, Boolean, Color, Enum, Event };
  struct TProperty {
    std::string Name;
    TKind Kind = TKind::Integer;
    std::vector<std::pair<std::string, std::int64_t>> EnumValues;  // Enum: name and value
    std::function<void(std::int64_t)> SetNumber;        // Integer, Boolean, Color, Enum
    std::function<void(const std::string&)> SetString;  // String
    std::function<void(TNotifyEvent)> SetEvent;         // Event
  };

  // A later definition of the same name replaces the earlier one.
  void Integer(const std::string& Name, std::function<void(std::int32_t)> Set);
  void String(const std::string& Name, std::function<void(const std::string&)> Set);
  void Boolean(const std::string& Name, std::function<void(bool)> Set);
  void Color(const std::string& Name, std::function<void(TColor)> Set);
  void Event(const std::string& Name, std::function<void(TNotifyEvent)> Set);
  template <class E>
  void Enum(const std::string& Name, std::initializer_list<std::pair<const char*, E>> Values,
            std::function<void(E)> Set) {
    TProperty P{Name, TKind::Enum, {}, [Set](std::int64_t V) { Set(E(V)); }, {}, {}};
    for (const auto& [ValueName, Value] : Values) P.EnumValues.emplace_back(ValueName, std::int64_t(Value));
    Add(std::move(P));
  }

  const TProperty* Find(const std::string& Name) const;

 private:
  void Add(TProperty P);
  std::vector<TProperty> Properties;
};
