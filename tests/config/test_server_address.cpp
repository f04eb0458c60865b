/*
 * Tests how the WWW server field becomes the address and port a run fetches from. parseServerField
 * trims and cleans the field or refuses it with a sentence ending in a typing hint; effectivePort
 * and runServer join the address with the Port setting, and imageUrl builds the request from them.
 * savedPort gives the port Save keeps, checkSetup with setupVerdictText names why a setup would
 * fetch nothing, and clearTextPasswordNotice warns when a password would go over plain http to a
 * host that is not loopback. requestUrl follows the same path from Settings to URL, so each field
 * is also checked end to end.
 */
#include "catalogue/ItemReader.h"
#include "config/ConfigWriter.h"
#include "config/ServerAddress.h"
#include "config/SetupCheck.h"

#include <QtTest>

using namespace stormtap;

// QFETCH and addColumn need the vector type registered as a metatype, or the reasons column cannot
// be used.
Q_DECLARE_METATYPE(std::vector<SetupReason>)

namespace {

// The URL a run asks for the image path, as the program makes it from the
// settings; empty when the settings name no server.
QString requestUrl(const QString &field, int portSetting, const QString &imagePath)
{
    Settings settings;
    settings.Server = field;
    settings.Port = portSetting;
    // No server, or a refused one, gives an empty optional and so an empty URL.
    const std::optional<RunServer> server = runServer(settings);
    return server ? imageUrl(server->address, server->port, imagePath) : QString();
}

} // namespace

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void acceptedFieldsAreCleaned_data();
    void acceptedFieldsAreCleaned();
    void refusedFieldsSayWhatToType_data();
    void refusedFieldsSayWhatToType();
    void portRules_data();
    void portRules();
    void savedPortIsTheOneUsed_data();
    void savedPortIsTheOneUsed();
    void setupsThatFetchNothingAreNamed_data();
    void setupsThatFetchNothingAreNamed();
    void unsavedSetupIsNamed();
    void passwordInTheClearIsNoticed_data();
    void passwordInTheClearIsNoticed();
};

void TestServerAddress::acceptedFieldsAreCleaned_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cleaned"); // what Save keeps and the field shows
    QTest::addColumn<QString>("url");     // the request URL with the Port setting 80
    // acceptedFieldsAreCleaned asks requestUrl for KENX, so every expected URL here ends in this
    // path.
    const QString path = "/graphics/nexrad/KENX";
    // With the setting 80 and no scheme, plain http on port 80 is asked, and the port is written
    // into the URL even when it is 80.
    QTest::newRow("a bare host") << "radar.example.org"
                                 << "radar.example.org"
                                 << "http://radar.example.org:80" + path;
    QTest::newRow("blanks around") << "  radar.example.org\t "
                                   << "radar.example.org"
                                   << "http://radar.example.org:80" + path;
    QTest::newRow("a trailing slash") << "127.0.0.1/"
                                      << "127.0.0.1"
                                      << "http://127.0.0.1:80" + path;
    QTest::newRow("slashes") << "127.0.0.1//"
                             << "127.0.0.1"
                             << "http://127.0.0.1:80" + path;
    QTest::newRow("http:// in front") << "http://127.0.0.1"
                                      << "127.0.0.1"
                                      << "http://127.0.0.1:80" + path;
    QTest::newRow("HTTP:// in capitals") << "HTTP://Radar.Example.org/"
                                         << "Radar.Example.org"
                                         << "http://Radar.Example.org:80" + path;
    QTest::newRow("https:// stays") << "https://radar.example.org"
                                    << "https://radar.example.org"
                                    << "https://radar.example.org:443" + path;
    QTest::newRow("https with a port") << " https://radar.example.org:8443/ "
                                       << "https://radar.example.org:8443"
                                       << "https://radar.example.org:8443" + path;
    QTest::newRow("http with a port") << "http://radar.example.org:8080"
                                      << "radar.example.org:8080"
                                      << "http://radar.example.org:8080" + path;
    // Blanks, line breaks and slashes around the host are all stripped, whatever their mix.
    QTest::newRow("a habit behind a habit") << "http:// 127.0.0.1 /\r\n/"
                                            << "127.0.0.1"
                                            << "http://127.0.0.1:80" + path;
    QTest::newRow("a single label") << "localhost"
                                    << "localhost"
                                    << "http://localhost:80" + path;
    // An IPv6 address needs its brackets and keeps them in the saved text and the URL.
    QTest::newRow("an IPv6 address") << "[::1]:8080"
                                     << "[::1]:8080"
                                     << "http://[::1]:8080" + path;
    QTest::newRow("an IPv6 address over https") << "https://[fe80::1]"
                                                << "https://[fe80::1]"
                                                << "https://[fe80::1]:443" + path;
    QTest::newRow("an IPv4 address") << "10.0.0.1"
                                     << "10.0.0.1"
                                     << "http://10.0.0.1:80" + path;
    QTest::newRow("https:// and a bare host") << "https://host"
                                              << "https://host"
                                              << "https://host:443" + path;
    QTest::newRow("hyphens inside parts") << "radar-1.x-y.example.org"
                                          << "radar-1.x-y.example.org"
                                          << "http://radar-1.x-y.example.org:80" + path;
    QTest::newRow("a part of digits before the last") << "1radar.22.example.org:81"
                                                      << "1radar.22.example.org:81"
                                                      << "http://1radar.22.example.org:81" + path;
    // The trailing dot of an absolute name is kept, not trimmed.
    QTest::newRow("the absolute form, ending in a dot") << "radar.example.org."
                                                        << "radar.example.org."
                                                        << "http://radar.example.org.:80" + path;
    // 63 characters is the longest a single part may be; the refused rows show 64 failing.
    QTest::newRow("a part of 63 characters") << QString(63, 'a') + ".org" << QString(63, 'a') + ".org"
                                             << "http://" + QString(63, 'a') + ".org:80" + path;
    QTest::newRow("an IPv6 address with an IPv4 end") << "[::ffff:10.0.0.1]"
                                                      << "[::ffff:10.0.0.1]"
                                                      << "http://[::ffff:10.0.0.1]:80" + path;
    // An empty or blank field is no error: it gives no address, no problem and no request.
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "";
}

