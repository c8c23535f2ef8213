/*
 * Replays one generation of the link file on a real main window from a JSON script.
 * ParseReplayScript turns the text into a TReplayScript. RunReplay then installs TReplayPrompts,
 * which answers message boxes in script order, and TScriptedColumnDialogs, which answers column
 * dialogs by record type. Both stay installed while RunReplay drives the window: it ticks types,
 * loads workbooks, sets controls, optionally copies files over chosen workbooks, and presses
 * generate. Both answerers hook into process-wide state (the prompt service,
 * TFPrincipal::ShowColumnDialog, `current`, FPrincipal and the test clock), so the steps must run
 * in this order and be undone in reverse.
 */
#include "GenerationReplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "Classes.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "PlanoraData.h"
#include "PrincipalLogic.h"
#include "uFPrincipal.h"
#include "uFSeleccionColumnas.h"

namespace {

// Indexed by record type: TypeOfKey returns the position of a key here, and RunReplay's messages
// name a type by its entry.
const char* const kTypeKeys[RecordTypeCount] = {"sales", "purchases", "capital_goods", "journal", "chart"};
// Compared exactly with a dialog's window title in Answer to find its record type, in the same
// order as kTypeKeys.
const char* const kDialogCaptions[RecordTypeCount] = {
    "Asignación Columnas Excel - Facturas de Venta", "Asignación Columnas Excel - Facturas de Compra",
    "Asignación Columnas Excel - Bienes de inversión", "Asignación Columnas Excel - Libro Diario",
    "Asignación Columnas Excel - Plan Contable"};

// A key that is not listed throws; ParseReplayScript rewraps that message with its "Guion no
// válido: " prefix.
int TypeOfKey(const std::string& key) {
    for (int t = 0; t < RecordTypeCount; ++t)
        if (key == kTypeKeys[t]) return t;
    throw Exception("Tipo de registro desconocido en el guion: " + key);
}

// Matches the bare button name or the name with "mb" in front, case ignored: "yes", "Yes" and
// "mbYes" all give mbYes. Only these seven buttons can be scripted; any other name throws.
TMsgDlgBtn ButtonOfName(const std::string& name) {
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel,
                         TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}) {
        std::string n = ButtonName(b);  // "Yes"
        if (SameText(name, n) || SameText(name, "mb" + n)) return b;
    }
    throw Exception("Botón desconocido en el guion: " + name);
}

// A relative path is joined onto base and an absolute one is kept. With an empty base, a relative
// path stays relative to the current folder. lexically_normal folds "." and ".." without touching
// the disk: base "/s/t" with "../a.xlsx" gives "/s/a.xlsx".
std::string PathFrom(const std::string& base, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative() && !base.empty()) p = std::filesystem::path(base) / p;
    return p.lexically_normal().string();
}

// Answers boxes from the script in order; a box the next entry does not fit
// gets its default button.
class TReplayPrompts : public IPromptService {
public:
    // Registers itself as the prompt service on construction and clears it on destruction, so it
    // answers boxes only while it is in scope.
    explicit TReplayPrompts(std::vector<TReplayAnswer> answers) : answers_(std::move(answers)) {
        SetPromptService(this);
    }
    ~TReplayPrompts() override { SetPromptService(nullptr); }
    // Each box is recorded. The next scripted answer is used only if its caption is empty or equal
    // and the text starts with its prefix. Otherwise the box gets its default button and the
    // answer waits for a later box, so one mismatch shifts nothing but that box.
    TMsgDlgBtn Show(const PromptRequest& r) override {
        shown.push_back(r);
        if (next_ < answers_.size()) {
            const TReplayAnswer& a = answers_[next_];
            if ((a.Caption.empty() || a.Caption == r.Caption) &&
                r.Text.compare(0, a.TextPrefix.size(), a.TextPrefix) == 0) {
                ++next_;
                return a.Answer;
            }
        }
        return r.DefaultButton;
    }
    // Lists every answer from the first unconsumed one on; one answer that never matched also
    // blocks all answers after it.
    std::vector<std::string> Unused() const {
        std::vector<std::string> out;
        for (std::size_t i = next_; i < answers_.size(); ++i)
            out.push_back("Respuesta sin usar: " + answers_[i].Caption + " / " + answers_[i].TextPrefix);
        return out;
    }
    std::vector<PromptRequest> shown;

private:
    std::vector<TReplayAnswer> answers_;
    std::size_t next_ = 0;
};

