// velmora: the desktop program. Started with "/t" it uses the alternate norm; a results file named on the
// command line (as the desktop's "Open With" passes it) is opened at start.
#include <QApplication>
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

    const velmora::WindowCommandLine line = velmora::parseWindowCommandLine(app.arguments());
    if (!line.error.isEmpty()) return usageError(line.error.toStdString());
    velmora::MainWindow window(line.alternateNorm);
    velmora::Program program(window);
    window.startUp();
    if (!line.file.isEmpty()) window.openResultsFile(line.file);
    return app.exec();
}
