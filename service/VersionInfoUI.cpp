#include "VersionInfoUI.h"

#include <utility>

namespace {
void Send(TAppVersionInfo* component, std::uint32_t id, TComponent* control) {
    TCMVersionInfoUi message;
    message.Msg = id;
    message.Sender = control;
    component->Dispatch(message);
}
}  // namespace

TCustomVersionInfoLabel::TCustomVersionInfoLabel(QWidget* parent) : QLabel(parent) {
    // Version texts are shown as they stand: no markup, no shortcut marks.
    setTextFormat(Qt::PlainText);
}

TCustomVersionInfoLabel::~TCustomVersionInfoLabel() {
    // Detached while this object is still whole, so the component never
    // reaches it again; no refresh and no virtual call on the way out.
    destroying_ = true;
    if (TAppVersionInfo* component = std::exchange(versionInfo_, nullptr)) {
        RemoveFreeNotification(component);
        Send(component, CM_VERSIONINFOUIDETACH, this);
    }
}

void TCustomVersionInfoLabel::SetVersionInfo(TAppVersionInfo* value) {
    if (value == versionInfo_) return;
    if (TAppVersionInfo* old = versionInfo_) {
        Send(old, CM_VERSIONINFOUIDETACH, this);
        RemoveFreeNotification(old);
    }
    versionInfo_ = value;
    if (value) {
        // Told when the component goes, whoever owns it.
        FreeNotification(value);
        Send(value, CM_VERSIONINFOUIATTACH, this);
    }
    UpdateLabelContent();
}

void TCustomVersionInfoLabel::Dispatch(TMessage& message) {
    if (message.Msg == CM_VERSIONINFOCHANGE) CMVersionInfoChange(static_cast<TCMVersionInfoUi&>(message));
    else TComponent::Dispatch(message);
}

void TCustomVersionInfoLabel::CMVersionInfoChange(TCMVersionInfoUi&) { UpdateLabelContent(); }

void TCustomVersionInfoLabel::DesigningChanged() { UpdateLabelContent(); }

void TCustomVersionInfoLabel::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // A component that is going away is not sent the detach message; a second
    // notice about it finds nothing to clear.
    if (operation == TOperation::opRemove && component && component == versionInfo_) {
        versionInfo_ = nullptr;
        UpdateLabelContent();
    }
}

void TCustomVersionInfoLabel::setBuddy(QWidget* buddy) {
    QLabel::setBuddy(buddy);
    UpdateLabelContent();
}

void TCustomVersionInfoLabel::UpdateLabelContent() {
    if (destroying_) return;
    QString text = QString::fromStdString(GetLabelText());
    // With a buddy Qt hides a single "&" as a shortcut mark; doubled, it shows.
    if (buddy()) text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(text);
    adjustSize();
}

std::string TCustomVersionInfoLabel::GetLabelText() const {
    bool designing = (ComponentState() & csDesigning) != 0;
    if (!versionInfo_) return designing ? "(Assign VersionInfo property)" : "";
    std::string text = GetVersionLabelText();
    if (text.empty() && designing) return "(No VersionInfo data)";
    return text;
}

void TVersionInfoGenericLabel::SetStringEntry(const std::string& value) {
    stringEntry_ = value;
    UpdateLabelContent();
}

std::string TVersionInfoGenericLabel::GetVersionLabelText() const {
    if (stringEntry_.empty()) return "(Undefined generic entry)";
    return VersionInfo()->QueryStringValue(stringEntry_);
}
