/*
 * Follows a TLS handshake from inside OpenSSL and records what the server sent in a TlsWatch, so a
 * failure can be named afterwards. reset clears the flags and keeps the host when it is an IP
 * address literal. prepare runs as libcurl's SSL context hook: it hangs the watch on the SSL_CTX
 * under one process-wide ex-data slot and installs a message callback and a verify callback.
 * onMessage sets flags from received record headers, from alerts and from the server hello.
 * onVerify collects the leaf certificate's names. The flags only ever turn true, so reset must run
 * before each request.
 */
#include "TlsWatch.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <mutex>

namespace stormtap {

namespace {

constexpr int RecordHeader = 256;   // SSL3_RT_HEADER: a record's five header bytes, as read
constexpr int AlertRecord = 21;     // SSL3_RT_ALERT
constexpr int ProtocolVersion = 70; // the alert a side sends when no version is common
constexpr int HandshakeRecord = 22; // SSL3_RT_HANDSHAKE: one handshake message
constexpr int ServerHello = 2;      // its type, then 3 bytes of length, then the version
constexpr int MostNames = 6;
constexpr int LongestName = 80;

// The slot is allocated once per process under call_once, so every context on every thread stores
// and finds the watch in the same slot.
int watchIndex()
{
    static int index = -1;
    static std::once_flag once;
    std::call_once(once, [] { index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });
    return index;
}

// A name from a certificate is the server's data: printable and short.
QString shown(const unsigned char *bytes, int length)
{
    // Stops at LongestName characters, so a 100-byte name yields 80; any byte outside printable
    // ASCII becomes '?'.
    QString name;
    for (int i = 0; i < length && name.size() < LongestName; ++i)
        name += bytes[i] >= 0x20 && bytes[i] < 0x7F ? QChar(bytes[i]) : QChar('?');
    return name;
}

QStringList namesOf(X509 *certificate)
{
    QStringList names;
    auto *general = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    const int count = general ? sk_GENERAL_NAME_num(general) : 0;
    // Keeps at most MostNames names; alt-name entries of other kinds, such as email addresses, are
    // passed over but still count in `count`.
    for (int i = 0; i < count && names.size() < MostNames; ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(general, i);
        if (name->type == GEN_DNS) {
            names << shown(ASN1_STRING_get0_data(name->d.dNSName), ASN1_STRING_length(name->d.dNSName));
        } else if (name->type == GEN_IPADD) {
            const int length = ASN1_STRING_length(name->d.iPAddress);
            const unsigned char *bytes = ASN1_STRING_get0_data(name->d.iPAddress);
            char text[INET6_ADDRSTRLEN] = {};
            // The raw address is 4 bytes for IPv4 and 16 for IPv6; any other length adds no name.
            if ((length == 4 && inet_ntop(AF_INET, bytes, text, sizeof text)) ||
                (length == 16 && inet_ntop(AF_INET6, bytes, text, sizeof text)))
                names << QString::fromLatin1(text);
        }
    }
    GENERAL_NAMES_free(general);
    // The common name is read only when the certificate has no alt-name entries at all, not when
    // none of them was kept.
    if (count == 0) {
        // One byte more than LongestName leaves room for the terminator; the returned length is
        // clamped to LongestName before shown reads it.
        char common[LongestName + 1] = {};
        const int length =
            X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, common, int(sizeof common));
        if (length > 0)
            names << QStringLiteral("%1 (common name only)")
                         .arg(shown(reinterpret_cast<unsigned char *>(common), qMin(length, LongestName)));
    }
    return names;
}

// True only for a bare IPv4 or IPv6 literal; a bracketed IPv6 host fails both parses. Sixteen
// bytes hold either form.
bool isIpAddress(const QByteArray &host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.constData(), address) == 1 || inet_pton(AF_INET6, host.constData(), address) == 1;
}

} // namespace