void TestServerAddress::acceptedFieldsAreCleaned()
{
    QFETCH(QString, field);
    QFETCH(QString, cleaned);
    QFETCH(QString, url);
    const ServerField server = parseServerField(field);
    QCOMPARE(server.problem, QString());
    QCOMPARE(server.cleaned, cleaned);
    // An address exists exactly when something remains after cleaning.
    QCOMPARE(bool(server.address), !cleaned.isEmpty());
    QCOMPARE(requestUrl(field, 80, "KENX"), url);
    // What Save keeps reads back as itself.
    QCOMPARE(parseServerField(cleaned).cleaned, cleaned);
}

void TestServerAddress::refusedFieldsSayWhatToType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("why");
    QTest::newRow("a path") << "radar.example.org/graphics/nexrad"
                            << "holds a path (\"/graphics/nexrad\")";
    // The path is quoted without its trailing slash.
    QTest::newRow("a path after https") << "https://radar.example.org/radar/"
                                        << "holds a path (\"/radar\")";
    QTest::newRow("a blank inside") << "radar example.org"
                                    << "holds a blank";
    QTest::newRow("a user name") << "ann@radar.example.org"
                                 << "holds the character \"@\"";
    QTest::newRow("a query") << "radar.example.org?x=1"
                             << "holds the character \"?\"";
    QTest::newRow("a comma") << "radar,example.org"
                             << "holds the character \",\"";
    QTest::newRow("another scheme") << "ftp://radar.example.org"
                                    << "starts with \"ftp://\"";
    QTest::newRow("a scheme alone") << "https://"
                                    << "holds no host name";
    // Without brackets, ::1 gets the same answer as a port with nothing before its colon.
    QTest::newRow("a port alone") << ":8080"
                                  << "holds no host name";
    QTest::newRow("a port of letters") << "radar.example.org:http"
                                       << "names the port \"http\"";
    // Ports from 1 to 65535 are taken, so 0 and 65536 are refused, as is an empty port.
    QTest::newRow("a port too large") << "radar.example.org:65536"
                                      << "names the port \"65536\"";
    QTest::newRow("port 0") << "radar.example.org:0"
                            << "names the port \"0\"";
    QTest::newRow("an empty port") << "radar.example.org:"
                                   << "names the port \"\"";
    QTest::newRow("IPv6 without brackets") << "::1"
                                           << "holds no host name";
    QTest::newRow("an open bracket") << "[::1"
                                     << "opens a bracket it does not close";
    QTest::newRow("no IPv6 address in brackets") << "[:1]:80"
                                                 << "holds no IPv6 address in its brackets";
    QTest::newRow("too many groups in brackets") << "[1:2:3:4:5:6:7:8:9]"
                                                 << "holds no IPv6 address in its brackets";
    // A field of digits alone is taken for a port typed in the wrong field, and the problem says
    // where a port goes.
    QTest::newRow("a port without a host") << "80"
                                           << "is a number, not a host name (a port goes after the host: "
                                              "radar.example.org:80)";
    QTest::newRow("a part ending in a hyphen") << "erv1-"
                                               << "holds a part that starts or ends with \"-\"";
    QTest::newRow("a part starting with a hyphen") << "-a"
                                                   << "holds a part that starts or ends with \"-\"";
    QTest::newRow("an inner part with a hyphen at its end") << "radar-.example.org"
                                                            << "holds a part that starts or ends with \"-\"";
    QTest::newRow("two dots") << "a..b"
                              << "holds an empty part between its dots";
    QTest::newRow("a leading dot") << ".example.org"
                                   << "holds an empty part between its dots";
    QTest::newRow("a dot alone") << "."
                                 << "holds an empty part between its dots";
    QTest::newRow("a part of 64 characters") << QString(64, 'a') + ".org"
                                             << "holds a part longer than 63 characters";
    // Four parts of 62 letters, each with its dot, make 252 characters, and ab brings the name to
    // 254, one past the limit of 253.
    QTest::newRow("a name of 254 characters") << (QString(62, 'a') + ".").repeated(4) + "ab"
                                              << "is longer than 253 characters";
    QTest::newRow("an IPv4 number too large") << "10.0.0.256"
                                              << "is no IPv4 address (four numbers from 0 to 255, such as 10.0.0.1)";
    QTest::newRow("three numbers") << "10.0.1"
                                   << "is no IPv4 address";
    QTest::newRow("a leading zero") << "10.0.0.01"
                                    << "is no IPv4 address";
    // A name whose last part is all digits is judged as an IPv4 address, so radar.123 fails as
    // one.
    QTest::newRow("a last part of digits") << "radar.123"
                                           << "is no IPv4 address";
    // The blank after the colon is not trimmed; it stays in the quoted port.
    QTest::newRow("a blank after the colon") << "radar.example.org: 80"
                                             << "names the port \" 80\"";
}

