#pragma once

#include "EntryFiles.h"
#include "LoopChoice.h"
#include "PictureLoader.h"

#include <QHash>
#include <QObject>

#include <vector>

namespace stormtap::viewer {

// One entry's loop without its widget: which pictures it plays (by count or by
// time span), their decoded frames (at their own size and colours, or for a
// large picture at the size it is drawn), the pictures it skips, and its pace
// (frames a second, the dwell on the newest frame).
class LoopModel : public QObject {
    Q_OBJECT
public:
    explicit LoopModel(QObject *parent = nullptr);

    // All the entry's files, oldest first; decodes what the loop now takes.
    void setFiles(const std::vector<ImageFile> &files);
    void setChoice(const LoopChoice &choice);
    const LoopChoice &choice() const { return m_choice; }
    // The size large frames are decoded at; a new size decodes those anew.
    void setPictureSize(QSize size);
    void clear();

    int frameCount() const { return int(m_frames.size()); }
    const ImageFile &frameFile(int index) const { return m_frames[size_t(index)].file; }
    const QImage &frameImage(int index) const { return m_frames[size_t(index)].image; }
    // The frame at its picture's own size and in its own colours, for saving:
    // a large picture is read again (up to LargestSide on either side).
    QImage ownSizeFrame(int index) const;
    // "KENX3.gif (cut short)" for each picture left out for being broken.
    const QStringList &skipped() const { return m_skipped; }
    int leftOut() const { return m_leftOut; }
    int fileCount() const { return int(m_files.size()); }
    bool isLoading() const { return !m_waiting.isEmpty(); }

    int framesPerSecond() const { return m_fps; }
    void setFramesPerSecond(int fps) { m_fps = qBound(1, fps, 20); }
    int dwellMs() const { return m_dwellMs; }
    void setDwellMs(int ms) { m_dwellMs = qBound(0, ms, 60000); }
    // How long frame `index` stays: one frame time; the newest the dwell, when longer.
    int frameDelayMs(int index) const;

signals:
    // The frames are all decoded (again): the loop can play them.
    void framesReady();

private:
    struct Decoded {
        ImageFile file; // the version of the file the picture was decoded from
        Picture picture;
    };
    void update();
    void onLoaded(quint64 ticket, const Picture &picture);
    bool isBroken(const ImageFile &file) const;

    std::vector<ImageFile> m_files;
    LoopChoice m_choice;
    QSize m_pictureSize;
    struct Frame {
        ImageFile file;
        QImage image;
        bool ownSize = false;
    };
    std::vector<Frame> m_frames; // as last assembled: they play while new ones decode
    QStringList m_skipped;
    int m_leftOut = 0;
    QHash<QString, Decoded> m_decoded; // by path: the frames, and what is wrong with the broken
    QHash<quint64, ImageFile> m_waiting;
    quint64 m_nextTicket = 1;
    PictureLoader m_loader;
    int m_fps = 4;
    int m_dwellMs = 1500;
};

} // namespace stormtap::viewer
