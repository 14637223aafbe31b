// velmora: the desktop program. Started with "/t" it uses the alternate norm; a results file named on the
// command line (as the desktop's "Open With" passes it) is opened at start.
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Qt's own options, which QApplication takes out of the command line before the program sees it: those that
// take a value and those that do not. Qt accepts them with one dash or two, and a few as "-option=value".
constexpr std::string_view kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                                    "platformtheme",   "plugin",
                                                    "qwindowgeometry", "geometry",
                                                    "qwindowtitle",    "title",
                                                    "qwindowicon",     "icon",
                                                    "display",         "name",
                                                    "session",         "style",
                                                    "stylesheet"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

struct QtOptions {
    std::vector<std::string> rest;  // the program's own arguments, the program's name first
    std::string platform;           // -platform's value
    std::string display;            // -display's value
    bool platformGiven = false, displayGiven = false;
};

QtOptions splitQtOptions(int argc, char** argv) {
    QtOptions o;
    o.rest.emplace_back(argc > 0 ? argv[0] : "velmora");
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string_view bare = a;
        if (bare.starts_with("--"))
            bare.remove_prefix(2);
        else if (bare.starts_with("-"))
            bare.remove_prefix(1);
        else
            bare = {};
        const std::string_view key = bare.substr(0, bare.find('='));
        bool taken = false;
        if (!bare.empty()) {
            for (std::string_view f : kQtFlags) taken |= bare == f;
            for (std::string_view v : kQtOptionsWithValue) {
                if (key != v) continue;
                std::string value;
                if (key.size() < bare.size()) {
                    value = std::string(bare.substr(key.size() + 1));
                } else if (i + 1 < argc) {
                    value = argv[++i];
                }
                if (key == "platform") o.platform = value, o.platformGiven = true;
                if (key == "display") o.display = value, o.displayGiven = true;
                taken = true;
            }
            taken |= key == "qmljsdebugger";
        }
        if (!taken) o.rest.emplace_back(a);
    }
    return o;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Whether the X server Qt would connect to answers.
bool xServerAnswers(const QtOptions& o) {
    const char* name = o.displayGiven ? o.display.c_str() : std::getenv("DISPLAY");
    if (!name || !*name) return false;
    xcb_connection_t* c = xcb_connect(name, nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return ok;
}

// Whether a Wayland compositor's socket is there, where a Wayland client looks for it.
bool waylandSocketThere() {
    const char* env = std::getenv("WAYLAND_DISPLAY");
    const std::string name = env && *env ? env : "wayland-0";
    if (name.starts_with('/')) return fileExists(name);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && fileExists(std::string(runtime) + '/' + name);
}

// Whether one of the platforms Qt would try can be started. Qt aborts the program when none can, with a
// message about reinstalling; asked first, the program can say what is missing. A platform that needs no
// display (offscreen, a framebuffer, VNC) is taken as able to start.
bool displayAvailable(const QtOptions& o) {
    std::string platforms;
    if (o.platformGiven)
        platforms = o.platform;
    else if (const char* env = std::getenv("QT_QPA_PLATFORM"); env && *env)
        platforms = env;
    else {
        // Qt's own order: Wayland first in a Wayland session, then X.
        const char* session = std::getenv("XDG_SESSION_TYPE");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((wayland && *wayland) || (session && std::string_view(session) == "wayland"))
            platforms = "wayland;";
        platforms += "xcb";
    }
    std::string_view rest = platforms;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view candidate = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        candidate = candidate.substr(0, candidate.find(':'));  // "name:arguments"
        if (candidate.empty()) continue;
        if (candidate == "xcb") {
            if (xServerAnswers(o)) return true;
        } else if (candidate.starts_with("wayland")) {
            if (waylandSocketThere()) return true;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return velmora::help::print(velmora::help::velmora);
        if (std::strcmp(argv[i], "--version") == 0) return velmora::help::printVersion("velmora");
    }
    const QtOptions qtOptions = splitQtOptions(argc, argv);
    {
        QStringList own;
        for (const std::string& a : qtOptions.rest) own << QString::fromLocal8Bit(a.c_str());
        const velmora::WindowCommandLine line = velmora::parseWindowCommandLine(own);
        if (!line.error.isEmpty()) return usageError(line.error.toStdString());
    }
    if (!displayAvailable(qtOptions)) {
        std::fprintf(
            stderr, "velmora: no display: set DISPLAY or run velmora-cli / velmora-plot for headless work\n");
        return 2;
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