void TestServerAddress::refusedFieldsSayWhatToType()
{
    QFETCH(QString, field);
    QFETCH(QString, why);
    const ServerField server = parseServerField(field);
    QVERIFY(!server.address);
    // The field is quoted trimmed and through itemExcerpt; each why only has to match the start of
    // what follows, so a short row can leave out the example a longer row spells out.
    QVERIFY2(server.problem.startsWith("the WWW server \"" + itemExcerpt(field.trimmed()) + "\" " + why),
             qPrintable(server.problem));
    QVERIFY2(server.problem.endsWith("; type a host name such as radar.example.org, or https://radar.example.org"),
             qPrintable(server.problem));
    QCOMPARE(requestUrl(field, 80, "KENX"), QString()); // never asked
}

void TestServerAddress::portRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("portSetting");
    QTest::addColumn<int>("used");
    QTest::newRow("http on the first-run port") << "radar.example.org" << 80 << 80;
    QTest::newRow("http on another port") << "radar.example.org" << 8080 << 8080;
    // A plain field never turns into https in these rows, even on port 443.
    QTest::newRow("http on 443 stays plain") << "radar.example.org" << 443 << 443;
    // https moves the setting 80 to 443; any other setting is used as it is.
    QTest::newRow("https on 80 asks 443") << "https://radar.example.org" << 80 << 443;
    QTest::newRow("https on another port") << "https://radar.example.org" << 8443 << 8443;
    QTest::newRow("https on 443") << "https://radar.example.org" << 443 << 443;
    // A port typed in the field beats the setting, even 80 under https.
    QTest::newRow("the field's port wins") << "https://radar.example.org:9443" << 80 << 9443;
    QTest::newRow("the field's port wins over 8080") << "radar.example.org:81" << 8080 << 81;
    QTest::newRow("the field's port 80 over https") << "https://radar.example.org:80" << 443 << 80;
}

void TestServerAddress::portRules()
{
    QFETCH(QString, field);
    QFETCH(int, portSetting);
    QFETCH(int, used);
    const ServerField server = parseServerField(field);
    QVERIFY(server.address);
    QCOMPARE(effectivePort(*server.address, portSetting), used);
    Settings settings;
    settings.Server = field;
    settings.Port = portSetting;
    const std::optional<RunServer> run = runServer(settings);
    QVERIFY(run);
    // The run's host holds neither scheme nor port.
    QCOMPARE(run->address.host, "radar.example.org");
    QCOMPARE(run->port, used);
    // The URL carries the port actually used right before the image path.
    QVERIFY(requestUrl(field, portSetting, "K").contains(":" + QString::number(used) + "/graphics/nexrad/K"));
}

