// How a label of the window breaks its text into lines: only at spaces, each line holding as
// many whole words as fit the box's width. A word wider than the box keeps a line of its own
// and is cut off at the box's edges when drawn.
#pragma once

#include <QFontMetrics>
#include <QStringList>

QStringList breakAtSpaces(const QString& text, const QFontMetrics& metrics, int width);
