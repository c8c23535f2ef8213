#include "NotesBrowser.h"

#include <QUrl>

#include "AnsiString.h"
#include "Shell.h"

TNotesBrowser::TNotesBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (IsWebAddress(url.toString())) ShellOpen(url.toString().toStdString());
    });
}

QVariant TNotesBrowser::loadResource(int, const QUrl&) { return {}; }

void TNotesBrowser::ShowPage(const std::string& body, const std::string& contentType) {
    // Pages not in UTF-8 are taken as Windows-1252, as the service's other texts.
    QString text = utf8::IsValid(body) ? QString::fromStdString(body) : QString::fromStdString(cp1252::ToUtf8(body));
    QString type = QString::fromStdString(contentType).toLower();
    bool html = type.contains("html") || (type.isEmpty() && text.trimmed().startsWith('<'));
    if (html) setHtml(text);
    else setPlainText(text);
}

bool IsWebAddress(const QString& address) {
    QUrl url(address, QUrl::StrictMode);
    QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}
