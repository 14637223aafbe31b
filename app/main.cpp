// velmora: the desktop program. Started with exactly "/t" it uses the alternate norm.
#include <QApplication>

#include "main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vokra"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    velmora::MainWindow window(velmora::isAlternateNormCommandLine(app.arguments()));
    window.startUp();
    return app.exec();
}
