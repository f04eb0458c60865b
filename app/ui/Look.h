#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QWidget;

namespace stormtap {

// The window's own font size, in points. The design draws its smallest
// captions in Small Fonts at 6.75 points, a bitmap face made for that size;
// the outline faces that replace it are unreadable there, so no caption of the
// configuration pages is drawn smaller than the window's text.
constexpr double WindowPoints = 8.25;

// The design's fonts, each with replacements of like size and style for
// platforms that lack it.
QFont designFont(const QString &family, double points, bool bold = false, bool italic = false);

// A caption the design sets in Small Fonts: its narrow replacement at the
// window's size.
QFont smallCaptionFont(bool bold = false);

// Colours a widget's text while it is enabled (and, when given, its background).
void setTextColour(QWidget *widget, const QColor &text);
void setColours(QWidget *widget, const QColor &text, const QColor &background);

} // namespace stormtap
