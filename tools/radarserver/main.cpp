// radarserver: a local web server that serves synthetic radar pictures for the
// sites of a SITES.DAT, for Stormtap's retrieval tests and demonstrations.
// See README.md for the options and the /control/ interface.

#include "HttpServer.h"
#include "ImageStore.h"
#include "RadarPainter.h"
#include "SitesFile.h"
#include "TlsSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes the message to standard error with the program name in front, then ends the program with
// exit status 2.
[[noreturn]] void quit(const QString &message)
{
    std::fprintf(stderr, "radarserver: %s\n", qPrintable(message));
    std::exit(2);
}

// A value that is not an integer, or lies outside min to max inclusive, ends the program instead
// of being clamped.
int intOption(const QCommandLineParser &parser, const QString &name, int min, int max)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max)
        quit(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
    return value;
}

// "PATH=MODE[,NAME=VALUE...]", for example "KENX=status,code=500,count=1".
void addMisbehaviour(HttpServer &server, const QString &option)
{
    // Both -1 (no '=') and 0 (empty path) are refused. The path is everything before the first
    // '=', so "*=drop,at=headers" spoils every image.
    const qsizetype equals = option.indexOf(QLatin1Char('='));
    if (equals <= 0)
        quit(QStringLiteral("--misbehave wants PATH=MODE[,NAME=VALUE...], not '%1'").arg(option));
    const QStringList parts = option.mid(equals + 1).split(QLatin1Char(','));
    QList<QPair<QString, QString>> fields{{QStringLiteral("mode"), parts.first()}};
    for (qsizetype i = 1; i < parts.size(); ++i)
        fields.append({parts[i].section(QLatin1Char('='), 0, 0), parts[i].section(QLatin1Char('='), 1)});
    QString error;
    const std::optional<Misbehaviour> m = Misbehaviour::parse(fields, &error);
    if (!m)
        quit(QStringLiteral("--misbehave %1: %2").arg(option, error));
    // For "KENX=status,code=500,count=1", this stores status 500 for the next single reply to
    // KENX.
    server.misbehaviours().set(option.left(equals), *m);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("radarserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves synthetic NEXRAD radar GIFs under /graphics/nexrad/<path> on 127.0.0.1."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("sites"), QStringLiteral("SITES.DAT whose sites and products are served."),
         QStringLiteral("path")},
        {QStringLiteral("interval-seconds"), QStringLiteral("Seconds between picture generations."),
         QStringLiteral("N"), QStringLiteral("60")},
        {QStringLiteral("new-picture-every-request"),
         QStringLiteral("Begin a new generation with every image request, so every reply is a new picture.")},
        {QStringLiteral("tcp-nodelay"), QStringLiteral("Send every segment at once (TCP_NODELAY).")},
        {QStringLiteral("size"), QStringLiteral("Picture size."), QStringLiteral("WxH"), QStringLiteral("600x550")},
        {QStringLiteral("user"), QStringLiteral("User name for Basic authentication."), QStringLiteral("name")},
        {QStringLiteral("password"), QStringLiteral("Password for Basic authentication."), QStringLiteral("password")},
        {QStringLiteral("tls-cert"), QStringLiteral("Speak HTTPS with this PEM certificate (chain)."),
         QStringLiteral("file")},
        {QStringLiteral("tls-key"), QStringLiteral("The certificate's PEM private key."), QStringLiteral("file")},
        {QStringLiteral("misbehave"), QStringLiteral("Spoil replies from the start (repeatable)."),
         QStringLiteral("PATH=MODE[,NAME=VALUE...]")},
    });
    parser.process(app);

    if (!parser.isSet(QStringLiteral("sites")))
        quit(QStringLiteral("--sites is required"));
    QStringList imagePaths;
    QString error;
    if (!readProductImagePaths(parser.value(QStringLiteral("sites")), &imagePaths, &error))
        quit(error);

    // Each side takes one to four digits and must be at least 16, so sizes run from 16x16 to
    // 9999x9999.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d{1,4})x(\\d{1,4})$")).match(parser.value(QStringLiteral("size")));
    if (!size.hasMatch() || size.captured(1).toInt() < 16 || size.captured(2).toInt() < 16)
        quit(QStringLiteral("--size wants WxH, each at least 16"));

    ImageStore store(RadarPainter(QSize(size.captured(1).toInt(), size.captured(2).toInt())), imagePaths,
                     intOption(parser, QStringLiteral("interval-seconds"), 1, 86400 * 365));
    HttpServer server(&store);
    // Either option alone turns authentication on, with the missing one taken as empty.
    if (parser.isSet(QStringLiteral("user")) || parser.isSet(QStringLiteral("password")))
        server.setCredentials(parser.value(QStringLiteral("user")), parser.value(QStringLiteral("password")));
    // Misbehaviours are stored before listening, so even the first request can be spoiled.
    for (const QString &option : parser.values(QStringLiteral("misbehave")))
        addMisbehaviour(server, option);
    server.setNewPictureEveryRequest(parser.isSet(QStringLiteral("new-picture-every-request")));
    server.setNoDelay(parser.isSet(QStringLiteral("tcp-nodelay")));

    // Both TLS files are needed, or neither. They are loaded before listening, so a bad file ends
    // the program before any port is opened.
    if (parser.isSet(QStringLiteral("tls-cert")) != parser.isSet(QStringLiteral("tls-key")))
        quit(QStringLiteral("--tls-cert and --tls-key go together"));
    if (parser.isSet(QStringLiteral("tls-cert"))) {
        const std::optional<QSslConfiguration> tls = serverTlsConfiguration(
            parser.value(QStringLiteral("tls-cert")), parser.value(QStringLiteral("tls-key")), &error);
        if (!tls)
            quit(error);
        server.useTls(*tls);
    }
    // The port is checked only here, after everything else has been set up.
    if (!server.listen(quint16(intOption(parser, QStringLiteral("port"), 0, 65535))))
        quit(QStringLiteral("cannot listen: ") + server.errorString());
    // Reports the port the server listens on, which a caller needs when --port 0 lets the system
    // choose. The flush sends the line out at once, even when stdout is a buffered pipe.
    std::printf("listening 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    // From here the Qt event loop runs the server until the process is stopped.
    return app.exec();
}
