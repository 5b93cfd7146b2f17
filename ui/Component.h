// Components and their ownership.
#pragma once

#include <string>
#include <vector>

#include "Object.h"

// A component is owned by another component, which destroys it; destroying a component
// first destroys everything it owns, newest first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  std::string Name;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const { return FComponents.at(Index); }

  // Takes ownership of AComponent (releasing it from its previous owner).
  void InsertComponent(TComponent* AComponent);
  // Gives up ownership without destroying AComponent.
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

 protected:
  // Told when a component this one owns is about to leave it.
  virtual void Notification(TComponent* AComponent) { (void)AComponent; }

 private:
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};
