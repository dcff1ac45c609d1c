#pragma once

#include "Certificate.h"

#include <QList>
#include <QRectF>
#include <QString>

/// Finding a text on a laid-out page, for the preview's find: where each occurrence is drawn.
namespace TextFind {

/// One occurrence: the rectangles, in page pixels, of its part on each line it covers (two or more when it
/// crosses a line break).
using Occurrence = QList<QRectF>;

/// Where the characters from `from` to before `to` of a laid-out line are drawn: from the leftmost edge of
/// one of them to the rightmost, which covers a right-to-left run too; never beyond the line's visible part.
QRectF spanRect(const Certificate::TextLine& line, qsizetype from, qsizetype to);

/// Every occurrence of text in the lines of one page, ignoring case, in the lines' order. The lines of one
/// text object are read as one text with a space at each line break, and a run of spaces in text matches
/// any run of white space, so that a phrase broken over two lines is found. An empty or blank text finds
/// nothing.
QList<Occurrence> findInLines(const QList<Certificate::TextLine>& lines, const QString& text);

} // namespace TextFind
