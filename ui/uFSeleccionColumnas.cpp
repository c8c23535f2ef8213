/*
 * Builds a modal dialog with one row per field of a template, each row a bold caption over a combo
 * box that offers the workbook's header texts, so the user can pick the column that feeds each
 * field. A TColumnAssignment holds the fields, headers and selections. rows_ holds the widgets in
 * the same order as its Rows(), so index i of one always matches index i of the other. After
 * building the rows, the constructor may load a saved assignment from the data module's ConfigIni,
 * and then FlowRows lays the visible rows out. On Aceptar the combo indexes are copied back into
 * the assignment and saved before the dialog accepts.
 */
#include "uFSeleccionColumnas.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>

#include "PlanoraData.h"
#include "PlanoraHost.h"
#include "Plantillas.h"
#include "Prompt.h"
#include "QtApplication.h"
#include "uFPrincipal.h"
#include "ui_uFSeleccionColumnas.h"

TFSeleccionColumnas* FSeleccionColumnas = nullptr;

namespace {
// The class library's default panel size, which every row keeps.
constexpr int RowWidth = 185;
constexpr int RowHeight = 41;
constexpr int RowPadding = 10;

// With no main window all three boxes keep their TVatRegisterBoxes defaults, and Bienes is filled
// only when the main window is a TFPrincipal.
TVatRegisterBoxes MainWindowBoxes() {
    TVatRegisterBoxes boxes;
    if (FPrincipal) {
        boxes.Venta = FPrincipal->cbRegistroIvaVenta();
        boxes.Compra = FPrincipal->cbRegistroIvaCompra();
        if (auto* main = dynamic_cast<TFPrincipal*>(FPrincipal)) boxes.Bienes = main->cbRegistroIvaBienes();
    }
    return boxes;
}
}  // namespace

