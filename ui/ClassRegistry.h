// Component classes by name, with the properties a description may set on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Component.h"

enum class TPropertyKind { Integer, String, Event };

using TPropertyValue = std::variant<std::int32_t, std::string, TNotifyEvent>;

struct TPropertyInfo {
  const char* Name;
  TPropertyKind Kind;
  void (*Set)(TComponent& Component, const TPropertyValue& Value);
};

struct TComponentClass {
  const char* Name;
  const TComponentClass* Parent;
  // Null for classes that are not created from a description by name.
  TComponent* (*Create)(TComponent* Owner);
  std::vector<TPropertyInfo> Properties;

  // Looks through the class and its ancestors.
  const TPropertyInfo* FindProperty(std::string_view Property) const;
};

const TComponentClass* FindClass(std::string_view Name);
// The class that describes a form's own properties.
const TComponentClass& FormPropertyClass();

const char* PropertyKindName(TPropertyKind Kind);
