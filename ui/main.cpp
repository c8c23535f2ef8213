#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "Application.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Application().Title = "Planora";
    QApplication::setApplicationName("Planora");
    QMainWindow window;
    window.setWindowTitle("Planora");
    window.setCentralWidget(new QLabel("Planora"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