// Written beside the chosen workbook and renamed over it, as spreadsheet programs save.
void ReplaceChosenWorkbook(const std::string& from, const std::string& to) {
    // The temporary file sits beside the target, so the rename stays within one folder. A failed
    // copy or rename throws.
    const std::string temporary = to + ".replay-tmp";
    if (!CopyFile(from, temporary) || !RenameFile(temporary, to))
        throw Exception("No se puede copiar " + from + " sobre " + to);
}

// The live TScriptedColumnDialogs. The static Answer hook carries no object, so it reaches its
// state through this.
TScriptedColumnDialogs* current = nullptr;

}  // namespace

// Saves the hook and the instance it replaces, so instances nest like a stack. They must be
// destroyed in the reverse order of construction for each destructor to restore the right pair.
TScriptedColumnDialogs::TScriptedColumnDialogs(std::map<int, TReplayColumns> columns)
    : columns_(std::move(columns)), previous_(TFPrincipal::ShowColumnDialog), outer_(current) {
    current = this;
    TFPrincipal::ShowColumnDialog = &TScriptedColumnDialogs::Answer;
}

TScriptedColumnDialogs::~TScriptedColumnDialogs() {
    TFPrincipal::ShowColumnDialog = previous_;
    current = outer_;
}

// The first row's combo items are recorded as the headers this dialog offers. With no rows, an
// empty list is recorded.
bool TScriptedColumnDialogs::Answer(TFSeleccionColumnas* dialog) {
    TScriptedColumnDialogs& self = *current;
    const std::string caption = dialog->windowTitle().toStdString();
    self.shown_.push_back(caption);
    std::vector<std::string> offers;
    if (dialog->RowCount() > 0)
        for (int i = 0; i < dialog->RowCombo(0)->count(); ++i)
            offers.push_back(dialog->RowCombo(0)->itemText(i).toStdString());
    self.offers_.push_back(offers);
    int type = -1;
    for (int t = 0; t < RecordTypeCount; ++t)
        if (caption == kDialogCaptions[t]) type = t;
    // A title that is not in kDialogCaptions leaves type -1, which has no entry, so the dialog is
    // accepted with its own proposal.
    auto it = self.columns_.find(type);
    if (it != self.columns_.end()) {
        // Runs after the dialog has read the workbook's headers and before any choice is made, so
        // a file copied here is not what the dialog offers.
        if (it->second.WhileOpen) it->second.WhileOpen();
        // Cancel returns false without pressing accept; choices are ignored.
        if (it->second.Cancel) return false;
        // Fields are matched to row labels exactly. A field or header that is not found is logged
        // as a problem and skipped, so that row keeps the dialog's proposal.
        for (const auto& [field, header] : it->second.Choices) {
            int row = -1;
            for (int i = 0; i < dialog->RowCount(); ++i)
                if (dialog->RowLabel(i)->text().toStdString() == field) row = i;
            if (row < 0) {
                self.problems_.push_back(caption + ": no hay campo " + field);
                continue;
            }
            QComboBox* combo = dialog->RowCombo(row);
            int index = -1;
            // Header comparison ignores case, and the first matching item wins.
            for (int i = 0; i < combo->count() && index < 0; ++i)
                if (SameText(combo->itemText(i).toStdString(), header)) index = i;
            if (index < 0) self.problems_.push_back(caption + ": no hay columna '" + header + "' para " + field);
            else combo->setCurrentIndex(index);
        }
    }
    dialog->bbAceptarClick();
    return true;
}

