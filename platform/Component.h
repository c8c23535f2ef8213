#pragma once
// The class library's component base, reduced to what the program's
// non-visual components and their controls need: an owner that deletes what
// it owns, message records handed to Dispatch, and the removal notice that
// tells other components an object is going away.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TOperation { opInsert, opRemove };

// The component state, a set of flags. Only the designer's flag is kept: the
// designer sets it on the components it edits; nothing in the programs does.
enum TComponentStateFlag : unsigned { csDesigning = 0x10 };
using TComponentState = unsigned;

// Every message record starts with its id; a record type adds its own fields
// after it. Dispatch hands a record to the handler for its id.
struct TMessage {
    std::uint32_t Msg = 0;
};

class TComponent;
// An event handler that is told which component fired it.
using TNotifyEvent = std::function<void(TComponent* sender)>;

class TComponent {
public:
    // The owner, when given, deletes this component in its own destructor.
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;

    TComponentState ComponentState() const { return state_; }
    // Marks this component as edited in the designer (or not), and with
    // setChildren the components it owns as well; DesigningChanged follows a
    // change.
    void SetDesigning(bool value, bool setChildren = true);

    // A direct, synchronous call: the record is handled before it returns.
    // Ids a class does not handle go on to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // Told when another component is inserted or removed: by its owner for the
    // components it owns, and by any component this one asked with
    // FreeNotification. The base forgets a removed component's request and
    // passes the notice on to the components it owns.
    virtual void Notification(TComponent* component, TOperation operation);

    // Asks to be told (Notification with opRemove) when other is destroyed,
    // whoever owns either of them; the request goes both ways.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    // For what shows differently in the designer.
    virtual void DesigningChanged() {}

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    TComponent* owner_ = nullptr;
    TComponentState state_ = 0;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};
