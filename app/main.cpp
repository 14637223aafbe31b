// velmora: the desktop program. Started with exactly "/t" it uses the alternate norm.
#include <QApplication>

#include "app_icon.h"
#include "main_window.h"
#include "program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vokra"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(velmora::applicationIcon());

    velmora::MainWindow window(velmora::isAlternateNormCommandLine(app.arguments()));
    velmora::Program program(window);
    window.startUp();
    return app.exec();
}
