#pragma once
// The settings of a report-parameter panel: the report objects it works with,
// the panel that is to receive its controls, margins, fonts and the event that
// asks the holder for a parameter's value. Only the settings exist; no panel
// is built from them.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "Classes.h"
#include "Component.h"
#include "Crpe.h"
#include "Graphics.h"

// Asks the holder for a value of the named parameter.
using TOnSearchParamValue = std::function<std::string(TComponent* sender, const std::string& paramName)>;

class TReportFilter : public TComponent {
public:
    explicit TReportFilter(TComponent* owner = nullptr) : TComponent(owner) {}

    TCrpe* CRPE = nullptr;
    // The report engine's automation application and viewer: there is none on
    // Linux; kept so that a holder can carry them.
    void* CrystalApplication = nullptr;
    void* CrystalActiveXReportViewer = nullptr;
    TOnSearchParamValue OnSearchParamValue;
    QPointer<QWidget> OwnerPanel;
    const TFont& LabelFont() const { return labelFont_; }
    const TFont& EditFont() const { return editFont_; }
    // The caller keeps its font; the filter copies it.
    void SetLabelFont(const TFont& font) { labelFont_.Assign(font); }
    void SetEditFont(const TFont& font) { editFont_.Assign(font); }
    int TopMargin = 30;
    int LeftMargin = 15;
    int LabelWidth = 150;
    int EditMargin = 10;

private:
    TFont labelFont_;
    TFont editFont_;
    TStringList list_;  // unused, as the panel it was for is not built
};
