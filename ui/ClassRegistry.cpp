/*
 * Maps class and property names from a form description to code that creates components and sets
 * their members. Each class is a constant table that points to its parent's table, so a lookup
 * that fails in one goes on to the next. FindClass gives the table for a child component, while
 * FormPropertyClass stands apart for the form itself. The setters trust their caller: the
 * component must be of the table's class and the value of the property's kind.
 */
#include "ClassRegistry.h"

#include <map>

#include "Button.h"
#include "Form.h"
#include "PaintBox.h"

namespace {

// The cast is unchecked: a setter may be run only on a component whose class has this property in
// its own table or inherits it.
template <class T>
T& As(TComponent& Component) {
  return static_cast<T&>(Component);
}
// std::get throws std::bad_variant_access when the value holds another type, so the kind has to be
// compared before Set is called.
std::int32_t Int(const TPropertyValue& Value) {
  return std::get<std::int32_t>(Value);
}
const std::string& Str(const TPropertyValue& Value) {
  return std::get<std::string>(Value);
}
const TNotifyEvent& Event(const TPropertyValue& Value) {
  return std::get<TNotifyEvent>(Value);
}

// Without a creator and not in the registry, this table serves only as an ancestor.
const TComponentClass ControlClass{
    "TControl",
    nullptr,
    nullptr,
    {
        {"Left", TPropertyKind::Integer,
         [](TComponent& C, const TPropertyValue& V) { As<TControl>(C).Left = Int(V); }},
        {"Top", TPropertyKind::Integer,
         [](TComponent& C, const TPropertyValue& V) { As<TControl>(C).Top = Int(V); }},
        {"Width", TPropertyKind::Integer,
         [](TComponent& C, const TPropertyValue& V) { As<TControl>(C).Width = Int(V); }},
        {"Height", TPropertyKind::Integer,
         [](TComponent& C, const TPropertyValue& V) { As<TControl>(C).Height = Int(V); }},
    }};

const TComponentClass WinControlClass{
    "TWinControl",
    &ControlClass,
    nullptr,
    {
        {"TabOrder", TPropertyKind::Integer,
         [](TComponent& C, const TPropertyValue& V) { As<TWinControl>(C).TabOrder = Int(V); }},
    }};

const TComponentClass ButtonClass{
    "TButton",
    &WinControlClass,
    [](TComponent* Owner) -> TComponent* { return new TButton(Owner); },
    {
        {"Caption", TPropertyKind::String,
         [](TComponent& C, const TPropertyValue& V) { As<TButton>(C).Caption = Str(V); }},
        {"OnClick", TPropertyKind::Event,
         [](TComponent& C, const TPropertyValue& V) { As<TButton>(C).OnClick = Event(V); }},
    }};

const TComponentClass PaintBoxClass{
    "TPaintBox",
    &ControlClass,
    [](TComponent* Owner) -> TComponent* { return new TPaintBox(Owner); },
    {}};

// Holds just the classes a description may create. std::less<> lets find take a string_view
// without building a std::string.
const std::map<std::string, const TComponentClass*, std::less<>>& Registry() {
  static const std::map<std::string, const TComponentClass*, std::less<>> Classes{
      {ButtonClass.Name, &ButtonClass},
      {PaintBoxClass.Name, &PaintBoxClass},
  };
  return Classes;
}

}  // namespace

const TPropertyInfo* TComponentClass::FindProperty(std::string_view Property) const {
  // The nearest class wins. For "Left" on a TButton the search passes the button's table and
  // TWinControl's, then finds it in TControl's.
  for (const TComponentClass* Class = this; Class != nullptr; Class = Class->Parent)
    for (const TPropertyInfo& Info : Class->Properties)
      if (Property == Info.Name)
        return &Info;
  return nullptr;
}

const TComponentClass* FindClass(std::string_view Name) {
  const auto& Classes = Registry();
  const auto It = Classes.find(Name);
  return It != Classes.end() ? It->second : nullptr;
}

// It has no parent table, so a form takes only the names listed here; TabOrder, for one, is
// refused.
const TComponentClass& FormPropertyClass() {
  static const TComponentClass Class{
      "TForm",
      nullptr,
      nullptr,
      {
          {"Left", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) { As<TForm>(C).Left = Int(V); }},
          {"Top", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) { As<TForm>(C).Top = Int(V); }},
          // A form's Width and Height are its client size (see TForm).
          {"Width", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) {
             // Both members are set together, so the later assignment wins: Width = 320 followed
             // by ClientWidth = 300 leaves both at 300.
             As<TForm>(C).Width = As<TForm>(C).ClientWidth = Int(V);
           }},
          {"Height", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) {
             As<TForm>(C).Height = As<TForm>(C).ClientHeight = Int(V);
           }},
          {"ClientWidth", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) {
             As<TForm>(C).Width = As<TForm>(C).ClientWidth = Int(V);
           }},
          {"ClientHeight", TPropertyKind::Integer,
           [](TComponent& C, const TPropertyValue& V) {
             As<TForm>(C).Height = As<TForm>(C).ClientHeight = Int(V);
           }},
          {"Caption", TPropertyKind::String,
           [](TComponent& C, const TPropertyValue& V) { As<TForm>(C).Caption = Str(V); }},
          {"LibraryVersion", TPropertyKind::String,
           [](TComponent& C, const TPropertyValue& V) { As<TForm>(C).LibraryVersion = Str(V); }},
      }};
  return Class;
}

const char* PropertyKindName(TPropertyKind Kind) {
  switch (Kind) {
    case TPropertyKind::Integer:
      return "an integer";
    case TPropertyKind::String:
      return "a string";
    case TPropertyKind::Event:
      return "a handler name";
  }
  // Reached only by a value outside the enumeration.
  return "a value";
}