// Any nlohmann::json error or Exception inside is rethrown as Exception with "Guion no válido: "
// in front. Only "configuration" is required; at() throws when it is missing.
TReplayScript ParseReplayScript(const std::string& text, const std::string& base) {
    TReplayScript s;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
        if (!j.is_object()) throw Exception("el guion no es un objeto JSON");
        s.Configuration = PathFrom(base, j.at("configuration").get<std::string>());
        s.KeepConfiguration = j.value("keep_configuration", false);
        if (j.contains("app_folder")) s.AppFolder = PathFrom(base, j["app_folder"].get<std::string>());
        if (j.contains("today")) {
            std::string d = j["today"].get<std::string>();
            int y = 0, m = 0, dd = 0;
            TDateTime t = 0;
            // "today" must be three dash-separated numbers forming a real date: "2025-02-30"
            // passes the scan but fails TryEncodeDate.
            if (std::sscanf(d.c_str(), "%d-%d-%d", &y, &m, &dd) != 3 || !TryEncodeDate(y, m, dd, t))
                throw Exception("fecha no válida en \"today\": " + d);
            s.Today = t;
        }
        if (j.contains("workbooks")) {
            for (const auto& [key, value] : j["workbooks"].items()) {
                std::string path = PathFrom(base, value.get<std::string>());
                if (key == "lookup") s.LookupWorkbook = path;
                else s.Workbooks[TypeOfKey(key)] = path;
            }
        }
        if (j.contains("replace_before_generate")) {
            for (const auto& [key, value] : j["replace_before_generate"].items()) {
                // Checks the key now, so an unknown type fails at parse time. The string key is
                // kept because "lookup" is no record type.
                if (key != "lookup") TypeOfKey(key);
                s.ReplaceBeforeGenerate[key] = PathFrom(base, value.get<std::string>());
            }
        }
        if (j.contains("replace_during_column_dialog")) {
            for (const auto& [key, value] : j["replace_during_column_dialog"].items())
                s.ReplaceDuringColumnDialog[TypeOfKey(key)] = PathFrom(base, value.get<std::string>());
        }
        if (j.contains("options")) {
            for (const auto& [name, value] : j["options"].items()) {
                // An integer becomes text, so 2 sets an edit to "2". Floats, null and objects
                // throw.
                if (value.is_boolean()) s.BoxOptions[name] = value.get<bool>();
                else if (value.is_array()) s.ListOptions[name] = value.get<std::vector<std::string>>();
                else if (value.is_string()) s.TextOptions[name] = value.get<std::string>();
                else if (value.is_number_integer()) s.TextOptions[name] = std::to_string(value.get<long long>());
                else throw Exception("valor no válido para la opción " + name);
            }
        }
        if (j.contains("columns")) {
            for (const auto& [key, value] : j["columns"].items()) {
                TReplayColumns c;
                // Only the string "cancel" cancels. Any other string fails at get<map> with a JSON
                // error.
                if (value.is_string() && value.get<std::string>() == "cancel") c.Cancel = true;
                else c.Choices = value.get<std::map<std::string, std::string>>();
                s.Columns[TypeOfKey(key)] = c;
            }
        }
        if (j.contains("answers")) {
            for (const auto& a : j["answers"]) {
                TReplayAnswer r;
                r.Caption = a.value("caption", "");
                r.TextPrefix = a.value("text", "");
                // An answer without "answer" presses OK.
                r.Answer = ButtonOfName(a.value("answer", "OK"));
                s.Answers.push_back(r);
            }
        }
    } catch (const nlohmann::json::exception& e) {
        throw Exception(std::string("Guion no válido: ") + e.what());
    } catch (const Exception& e) {
        throw Exception("Guion no válido: " + e.Message());
    }
    return s;
}

