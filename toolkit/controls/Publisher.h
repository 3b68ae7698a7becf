#pragma once
// What a form class tells the layout reader: the fields that receive the
// components the layout creates, and the handlers its event bindings name.
//
//   void TForm1::Publish(TPublisher& P) {
//     P.Field("Button1", Button1);
//     P.Method("Button1Click", &TForm1::Button1Click);
//   }

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Component.h"

class TPublisher {
 public:
  struct TField {
    std::string Name;
    std::string ClassName;  // of the field's type
    // Stores Component in the field; false when it is not of the field's type.
    std::function<bool(TComponent*)> Assign;
  };
  struct TMethod {
    std::string Name;
    TNotifyEvent Handler;
  };

  explicit TPublisher(TObject& Form) : Form(Form) {}

  template <class T>
  void Field(const std::string& Name, T*& Reference) {
    static_assert(std::is_base_of_v<TComponent, T>, "a published field holds a component");
    Fields.push_back({Name, ClassNameOf(typeid(T)), [&Reference](TComponent* C) {
                        T* Typed = dynamic_cast<T*>(C);
                        if (Typed) Reference = Typed;
                        return Typed != nullptr;
                      }});
  }

  template <class F>
  void Method(const std::string& Name, void (F::*Handler)(TObject*)) {
    F* Self = dynamic_cast<F*>(&Form);
    if (!Self) throw std::logic_error("TPublisher::Method: '" + Name + "' is not a method of this form");
    Methods.push_back({Name, [Self, Handler](TObject* Sender) { (Self->*Handler)(Sender); }});
  }

  const TField* FindField(const std::string& Name) const {
    for (const TField& F : Fields)
      if (F.Name == Name) return &F;
    return nullptr;
  }
  const TMethod* FindMethod(const std::string& Name) const {
    for (const TMethod& M : Methods)
      if (M.Name == Name) return &M;
    return nullptr;
  }
  const std::vector<TField>& PublishedFields() const { return Fields; }

 private:
  TObject& Form;
  std::vector<TField> Fields;
  std::vector<TMethod> Methods;
};
