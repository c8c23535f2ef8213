#pragma once
// The window of brivonappsvc: one label of each kind over the program's own
// version information, each beside the name of the key it shows.
#include <QWidget>
#include <memory>
#include <vector>

#include "VersionInfoComponent.h"
#include "VersionInfoUI.h"

namespace Ui {
class TFVersionInfo;
}

class TFVersionInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFVersionInfo(QWidget* parent = nullptr);
    ~TFVersionInfo() override;

    // Enabled, with an empty file name: it reads this program's own file.
    TAppVersionInfo* VersionInfo1() { return &VersionInfo1_; }
    // The labels in the order the window shows them.
    std::vector<TCustomVersionInfoLabel*> Labels() const;
    const Ui::TFVersionInfo& Form() const { return *ui_; }

private:
    std::unique_ptr<Ui::TFVersionInfo> ui_;
    // Declared after the form: it goes first, and tells the labels, which
    // their parent deletes afterwards.
    TAppVersionInfo VersionInfo1_;
};
