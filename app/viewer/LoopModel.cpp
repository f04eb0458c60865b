/*
 * Holds the state behind one loop: the entry's files, the choice, the size to decode at, decoded
 * pictures by path, and the assembled frames. Every change goes through update, which selects the
 * files again and drops decoded pictures that are no longer taken or whose file changed. update
 * then queues the rest for decoding under fresh tickets, and only when none is waiting rebuilds
 * the frames and emits framesReady. onLoaded ignores tickets no longer waited for, and calls
 * update after the last one, so a broken picture lets an older one in.
 */
#include "LoopModel.h"

namespace stormtap::viewer {

LoopModel::LoopModel(QObject *parent) : QObject(parent)
{
    connect(&m_loader, &PictureLoader::loaded, this, &LoopModel::onLoaded);
}

int LoopModel::frameDelayMs(int index) const
{
    // Example: at 4 frames a second each frame stays 250 ms, and the newest stays for the 1500 ms
    // dwell. With a dwell of 0 the newest also stays 250 ms. The setter keeps the rate between 1
    // and 20.
    const int delay = 1000 / m_fps;
    return index == frameCount() - 1 ? qMax(delay, m_dwellMs) : delay;
}

bool LoopModel::isBroken(const ImageFile &file) const
{
    const auto found = m_decoded.constFind(file.path);
    // A file counts as broken only when this same version of it failed to decode; a file not yet
    // tried, or since changed, counts as whole.
    return found != m_decoded.constEnd() && found->file == file && !found->picture.ok();
}

void LoopModel::setFiles(const std::vector<ImageFile> &files)
{
    m_files = files;
    update();
}

void LoopModel::setChoice(const LoopChoice &choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    update();
}

void LoopModel::setPictureSize(QSize size)
{
    if (size == m_pictureSize || size.isEmpty())
        return;
    // The first size always leads to update, even when nothing is dropped, because update does
    // nothing until there is a size.
    const bool first = !m_pictureSize.isValid();
    m_pictureSize = size;
    // Frames at their own size serve any size, and broken pictures stay broken:
    // only large pictures, drawn at the old size, are decoded anew.
    QHash<QString, Decoded> kept;
    for (auto it = m_decoded.constBegin(); it != m_decoded.constEnd(); ++it) {
        if (!it->picture.ok() || it->picture.ownSize)
            kept.insert(it.key(), *it);
    }
    // Nothing was dropped, so the current frames still serve.
    if (!first && kept.size() == m_decoded.size())
        return;
    m_decoded = kept;
    update();
}

void LoopModel::clear()
{
    // Once m_waiting is empty, results for earlier tickets fall through onLoaded's first check.
    m_loader.cancelPending();
    m_waiting.clear();
    m_decoded.clear();
    m_files.clear();
    m_frames.clear();
    m_skipped.clear();
    m_leftOut = 0;
}

void LoopModel::update()
{
    if (!m_pictureSize.isValid())
        return; // no size yet: nothing to decode at
    const LoopSelection selection =
        selectLoop(m_files, m_choice, [this](const ImageFile &file) { return isBroken(file); });
    // Keep what is decoded for the files the loop still takes, as long as they are unchanged.
    QHash<QString, Decoded> kept;
    for (int index : selection.frames) {
        const ImageFile &file = m_files[size_t(index)];
        const auto found = m_decoded.constFind(file.path);
        if (found != m_decoded.constEnd() && found->file == file)
            kept.insert(file.path, *found);
    }
    for (int index : selection.broken)
        kept.insert(m_files[size_t(index)].path, m_decoded.value(m_files[size_t(index)].path));
    m_decoded = kept;

    // Earlier requests are cancelled and all missing frames are asked for again under new tickets,
    // so a late answer to an old ticket is ignored.
    m_loader.cancelPending();
    m_waiting.clear();
    for (int index : selection.frames) {
        const ImageFile &file = m_files[size_t(index)];
        if (m_decoded.contains(file.path))
            continue;
        const quint64 ticket = m_nextTicket++;
        m_waiting.insert(ticket, file);
        m_loader.loadFrame(ticket, file.path, m_pictureSize);
    }
    if (!m_waiting.isEmpty())
        return;
    m_frames.clear();
    for (int index : selection.frames) {
        const ImageFile &file = m_files[size_t(index)];
        const Picture picture = m_decoded.value(file.path).picture;
        m_frames.push_back({file, picture.image, picture.ownSize});
    }
    m_skipped.clear();
    for (int index : selection.broken) {
        const ImageFile &file = m_files[size_t(index)];
        m_skipped << QStringLiteral("%1 (%2)").arg(file.name, m_decoded.value(file.path).picture.problem);
    }
    m_leftOut = selection.leftOut;
    emit framesReady();
}

QImage LoopModel::ownSizeFrame(int index) const
{
    const Frame &frame = m_frames[size_t(index)];
    if (frame.ownSize)
        return frame.image;
    // The picture is read again at its own size, with its area capped at LargestSide squared. If
    // that read fails, the frame as drawn is returned.
    const Picture picture = decodeFrame(frame.file.path, QSize(), qint64(LargestSide) * LargestSide);
    return picture.ok() ? picture.image : frame.image;
}

void LoopModel::onLoaded(quint64 ticket, const Picture &picture)
{
    const auto found = m_waiting.constFind(ticket);
    if (found == m_waiting.constEnd())
        return;
    // The file is copied before the erase, which invalidates `found`.
    const ImageFile file = found.value();
    m_waiting.erase(found);
    m_decoded.insert(file.path, {file, picture});
    // A broken picture makes room for an older one: choose again once all are in.
    if (m_waiting.isEmpty())
        update();
}

} // namespace stormtap::viewer
