/*
 * Keeps the ownership tree and the removal notices of components. An owner lists what it owns and
 * deletes it in its destructor, and InsertComponent and RemoveComponent keep that list and each
 * child's owner_ in step. Each change is announced through Notification, which the base passes
 * down the tree. FreeNotification links two components both ways, and the destructor tells each
 * linked one before any owned component is deleted.
 */
#include "Component.h"

#include <algorithm>

#include "Exceptions.h"

namespace {
void Erase(std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}
}  // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Those who asked are told first, while this object's address still names it.
    std::vector<TComponent*> notifies;
    // Swapping empties this list first, so the RemoveFreeNotification that a partner's
    // Notification calls back finds nothing left here, and the loop walks a list that nothing else
    // changes.
    notifies.swap(freeNotifies_);
    for (TComponent* c : notifies) {
        Erase(c->freeNotifies_, this);
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components go last first, each announced to the ones still here.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Cleared before the delete, so the child's destructor does not call RemoveComponent on
        // this owner and announce its removal a second time.
        c->owner_ = nullptr;
        // A copy, so a handler that inserts or removes components does not disturb the walk.
        for (TComponent* sibling : std::vector<TComponent*>(components_))
            sibling->Notification(c, TOperation::opRemove);
        delete c;
    }
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
    return components_[static_cast<std::size_t>(index)];
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    TComponentState before = state_;
    if (value) state_ |= csDesigning;
    else state_ &= ~static_cast<TComponentState>(csDesigning);
    if (state_ != before) DesigningChanged();
    if (setChildren)
        for (TComponent* c : components_) c->SetDesigning(value, true);
}

void TComponent::Dispatch(TMessage& message) { DefaultHandler(message); }

void TComponent::DefaultHandler(TMessage&) {}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
    for (TComponent* c : std::vector<TComponent*>(components_)) c->Notification(component, operation);
}

void TComponent::FreeNotification(TComponent* other) {
    // Null and self are ignored, and the finds keep each pair once in each list, so repeated calls
    // add nothing.
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    Erase(freeNotifies_, other);
    if (other) Erase(other->freeNotifies_, this);
}

void TComponent::InsertComponent(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
    // What a designed component comes to own is designed too.
    if (state_ & csDesigning) component->SetDesigning(true);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Taken out of the list first, so that the notice does not reach the
    // component that is going away.
    Erase(components_, component);
    component->owner_ = nullptr;
    Notification(component, TOperation::opRemove);
}
