// What the description reader needs to know about a form class: its name, the fields
// that receive its components and the handlers its events can be bound to, all by name.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Component.h"

class TForm;

class TFormClassInfo {
 public:
  explicit TFormClassInfo(std::string AClassName) : ClassName(std::move(AClassName)) {}
  virtual ~TFormClassInfo() = default;

  const std::string ClassName;
  // The stored description is the resource named after the class, in capitals.
  std::string ResourceName() const;

  enum class TFieldResult { Set, NoSuchField, WrongClass };
  virtual TFieldResult SetField(TForm& Form, std::string_view Field,
                                TComponent* Component) const = 0;
  virtual std::vector<std::string> FieldNames() const = 0;
  virtual bool IsFieldSet(const TForm& Form, std::string_view Field) const = 0;
  // An empty event when there is no handler of that name.
  virtual TNotifyEvent FindHandler(TForm& Form, std::string_view Handler) const = 0;
};

template <class TDerivedForm>
class TFormClassTable : public TFormClassInfo {
 public:
  struct TField {
    const char* Name;
    std::function<bool(TDerivedForm&, TComponent*)> Set;  // false: not of the field's class
    std::function<bool(const TDerivedForm&)> IsSet;
  };
  struct THandler {
    const char* Name;
    void (TDerivedForm::*Method)(TObject* Sender);
  };

  TFormClassTable(std::string AClassName, std::initializer_list<TField> AFields,
                  std::initializer_list<THandler> AHandlers)
      : TFormClassInfo(std::move(AClassName)), FFields(AFields), FHandlers(AHandlers) {}

  TFieldResult SetField(TForm& Form, std::string_view Field, TComponent* Component) const override {
    for (const TField& F : FFields)
      if (Field == F.Name)
        return F.Set(Derived(Form), Component) ? TFieldResult::Set : TFieldResult::WrongClass;
    return TFieldResult::NoSuchField;
  }

  std::vector<std::string> FieldNames() const override {
    std::vector<std::string> Names;
    for (const TField& F : FFields)
      Names.emplace_back(F.Name);
    return Names;
  }

  bool IsFieldSet(const TForm& Form, std::string_view Field) const override {
    for (const TField& F : FFields)
      if (Field == F.Name)
        return F.IsSet(static_cast<const TDerivedForm&>(Form));
    return false;
  }

  TNotifyEvent FindHandler(TForm& Form, std::string_view Handler) const override {
    for (const THandler& H : FHandlers)
      if (Handler == H.Name)
        return [Target = &Derived(Form), Method = H.Method](TObject* Sender) {
          (Target->*Method)(Sender);
        };
    return {};
  }

 private:
  static TDerivedForm& Derived(TForm& Form) { return static_cast<TDerivedForm&>(Form); }

  std::vector<TField> FFields;
  std::vector<THandler> FHandlers;
};

// A field of the form that receives the component of the same name.
template <class TDerivedForm, class TFieldClass>
typename TFormClassTable<TDerivedForm>::TField FormField(const char* Name,
                                                         TFieldClass* TDerivedForm::*Member) {
  return {Name,
          [Member](TDerivedForm& Form, TComponent* Component) {
            auto* Typed = dynamic_cast<TFieldClass*>(Component);
            if (Typed == nullptr)
              return false;
            Form.*Member = Typed;
            return true;
          },
          [Member](const TDerivedForm& Form) { return Form.*Member != nullptr; }};
}

// A method of the form that events can be bound to by name.
template <class TDerivedForm>
typename TFormClassTable<TDerivedForm>::THandler FormHandler(
    const char* Name, void (TDerivedForm::*Method)(TObject* Sender)) {
  return {Name, Method};
}
