#pragma once
// The update window: a list of time-stamped status lines, the start-up check
// box, the download's progress row, and the two flows of an update check:
// the quiet one before the window shows and the interactive one once shown.
#include <QDialog>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "AnsiString.h"
#include "HttpClient.h"
#include "UpdateInputs.h"

namespace Ui {
class TFActualizar;
}
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidgetItem;
class TIniFile;

class TFActualizar : public QDialog {
    Q_OBJECT
public:
    // resultPath receives the stored installer's path.
    TFActualizar(QWidget* owner, TIniFile* configuration, std::string* resultPath, const TUpdateInputs& inputs);
    ~TFActualizar() override;

    // Quiet: true when a newer version exists and the user chose to download it.
    bool CheckForUpdate();
    // Interactive: runs once per showing of the window.
    void RunUpdate();
    // Appends a status line to the window in FActualizar (icon 0 information,
    // 1 error, 4 new version, 5 download with its progress row, -1 continuation).
    static void LogStatus(const AnsiString& text, short icon);
    // The download question: 6 download, 7 no, 0 closed.
    int AskToDownload(TActualizacion* update, const AnsiString& message, const AnsiString& caption);
    bool ShouldCheckOnStart(const std::string& code) const;
    void CollectMachineInfo();
    void cbCheckOnStartClick();
    void acCancelarExecute();

    // Tests: called with the window before it is deleted, shown or not.
    static std::function<void(TFActualizar&)> FinishedHook;

    bool automatic = false;
    bool Busy() const { return busy_; }
    // How many times the interactive flow has started.
    int Runs() const { return runs_; }
    THttpClient IdHTTPDownload;
    AnsiString HostName, MachineDescription;
    std::unique_ptr<Ui::TFActualizar> ui;
    // The progress controls, while a download runs.
    QProgressBar* ProgressBar() const { return progressBar_; }
    QLabel* RateLabel() const { return rateLabel_; }
    QPushButton* CancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void AddProgressRow();
    void RemoveProgressRow();
    void WorkBegin(std::int64_t size);
    void Work(std::int64_t bytes);
    void WriteLastcheck();
    // The offer the flow downloads from: its transfer and status lines go through this window.
    void FollowUpdate(TActualizacion* update);
    AnsiString OfferMessage(const AnsiString& name, const TVersion& offered) const;

    TIniFile* configuration_;
    std::string* resultPath_;
    std::string code_;
    TVersion installed_{0, 0, 0, 0};
    int customer_;
    std::string programFolder_;
    TActualizacion* currentUpdate_ = nullptr;
    bool busy_ = false;
    int runs_ = 0;
    bool closeAfterFlow_ = false;
    bool ranThisShowing_ = false;
    int modalResult_ = QDialog::Rejected;
    // The offer the quiet check's question accepted: downloaded unasked only when it is the same.
    bool accepted_ = false;
    int acceptedVersion_[4] = {};
    AnsiString acceptedUrl_;
    QTreeWidgetItem* progressItem_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* rateLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::int64_t expectedSize_ = -1;
    std::chrono::steady_clock::time_point transferStart_;
};

// The update window while an update check runs, otherwise null.
extern TFActualizar* FActualizar;

// The data module's hook: runs the window for one check and returns the
// stored installer's path ("" when nothing was stored).
std::string RunUpdateFormWindow(const TUpdateInputs& inputs, bool automatic);