// A friend of TlsWatch, so the plain C callbacks can set its private fields.
struct TlsCallbacks {
    static void onMessage(int written, int version, int contentType, const void *bytes, size_t length, SSL *ssl,
                          void *self);
    static int onVerify(int preverified, X509_STORE_CTX *store);
};

void TlsWatch::reset(const QString &host)
{
    const QByteArray bytes = host.toLatin1();
    // An empty m_ipAddress tells prepare to add no IP check, which leaves a host name to libcurl's
    // usual name check.
    m_ipAddress = isIpAddress(bytes) ? bytes : QByteArray();
    m_tlsRecord = false;
    m_plainReply = false;
    m_protocolVersionAlert = false;
    m_names.clear();
}

// `self` is the TlsWatch that libcurl hands back as the context function's data.
CURLcode TlsWatch::prepare(CURL *, void *sslContext, void *self)
{
    auto *context = static_cast<SSL_CTX *>(sslContext);
    // onVerify receives only the X509 store, so it reaches the watch through the SSL's context and
    // this slot; onMessage gets it directly as the callback argument.
    SSL_CTX_set_ex_data(context, watchIndex(), self);
    SSL_CTX_set_msg_callback(context, &TlsCallbacks::onMessage);
    SSL_CTX_set_msg_callback_arg(context, self);
    // Keeps the verify mode libcurl set and adds only the callback, and onVerify returns the
    // library's verdict, so verification is as strict as before.
    SSL_CTX_set_verify(context, SSL_CTX_get_verify_mode(context), &TlsCallbacks::onVerify);
    // A certificate's common name is no IP address name: browsers refuse it too.
    const QByteArray &ip = static_cast<TlsWatch *>(self)->m_ipAddress;
    // With the IP set, the library matches it against the certificate's IP address names; failing
    // to set it aborts the handshake with CURLE_SSL_CERTPROBLEM.
    if (!ip.isEmpty() && X509_VERIFY_PARAM_set1_ip_asc(SSL_CTX_get0_param(context), ip.constData()) != 1)
        return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

void TlsCallbacks::onMessage(int written, int, int contentType, const void *bytes, size_t length, SSL *, void *self)
{
    auto *watch = static_cast<TlsWatch *>(self);
    const auto *byte = static_cast<const unsigned char *>(bytes);
    // Only received records count for the header and hello checks; alerts count in both
    // directions. A plain HTTP reply starts with 'H', outside 20 to 24, so it is marked plain, but
    // only if no TLS record has come before. In the server hello, bytes 4 and 5 hold the version:
    // 3,3 for TLS 1.2 (a TLS 1.3 hello carries it too), 3,1 or 3,2 for older ones.
    if (contentType == RecordHeader && !written && length >= 3) {
        // A TLS record begins with its type (20 to 24) and major version 3.
        if (byte[0] >= 20 && byte[0] <= 24 && byte[1] == 3)
            watch->m_tlsRecord = true;
        else if (!watch->m_tlsRecord)
            watch->m_plainReply = true;
    } else if (contentType == AlertRecord && length >= 2 && byte[1] == ProtocolVersion) {
        // An alert's second byte is its description.
        watch->m_protocolVersionAlert = true;
    } else if (contentType == HandshakeRecord && !written && length >= 6 && byte[0] == ServerHello) {
        // We offer TLS 1.2 and 1.3: a server that answers with less has nothing newer.
        if (byte[4] == 3 && byte[5] < 3)
            watch->m_protocolVersionAlert = true;
    }
}

// Called for each certificate of the chain; depth 0 is the server's own.
int TlsCallbacks::onVerify(int preverified, X509_STORE_CTX *store)
{
    if (X509_STORE_CTX_get_error_depth(store) != 0)
        return preverified;
    auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto *watch = ssl ? static_cast<TlsWatch *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), watchIndex())) : nullptr;
    // Names are collected once per reset; a later call for the same leaf keeps the first list.
    if (watch && watch->m_names.isEmpty())
        watch->m_names = namesOf(X509_STORE_CTX_get_current_cert(store));
    return preverified;
}

} // namespace stormtap
