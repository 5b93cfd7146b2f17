/*
 * Keeps both ends of ownership in step: an owner's list and each component's FOwner change
 * together, on insertion, removal and destruction.
 */
#include "Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr)
    AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (FOwner != nullptr)
    FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Leaving the old owner first keeps a component in one list only.
  if (AComponent->FOwner != nullptr)
    AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (It == FComponents.end())
    return;
  // Runs while the component is still listed and still has its owner.
  Notification(AComponent);
  FComponents.erase(It);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Each destructor removes its component from this list.
  while (!FComponents.empty())
    delete FComponents.back();
}
