#pragma once
// Replays one generation of "suenlace.dat" on the real main window, offscreen:
// a configuration file, the workbooks per record type (and a lookup
// workbook), the window's options, the column choices of every column dialog
// and the answers to the message boxes. The end-to-end tests and the
// replay_generation program share it; the script format is the JSON that
// ReplayScriptHelp() describes.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Prompt.h"
#include "SysUtils.h"

struct TReplayAnswer {
    std::string Caption;     // empty: any caption
    std::string TextPrefix;  // empty: any text
    TMsgDlgBtn Answer = TMsgDlgBtn::mbOK;
};

// The choices of one column dialog: field caption -> header text as offered
// (case ignored). Cancel gives the dialog up.
struct TReplayColumns {
    bool Cancel = false;
    std::map<std::string, std::string> Choices;
    // Tests only: run while the dialog is open, before it is answered (a user
    // saving a workbook meanwhile).
    std::function<void()> WhileOpen;
};

struct TReplayScript {
    std::string Configuration;             // the configuration file
    bool KeepConfiguration = false;        // column choices written into it, not into a copy
    std::optional<std::string> AppFolder;  // the application folder (output when "Ruta Fichero" is blank)
    std::optional<TDateTime> Today;
    // Record type (rtFactVenta ... rtPlanContable) -> workbook; a type with a workbook is ticked.
    std::map<int, std::string> Workbooks;
    std::string LookupWorkbook;  // fnPlanContable
    // Workbook key ("sales" ... "chart", "lookup") -> a file copied over that
    // chosen workbook after the workbooks are chosen and before generating,
    // as a user saving it meanwhile would.
    std::map<std::string, std::string> ReplaceBeforeGenerate;
    // Record type -> a file copied over that type's chosen workbook while its
    // column dialog is open, before it is answered.
    std::map<int, std::string> ReplaceDuringColumnDialog;
    // Control object name -> value: a text for an edit, true/false for a check
    // box, a list of texts for a list box.
    std::map<std::string, std::vector<std::string>> ListOptions;
    std::map<std::string, std::string> TextOptions;
    std::map<std::string, bool> BoxOptions;
    std::map<int, TReplayColumns> Columns;  // by record type
    std::vector<TReplayAnswer> Answers;     // in the order the boxes come
};

struct TReplayResult {
    std::vector<PromptRequest> Boxes;   // every message box shown, in order
    bool Generated = false;             // the end message was shown
    std::string OutputFile;             // the folder of the configuration + "//suenlace.dat"
    std::vector<std::string> Problems;  // script entries that found nothing to answer
};

// Parses a JSON script; relative paths count from baseFolder. Raises
// Exception with the reason when the script is not valid.
TReplayScript ParseReplayScript(const std::string& json, const std::string& baseFolder);
std::string ReplayScriptHelp();

// Runs the generation with PlanoraData already created (its special folders
// decide where the link writer's own files go). Unscripted boxes get their
// default button; unscripted column dialogs keep the proposal and are accepted.
TReplayResult RunReplay(const TReplayScript& script);

// The column dialog answer the generation uses while `columns` lives (tests
// that drive TFPrincipal directly use it too); one made while another lives
// answers until it goes.
class TScriptedColumnDialogs {
public:
    explicit TScriptedColumnDialogs(std::map<int, TReplayColumns> columns);
    ~TScriptedColumnDialogs();
    // The captions of the dialogs shown, in order.
    const std::vector<std::string>& Shown() const { return shown_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    // The headers each dialog offered, in order.
    const std::vector<std::vector<std::string>>& Offers() const { return offers_; }

private:
    static bool Answer(class TFSeleccionColumnas* dialog);
    std::map<int, TReplayColumns> columns_;
    std::vector<std::string> shown_;
    std::vector<std::string> problems_;
    std::vector<std::vector<std::string>> offers_;
    bool (*previous_)(class TFSeleccionColumnas*);
    TScriptedColumnDialogs* outer_;  // one made inside another answers until it goes
};
