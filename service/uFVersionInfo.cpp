/*
 * Builds the window from its designed form and attaches each of its eleven labels to the window's
 * own version-information component.
 */
#include "uFVersionInfo.h"

#include "ui_uFVersionInfo.h"

TFVersionInfo::TFVersionInfo(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFVersionInfo>()) {
    ui_->setupUi(this);
    // The key is set before attaching, so the refresh that SetVersionInfo makes already shows it.
    ui_->lbTelefono->SetStringEntry("Telefono");
    VersionInfo1_.SetEnabled(true);
    for (TCustomVersionInfoLabel* label : Labels()) label->SetVersionInfo(&VersionInfo1_);
}

TFVersionInfo::~TFVersionInfo() = default;

std::vector<TCustomVersionInfoLabel*> TFVersionInfo::Labels() const {
    return {ui_->lbComments,     ui_->lbCompanyName,    ui_->lbFileDescription, ui_->lbFileVersion,
            ui_->lbInternalName, ui_->lbLegalCopyright, ui_->lbLegalTrademarks, ui_->lbOriginalFileName,
            ui_->lbProductName,  ui_->lbProductVersion, ui_->lbTelefono};
}
