// velmora: the desktop program. Started with "/t" it uses the alternate norm; a results file named on the
// command line (as the desktop's "Open With" passes it) is opened at start.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <string>

#include "app_icon.h"
#include "help_text.h"
#include "main_window.h"
#include "program.h"
#include "velmora_help.h"

namespace {

int usageError(const std::string& what) {
    std::fprintf(stderr, "velmora: %s\n%sTry 'velmora --help' for more.\n", what.c_str(),
                 std::string(velmora::help::usage(velmora::help::velmora)).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return velmora::help::print(velmora::help::velmora);
        if (std::strcmp(argv[i], "--version") == 0) return velmora::help::printVersion("velmora");
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vokra"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setWindowIcon(velmora::applicationIcon());

    // Qt has taken its own options out of the arguments; what is left is "/t" and at most one file.
    QStringList arguments = app.arguments();
    QString file;
    for (qsizetype i = arguments.size() - 1; i >= 1; --i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("/t")) continue;
        if (a.startsWith(QLatin1Char('-'))) return usageError("unknown option " + a.toStdString());
        if (!file.isEmpty()) return usageError("more than one file");
        file = a;
        arguments.removeAt(i);
    }

    velmora::MainWindow window(velmora::isAlternateNormCommandLine(arguments));
    velmora::Program program(window);
    window.startUp();
    if (!file.isEmpty()) window.openResultsFile(file);
    return app.exec();
}
