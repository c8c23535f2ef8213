#pragma once
// The version-information labels: each shows one string entry of a
// TAppVersionInfo and refreshes itself whenever that component re-reads or
// clears its data. A label attaches to its component with one message and
// detaches with another; it is told when the component goes, whoever owns
// either of them.
#include <QLabel>
#include <string>

#include "Component.h"
#include "VersionInfoComponent.h"

class TCustomVersionInfoLabel : public QLabel, public TComponent {
    Q_OBJECT
public:
    // The parent widget owns the label; it has no component owner.
    explicit TCustomVersionInfoLabel(QWidget* parent = nullptr);
    // Detaches from its component first, refreshing nothing on the way out.
    ~TCustomVersionInfoLabel() override;

    TAppVersionInfo* VersionInfo() const { return versionInfo_; }
    // Detaches from the current component, attaches to the new one (or to
    // none) and refreshes; nothing when it is the current one.
    void SetVersionInfo(TAppVersionInfo* value);

    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    // Qt takes an "&" for a shortcut mark once a label has a buddy: set the
    // buddy here, so that the text still shows every "&" as it stands.
    void setBuddy(QWidget* buddy);

protected:
    // Fetches the text again and lets the label take its size.
    void UpdateLabelContent();
    void CMVersionInfoChange(TCMVersionInfoUi& message);
    // The designer's placeholders come and go with the designing state.
    void DesigningChanged() override;
    // The text shown: the entry, or the designer's placeholders.
    virtual std::string GetLabelText() const;
    // The entry this kind shows; called only while a component is set.
    virtual std::string GetVersionLabelText() const = 0;

private:
    TAppVersionInfo* versionInfo_ = nullptr;
    bool destroying_ = false;
};

class TVersionInfoCommentsLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetComments(); }
};

class TVersionInfoCompanyNameLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetCompanyName(); }
};

class TVersionInfoFileDescriptionLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetFileDescription(); }
};

class TVersionInfoFileVersionLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetFileVersion(); }
};

class TVersionInfoInternalNameLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetInternalName(); }
};

class TVersionInfoLegalCopyrightLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetLegalCopyright(); }
};

class TVersionInfoLegalTrademarksLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetLegalTrademarks(); }
};

class TVersionInfoOriginalFileNameLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetOriginalFileName(); }
};

class TVersionInfoProductNameLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetProductName(); }
};

class TVersionInfoProductVersionLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

protected:
    std::string GetVersionLabelText() const override { return VersionInfo()->GetProductVersion(); }
};

// Shows the key that StringEntry names, taken as it stands (not trimmed).
class TVersionInfoGenericLabel : public TCustomVersionInfoLabel {
    Q_OBJECT
public:
    using TCustomVersionInfoLabel::TCustomVersionInfoLabel;

    const std::string& StringEntry() const { return stringEntry_; }
    void SetStringEntry(const std::string& value);

protected:
    std::string GetVersionLabelText() const override;

private:
    std::string stringEntry_;
};