TReplayResult RunReplay(const TReplayScript& s) {
    if (!PlanoraData) throw Exception("No hay módulo de datos");
    TReplayResult result;
    if (!FileExists(s.Configuration)) throw Exception("No existe la configuración " + s.Configuration);
    std::string config = s.Configuration;
    // The copy goes into the program's configuration folder under the same file name, overwriting
    // any file already there.
    if (!s.KeepConfiguration) {
        // A copy beside the program's configurations: the column choices go there.
        config = PlanoraData->ConfigFolder + "/" + std::filesystem::path(s.Configuration).filename().string();
        WriteFileBytes(config, ReadFileBytes(s.Configuration));
    }
    PlanoraData->ConfigIni = std::make_unique<TIniFile>(config);
    if (s.AppFolder) PlanoraData->AppFolder = IncludeTrailingPathDelimiter(*s.AppFolder);
    // Noon of the scripted day.
    if (s.Today) SetClockForTests(*s.Today + 0.5);

    // Saved while the dialog is open: the dialog offers the headers of the
    // workbook as it was, the generation reads it as it is now.
    std::map<int, TReplayColumns> columns = s.Columns;
    std::vector<std::string> notReplaced;
    // Each entry needs a chosen workbook of that type. Until its dialog runs the copy, its key
    // stays in notReplaced. columns[t] creates an entry if the script had none, so that dialog
    // copies the file and then accepts its proposal.
    for (const auto& [t, from] : s.ReplaceDuringColumnDialog) {
        const auto chosen = s.Workbooks.find(t);
        if (chosen == s.Workbooks.end())
            throw Exception(std::string("No hay libro elegido para ") + kTypeKeys[t] +
                            " en \"replace_during_column_dialog\"");
        notReplaced.push_back(kTypeKeys[t]);
        // notReplaced is declared before dialogs, so it outlives the lambdas that hold a reference
        // to it.
        columns[t].WhileOpen = [from = from, to = chosen->second, key = std::string(kTypeKeys[t]), &notReplaced] {
            ReplaceChosenWorkbook(from, to);
            std::erase(notReplaced, key);
        };
    }
    // Both answerers stay in scope until RunReplay returns, so they also cover the window's
    // teardown at the end of the inner block.
    TReplayPrompts prompts(s.Answers);
    TScriptedColumnDialogs dialogs(std::move(columns));
    {
        // The window lives only in this block and is destroyed before the clock is reset and the
        // results are read. FPrincipal points at it meanwhile and is then restored.
        auto window = std::make_unique<TFPrincipal>();
        TPlanoraHost* previousHost = FPrincipal;
        FPrincipal = window.get();
        auto* tabs = window->findChild<QTabWidget*>("PageControl1");
        // Each type is ticked exactly when the script gives it a workbook.
        for (int t = 0; t < RecordTypeCount; ++t) {
            bool wanted = s.Workbooks.count(t) > 0;
            // Clicked like the user does, so the separate-VAT boxes follow.
            if (window->TypeBox(t)->isChecked() != wanted) window->TypeBox(t)->click();
        }
        // LoadWorkbookForActiveTab loads into the current tab, so the type's tab is made current
        // first.
        for (const auto& [t, path] : s.Workbooks) {
            tabs->setCurrentWidget(window->TypeTab(t));
            window->LoadWorkbookForActiveTab(path);
        }
        if (!s.LookupWorkbook.empty())
            window->findChild<QLineEdit*>("fnPlanContable")->setText(QString::fromStdString(s.LookupWorkbook));
        // Controls are found by object name, and a name with no control of that kind throws.
        // Options are applied after the workbooks are loaded.
        for (const auto& [name, value] : s.BoxOptions) {
            auto* box = window->findChild<QCheckBox*>(QString::fromStdString(name));
            if (!box) throw Exception("No hay casilla " + name);
            box->setChecked(value);
        }
        for (const auto& [name, value] : s.TextOptions) {
            auto* edit = window->findChild<QLineEdit*>(QString::fromStdString(name));
            if (!edit) throw Exception("No hay campo de texto " + name);
            edit->setText(QString::fromStdString(value));
        }
        for (const auto& [name, items] : s.ListOptions) {
            auto* list = window->findChild<QListWidget*>(QString::fromStdString(name));
            if (!list) throw Exception("No hay lista " + name);
            list->clear();
            for (const std::string& i : items) list->addItem(QString::fromStdString(i));
        }
        for (const auto& [key, from] : s.ReplaceBeforeGenerate) {
            // For "lookup", find(-1) gives end and the lookup workbook is the target. An unchosen
            // type leaves the target empty, which throws.
            const auto chosen = s.Workbooks.find(key == "lookup" ? -1 : TypeOfKey(key));
            const std::string to = key == "lookup"               ? s.LookupWorkbook
                                   : chosen != s.Workbooks.end() ? chosen->second
                                                                 : std::string();
            if (to.empty()) throw Exception("No hay libro elegido para " + key + " en \"replace_before_generate\"");
            ReplaceChosenWorkbook(from, to);
        }
        prompts.shown.clear();  // only the generation's boxes count
        // The generation, with its boxes and column dialogs, runs within this call, as the tests
        // also rely on.
        window->ToolButton2Click();
        FPrincipal = previousHost;
    }
    if (s.Today) SetClockForTests(std::nullopt);

    result.Boxes = prompts.shown;
    for (const PromptRequest& r : result.Boxes)
        if (r.Caption == "Proceso finalizado") result.Generated = true;
    result.OutputFile = PlanoraData->ConfigIni->ReadString("GENERAL", "Ruta Fichero", "");
    // A blank or all-space "Ruta Fichero" falls back to the application folder. A folder "/out"
    // gives "/out//suenlace.dat".
    if (Trim(result.OutputFile).empty()) result.OutputFile = PlanoraData->AppFolder;
    result.OutputFile += "//suenlace.dat";
    // Problems gathers, in order: unmatched dialog fields and headers, unused answers, and files
    // that were never copied during a dialog.
    result.Problems = dialogs.Problems();
    for (const std::string& p : prompts.Unused()) result.Problems.push_back(p);
    for (const std::string& key : notReplaced)
        result.Problems.push_back("Sin copiar: no se abrió el diálogo de columnas de " + key +
                                  " (\"replace_during_column_dialog\")");
    return result;
}

