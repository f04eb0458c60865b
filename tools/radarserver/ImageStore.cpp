/*
 * Keeps one generation number and its UTC time for all image paths, and caches each path's GIF
 * until the generation changes. A new generation starts when a request finds the interval has
 * elapsed, or when advance() is called. Each getter defined here calls refresh() first, so its
 * answer belongs to the current generation.
 */
#include "ImageStore.h"

#include <QLocale>
#include <QTimeZone>

namespace {

// HTTP dates carry whole seconds, so dropping milliseconds keeps secsTo and Last-Modified aligned.
QDateTime nowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

} // namespace

ImageStore::ImageStore(const RadarPainter &painter, const QStringList &paths, int intervalSeconds)
    : m_painter(painter), m_paths(paths.begin(), paths.end()), m_intervalSeconds(qMax(1, intervalSeconds)),
      m_generationTime(nowToTheSecond())
{
}

QByteArray ImageStore::image(const QString &path)
{
    refresh();
    auto it = m_cache.find(path);
    if (it == m_cache.end())
        it = m_cache.insert(path, m_painter.paint(path.toLatin1(), m_generation));
    return *it;
}

QByteArray ImageStore::gif89Image(const QString &path)
{
    refresh();
    return m_painter.paint(path.toLatin1(), m_generation, true);
}

QByteArray ImageStore::pngImage(const QString &path)
{
    refresh();
    return m_painter.paintPng(path.toLatin1(), m_generation);
}

QByteArray ImageStore::lastModified()
{
    refresh();
    return httpDate(m_generationTime);
}

quint64 ImageStore::generation()
{
    refresh();
    return m_generation;
}

void ImageStore::advance(int minSeconds)
{
    const QDateTime now = nowToTheSecond();
    // With the previous time 12:00:00, now 12:00:00.4 and minSeconds 1, the new time is 12:00:01,
    // so Last-Modified still changes.
    m_generationTime = qMax(now, m_generationTime.addSecs(qMax(1, minSeconds)));
    ++m_generation;
    m_cache.clear();
}

void ImageStore::refresh()
{
    if (m_generationTime.secsTo(QDateTime::currentDateTimeUtc()) >= m_intervalSeconds)
        advance();
}

QByteArray ImageStore::httpDate(const QDateTime &time)
{
    return QLocale::c()
        .toString(time.toTimeZone(QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}