void TestServerAddress::savedPortIsTheOneUsed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("portField");
    QTest::addColumn<int>("saved");
    QTest::newRow("a bare host keeps the field") << "radar.example.org"
                                                 << "8080" << 8080;
    QTest::newRow("https on 80") << "https://radar.example.org"
                                 << "80" << 443;
    QTest::newRow("a port in the server field") << "https://radar.example.org:8443"
                                                << "80" << 8443;
    QTest::newRow("no server: the field as it is") << ""
                                                   << " 80" << 80;
    QTest::newRow("a refused server: the field") << "radar.example.org/x"
                                                 << "81" << 81;
}

void TestServerAddress::savedPortIsTheOneUsed()
{
    QFETCH(QString, server);
    QFETCH(QString, portField);
    QFETCH(int, saved);
    // Only the first two of the five strings are filled: the server field and the port field.
    QCOMPARE(savedPort({server, portField, "", "", ""}), std::optional<int>(saved));
}

void TestServerAddress::setupsThatFetchNothingAreNamed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("entries");
    QTest::addColumn<std::vector<SetupReason>>("reasons");
    QTest::addColumn<QString>("text");
    QTest::newRow("runnable") << "radar.example.org" << 80 << 1 << std::vector<SetupReason>{} << "";
    // A field of blanks counts as no server.
    QTest::newRow("no server") << "  " << 80 << 3 << std::vector<SetupReason>{SetupReason::NoServer}
                               << "no WWW server is set";
    QTest::newRow("no entry") << "https://radar.example.org" << 80 << 0
                              << std::vector<SetupReason>{SetupReason::EmptyFetchList} << "the fetch list is empty";
    // Both reasons are listed in this order, and their texts are joined with and.
    QTest::newRow("neither") << "" << 80 << 0
                             << std::vector<SetupReason>{SetupReason::NoServer, SetupReason::EmptyFetchList}
                             << "no WWW server is set and the fetch list is empty";
    // A refused field gives ServerRefused, and the verdict text is the parse problem with its
    // typing hint.
    QTest::newRow("a server that is none")
        << "radar.example.org/x" << 80 << 2 << std::vector<SetupReason>{SetupReason::ServerRefused}
        << "the WWW server \"radar.example.org/x\" holds a path (\"/x\"); "
           "type a host name such as radar.example.org, or "
           "https://radar.example.org";
    QTest::newRow("port 0") << "radar.example.org" << 0 << 1 << std::vector<SetupReason>{SetupReason::PortOutOfRange}
                            << "the port is not a number from 1 to 65535";
    // The field's own port makes the Port setting 0 harmless, so this setup is usable.
    QTest::newRow("port 0, the field's own port")
        << "radar.example.org:81" << 0 << 1 << std::vector<SetupReason>{} << "";
}

void TestServerAddress::setupsThatFetchNothingAreNamed()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(int, entries);
    QFETCH(std::vector<SetupReason>, reasons);
    QFETCH(QString, text);
    const SetupVerdict verdict = checkSetup(server, port, entries);
    // Vector equality, so the reasons must come in the same order and without repeats.
    QVERIFY(verdict.reasons == reasons);
    QCOMPARE(verdict.usable(), reasons.empty());
    QCOMPARE(setupVerdictText(verdict), text);
}

void TestServerAddress::unsavedSetupIsNamed()
{
    const SetupVerdict verdict = unsavedSetup();
    QVERIFY(!verdict.usable());
    QCOMPARE(setupVerdictText(verdict), "no settings have been saved");
}

void TestServerAddress::passwordInTheClearIsNoticed_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("noticed");
    QTest::newRow("plain with a password") << "radar.example.org"
                                           << "secret" << true;
    QTest::newRow("http:// with a password") << "http://radar.example.org/"
                                             << "secret" << true;
    // https needs no notice, and neither does an empty password or an empty server.
    QTest::newRow("https with a password") << "https://radar.example.org"
                                           << "secret" << false;
    QTest::newRow("plain without a password") << "radar.example.org"
                                              << "" << false;
    QTest::newRow("no server") << ""
                               << "secret" << false;
    // A 127 address, localhost in any case, and [::1] count as loopback, with or without a port.
    for (const char *loopback :
         {"127.0.0.1", "127.3.2.1:8080", "localhost", "LOCALHOST:80", "[::1]", "http://[::1]:81"})
        QTest::addRow("loopback %s", loopback) << loopback << "secret" << false;
    QTest::newRow("a host named like loopback") << "127.0.0.1.example.org"
                                                << "secret" << true;
}

void TestServerAddress::passwordInTheClearIsNoticed()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(bool, noticed);
    const QString notice = clearTextPasswordNotice(server, password);
    QCOMPARE(!notice.isEmpty(), noticed);
    if (noticed)
        QVERIFY2(
            notice.startsWith("The password is sent to " + parseServerField(server).address->host + " unencrypted"),
            qPrintable(notice));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "test_server_address.moc"