// The keys and defaults described here are the ones ParseReplayScript reads; a change to either
// needs the other.
std::string ReplayScriptHelp() {
    return R"(The script is one JSON object; paths are relative to the script's folder.

  "configuration"       the configuration file (an ini file as the program writes it)
  "keep_configuration"  true: the column dialogs write into that file; default: into a copy
  "app_folder"          the application folder, where "suenlace.dat" goes when "Ruta Fichero"
                        is blank (default: the current folder)
  "today"               the program's date, "yyyy-mm-dd" (default: the real date)
  "workbooks"           {"sales"|"purchases"|"capital_goods"|"journal"|"chart": file, "lookup": file}
                        a record type with a workbook is ticked, the others are not
  "replace_before_generate"
                        {key as in "workbooks": file}: after the workbooks are chosen and before
                        generating, each file is copied over that chosen workbook
  "replace_during_column_dialog"
                        {record type as in "workbooks": file}: while that type's column dialog is
                        open (after it has read the headers, before it is answered), the file is
                        copied over that chosen workbook, as a user saving it meanwhile would
  "options"             {control name: value} of the main window: a text for an edit
                        ("edPrimeraFilaDatosFactVenta": "2", "eA3_NumeroEmpresa": "1"),
                        true/false for a check box ("cbRegistroIvaVenta": true),
                        a list of texts for a list box ("lbContenidoAsientos": ["CIERRE"])
  "columns"             {record type: {field caption: header as offered} or "cancel"};
                        fields left out keep what the dialog proposes; every dialog is accepted
                        unless it says "cancel"
  "answers"             [{"caption": ..., "text": start of the text, "answer": "Yes"|"No"|"OK"|"Cancel"}]
                        in the order the boxes come; a box the next answer does not fit gets its
                        default button

Example:
  {"configuration": "config.ini", "app_folder": ".",
   "workbooks": {"sales": "ventas.xlsx", "lookup": "plan.xlsx"},
   "options": {"edPrimeraFilaDatosFactVenta": "2"},
   "columns": {"sales": {"FECHA": "Fecha", "Nº FACTURA": "Factura", "IMPORTE TOTAL": "Total"}},
   "answers": [{"caption": "Advertencia", "answer": "Yes"}]}
)";
}