TFSeleccionColumnas::TFSeleccionColumnas(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFSeleccionColumnas>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // 379 is also the wrap width in FlowRows and the width FormActivate resizes to, so the three
    // must change together.
    setFixedWidth(379);
    connect(ui->bbAceptar, &QPushButton::clicked, this, [this] { bbAceptarClick(); });
    connect(ui->bbCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

namespace {
std::vector<std::string> NormalisedTexts(const TStringList& headers) {
    std::vector<std::string> offers;
    // Normalised here too, so that no line break of a cell reaches the list or the file.
    for (int i = 0; i < headers.Count(); ++i) offers.push_back(columns::NormaliseHeaderText(headers[i]));
    return offers;
}
}  // namespace

TFSeleccionColumnas::TFSeleccionColumnas(QWidget* owner, TPlantillaPlanora* templ, const TStringList& headers)
    : TFSeleccionColumnas(owner, templ, columns::THeaderList(NormalisedTexts(headers))) {}

TFSeleccionColumnas::TFSeleccionColumnas(QWidget* owner, TPlantillaPlanora* templ, columns::THeaderList headers)
    : TFSeleccionColumnas(owner) {
    THourglass hourglass;
    // Removing the designer's sample row leaves only the generated rows in FlowPanel1, and
    // clearing the pointer keeps later code from touching the freed widget.
    delete ui->FlowPanel2;  // the sample row of the form
    ui->FlowPanel2 = nullptr;
    Template = templ;
    TStringList names = Template->GetFieldNames();
    std::vector<std::string> fields;
    for (int i = 0; i < names.Count(); ++i) fields.push_back(names[i]);
    assignment_ = std::make_unique<TColumnAssignment>(Template->GetTemplateName().ToUtf8(), fields, std::move(headers),
                                                      MainWindowBoxes());
    // One list of the shown texts for every row: a copy per combo box, each
    // measuring its items, made a dialog over a wide header row take minutes
    // and gigabytes.
    QStringList items;
    const columns::THeaderList& offers = assignment_->Headers();
    items.reserve(static_cast<qsizetype>(offers.size()));
    for (std::size_t i = 0; i < offers.size(); ++i) items << QString::fromStdString(offers.Shown(i));
    // The dialog owns this one model and every combo box is given it, so all rows share a single
    // item list instead of a copy each.
    auto* shared = new QStringListModel(items, this);
    int comboHeight = -1;

    for (const TColumnAssignment::Row& row : assignment_->Rows()) {
        auto* panel = new QWidget(ui->FlowPanel1);
        auto* label = new QLabel(QString::fromStdString(row.Caption), panel);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* combo = new QComboBox(panel);
        // The box is as wide as its row, whatever its items.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(10);
        if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
        combo->setModel(shared);
        // Index -1 shows an empty box, and a row left that way is stored as -1 by bbAceptarClick.
        combo->setCurrentIndex(-1);
        combo->installEventFilter(this);
        // Measured once on the first combo box; every box has the same model and settings, so
        // later rows reuse the height.
        if (comboHeight < 0) comboHeight = combo->sizeHint().height();
        label->setGeometry(RowPadding, 0, RowWidth - RowPadding, label->sizeHint().height());
        combo->setGeometry(RowPadding, label->sizeHint().height() + 1, RowWidth - RowPadding - 4, comboHeight);
        // QRect::bottom() is top + height - 1, so a label 16 high puts the combo at 17, a combo 22
        // high ends at 17 + 22 - 1 = 38, and the panel is max(41, 38 + 3) = 41 high.
        panel->setFixedSize(RowWidth, std::max(RowHeight, combo->geometry().bottom() + 3));
        // Hidden rows keep their place in rows_ and in the assignment so indexes still match, but
        // FlowRows skips them.
        panel->setVisible(!row.Hidden);
        rows_.push_back({panel, label, combo});
    }

    if (assignment_->HasSavedSection(*PlanoraData->ConfigIni)) {
        TMsgDlgBtn answer =
            ShowMessageBox("¿Cargar configuración existente?", windowTitle().toStdString(), TMsgDlgType::mtConfirmation,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbNo);
        // Only Yes loads the saved lines, while No and Cancel both leave every box empty.
        if (answer == TMsgDlgBtn::mbYes) {
            const std::vector<columns::TColumnLine> saved = assignment_->SavedLines(*PlanoraData->ConfigIni);
            assignment_->Propose(saved);
            // Propose fills Selected of each assignment row, which becomes the combo index of the
            // row at the same position.
            for (std::size_t i = 0; i < rows_.size(); ++i)
                rows_[i].Combo->setCurrentIndex(assignment_->Rows()[i].Selected);
            // Accepted as shown, such a field would be empty in every record.
            const std::string unfound = assignment_->UnfoundMessage(saved);
            if (!unfound.empty()) ShowMessageBox(unfound, windowTitle().toStdString(), TMsgDlgType::mtWarning);
        }
    }
    FlowRows();
}

TFSeleccionColumnas::~TFSeleccionColumnas() {
    // Another dialog may have replaced the global since, so it is cleared only while it still
    // points here.
    if (FSeleccionColumnas == this) FSeleccionColumnas = nullptr;
}

QWidget* TFSeleccionColumnas::FlowPanel1() const { return ui->FlowPanel1; }

void TFSeleccionColumnas::FlowRows() {
    // With rows 185 wide and a width of 379, two rows fit per line, because the third would start
    // at x = 370 and end at 555, so it wraps to x = 0 one line lower.
    int width = std::max(RowWidth, 379);
    int x = 0, y = 0, lineHeight = 0;
    for (const RowWidgets& r : rows_) {
        if (r.Panel->isHidden()) continue;
        // The x > 0 test keeps a row wider than the dialog on a line of its own instead of
        // wrapping before the first row of a line.
        if (x > 0 && x + r.Panel->width() > width) {
            x = 0;
            y += lineHeight;
            lineHeight = 0;
        }
        r.Panel->move(x, y);
        x += r.Panel->width();
        lineHeight = std::max(lineHeight, r.Panel->height());
    }
    // With no visible rows the panel height is 0.
    ui->FlowPanel1->setFixedHeight(y + lineHeight);
}

void TFSeleccionColumnas::bbAceptarClick() {
    // The plain form has no assignment, so it accepts without saving anything.
    if (assignment_) {
        for (std::size_t i = 0; i < rows_.size(); ++i) assignment_->Rows()[i].Selected = rows_[i].Combo->currentIndex();
        assignment_->Save(*PlanoraData->ConfigIni);
    }
    accept();
}

void TFSeleccionColumnas::FormActivate() {
    // The height follows the rows already placed by FlowRows, which the constructor runs before
    // the dialog can be shown.
    resize(379, ui->FlowPanel1->height() + 80);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFSeleccionColumnas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

bool TFSeleccionColumnas::eventFilter(QObject* watched, QEvent* event) {
    // Space selects the first header in the box, and the event still goes on to the base filter,
    // so the combo box also receives it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
        if (auto* combo = qobject_cast<QComboBox*>(watched)) combo->setCurrentIndex(0);
    return QDialog::eventFilter(watched, event);
}
