/*
 * Shows the chooser service's requests as Qt file dialogs. ToQtFilter rewrites the library's
 * "name|patterns|..." filter text into Qt's filter syntax, and MakeFileDialog builds a dialog set
 * up for opening, saving or picking a folder. Choose runs that dialog modally over the active
 * window and returns the first path selected, or nothing when the dialog is cancelled.
 */
#include "QtChoosers.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

QString ToQtFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in name/patterns pairs, and a trailing name with no patterns is dropped:
    // "A|*.a|B" gives "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // Empty patterns, as from "*.a;;*.b" or a trailing ";", are skipped, and spaces around
        // each pattern are trimmed.
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            // "*.*" means every file on Windows, including names without a dot.
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> MakeFileDialog(const ChooserRequest& r, QWidget* parent) {
    QString dir = QString::fromStdString(r.InitialDir);
    // The name is joined to the folder with '/' so the dialog opens there with the name filled in;
    // with no folder, the name alone is the starting path.
    if (!r.FileName.empty())
        dir = dir.isEmpty() ? QString::fromStdString(r.FileName)
                            : dir + QLatin1Char('/') + QString::fromStdString(r.FileName);
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(r.Title), dir);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    switch (r.Kind) {
        case TChooserKind::OpenFile:
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case TChooserKind::SaveFile:
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            break;
        case TChooserKind::Folder:
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    // Folder choosers ignore the filter, since only directories are shown.
    if (r.Kind != TChooserKind::Folder && !r.Filter.empty()) dialog->setNameFilter(ToQtFilter(r.Filter));
    return dialog;
}

std::optional<std::string> TQtChooserService::Choose(const ChooserRequest& r) {
    std::unique_ptr<QFileDialog> dialog = MakeFileDialog(r, QApplication::activeWindow());
    // A cancel, no selection or an empty first path all give nullopt, so callers test only for a
    // value.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    QString chosen = dialog->selectedFiles().constFirst();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}
