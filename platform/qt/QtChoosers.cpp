#include "QtChoosers.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

QString ToQtFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            // "*.*" means every file on Windows, including names without a dot.
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> TQtChooserService::Choose(const ChooserRequest& r) {
    QWidget* parent = QApplication::activeWindow();
    QString title = QString::fromStdString(r.Title);
    QString dir = QString::fromStdString(r.InitialDir);
    if (!r.FileName.empty())
        dir = dir.isEmpty() ? QString::fromStdString(r.FileName)
                            : dir + QLatin1Char('/') + QString::fromStdString(r.FileName);
    QString chosen;
    switch (r.Kind) {
        case TChooserKind::OpenFile:
            chosen = QFileDialog::getOpenFileName(parent, title, dir, ToQtFilter(r.Filter));
            break;
        case TChooserKind::SaveFile:
            chosen = QFileDialog::getSaveFileName(parent, title, dir, ToQtFilter(r.Filter));
            break;
        case TChooserKind::Folder: chosen = QFileDialog::getExistingDirectory(parent, title, dir); break;
    }
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}
