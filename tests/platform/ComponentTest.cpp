#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Component.h"
#include "Exceptions.h"

namespace {

// Names by address, so that a notice about a half-destroyed object can be logged.
std::map<const TComponent*, std::string>& Names() {
    static std::map<const TComponent*, std::string> names;
    return names;
}

// Records the removal notices it receives.
class Watcher : public TComponent {
public:
    Watcher(std::string name, std::vector<std::string>& log, TComponent* owner = nullptr)
        : TComponent(owner), name(std::move(name)), log_(log) {
        Names()[this] = this->name;
    }
    ~Watcher() override { log_.push_back("~" + name); }
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove) {
            log_.push_back(name + " told of " + Names()[component]);
        }
    }
    void Dispatch(TMessage& message) override {
        if (message.Msg == 7) log_.push_back(name + " got 7");
        else TComponent::Dispatch(message);
    }
    std::string name;

private:
    std::vector<std::string>& log_;
};

}  // namespace

TEST(Component, OwnerDeletesWhatItOwnsAndTellsTheOthers) {
    std::vector<std::string> log;
    auto* owner = new Watcher("owner", log);
    auto* a = new Watcher("a", log, owner);
    new Watcher("b", log, owner);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(a->Owner(), owner);

    delete a;  // removed from its owner, which passes the notice on
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "b told of a", "owner told of a"}));  // passed on, then its own

    log.clear();
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~b"}));
}

TEST(Component, FreeNotificationReachesOtherOwners) {
    std::vector<std::string> log;
    TComponent ownerA, ownerB;
    auto* label = new Watcher("label", log, &ownerA);
    auto* source = new Watcher("source", log, &ownerB);
    auto* other = new Watcher("other", log, &ownerB);
    label->FreeNotification(source);
    label->FreeNotification(other);
    label->RemoveFreeNotification(other);
    delete source;
    EXPECT_EQ(log, (std::vector<std::string>{"~source", "label told of source", "other told of source"}));

    // The request goes both ways, and is forgotten by whichever goes first.
    log.clear();
    label->FreeNotification(other);
    delete label;
    delete other;
    EXPECT_EQ(log, (std::vector<std::string>{"~label", "other told of label", "~other"}));
}

TEST(Component, DispatchHandsUnknownIdsToTheDefaultHandler) {
    std::vector<std::string> log;
    Watcher w("w", log);
    TMessage seven{7}, eight{8};
    w.Dispatch(seven);
    w.Dispatch(eight);
    EXPECT_EQ(log, (std::vector<std::string>{"w got 7"}));
    EXPECT_THROW(w.Components(0), EListError);
}

TEST(Component, DesigningReachesWhatItOwnsOnlyWhenAsked) {
    // Counts the changes of its designing state.
    struct Designed : TComponent {
        using TComponent::TComponent;
        void DesigningChanged() override { ++changes; }
        int changes = 0;
    };
    auto designing = [](const TComponent& c) { return (c.ComponentState() & csDesigning) != 0; };
    Designed form;
    auto* child = new Designed(&form);
    EXPECT_FALSE(designing(form));  // nothing in the programs is being designed

    form.SetDesigning(true, false);
    EXPECT_TRUE(designing(form));
    EXPECT_FALSE(designing(*child));

    form.SetDesigning(true);  // the form already is: told once only
    EXPECT_TRUE(designing(*child));
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(child->changes, 1);
    auto* added = new TComponent(&form);  // dropped on a designed form
    EXPECT_TRUE(designing(*added));

    form.SetDesigning(false);
    EXPECT_FALSE(designing(form));
    EXPECT_FALSE(designing(*child));
    EXPECT_FALSE(designing(*added));
    EXPECT_EQ(form.changes, 2);
    EXPECT_EQ(child->changes, 2);
}
