// A bare Qt Core program that only runs its event loop, with the libraries
// stormtap-fetch links (Qt Core, libcurl and what it brings) loaded and set up
// as any user of them sets them up (curl_global_init): what stormtap-fetch's
// memory while waiting is compared with. With --exit it ends once both are set
// up: the start-up no program built on them can go below.

#include <QCoreApplication>

#include <curl/curl.h>

int main(int argc, char *argv[])
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--exit")))
        return 0;
    return app.exec();
}
