#include "CollectionSource.h"
#include "ViewerSettings.h"
#include "ViewerWindow.h"
#include "desktop/DisplayCheck.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows Stormtap's radar pictures: the newest of each fetch-list entry, and each entry's loop.\n"
                       "Without PATH it shows the image directory set up in Stormtap's GLAVEN.CFG,\n"
                       "or else the folder opened last (File > Open Folder)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("A folder of pictures to show instead, or a picture: its folder is "
                                                "shown with the picture's entry selected."));
}

bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all" ||
            argument == "--version" || argument == "-v")
            return true;
    }
    return false;
}

// --help and --version answer on a machine without a display (a server reached
// over ssh): they need no more than the command line.
int answerWithoutDisplay(int argc, char *argv[])
{
    QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(STORMTAP_VERSION));
    QCommandLineParser parser;
    describe(parser);
    parser.process(reader); // prints the answer and ends the program
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForHelpOrVersion(argc, argv))
        return answerWithoutDisplay(argc, argv);
    if (stormtap::reportMissingDisplay("stormtap-viewer", argv[0]))
        return 1;
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(viewer); // the icon lives in the static library
    QApplication::setApplicationName(QStringLiteral("Stormtap Viewer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/viewer/stormtap-viewer.svg")));

    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() > 1) {
        std::fprintf(stderr, "stormtap-viewer: name at most one folder or picture\n");
        return 2;
    }
    // A picture stands for its folder (a file manager's "Open with" passes one).
    QString folder = arguments.value(0);
    QString picture;
    if (QFileInfo(folder).isFile()) {
        picture = QFileInfo(folder).absoluteFilePath();
        folder = QFileInfo(folder).absolutePath();
    }

    const QString programDirectory = QCoreApplication::applicationDirPath();
    auto source = stormtap::viewer::findCollection(programDirectory, folder);
    // Started from the menu before Stormtap was set up: the folder opened last time.
    const QString last = stormtap::viewer::lastFolder();
    if (arguments.isEmpty() && source.directory.isEmpty() && !last.isEmpty() && QFileInfo(last).isDir())
        source = stormtap::viewer::findCollection(programDirectory, last);
    stormtap::viewer::ViewerWindow window(source);
    window.sourceForFolder = [programDirectory](const QString &folder) {
        return stormtap::viewer::findCollection(programDirectory, folder);
    };
    if (!picture.isEmpty())
        window.showPictureEntry(picture);
    window.show();
    return app.exec();
}
