#pragma once
// The release notes' page: a text browser that runs no script and loads no
// resource, remote or local; links open in the desktop's browser, and only
// http and https ones.
#include <QTextBrowser>

class TNotesBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TNotesBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // Shows a page as fetched: HTML by its content type or look, else plain text.
    void ShowPage(const std::string& body, const std::string& contentType);
};

// Whether an address may be handed to the desktop: http and https only.
bool IsWebAddress(const QString& address);
