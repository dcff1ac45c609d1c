/*
 * Finds a phrase in a page's laid-out lines and turns each match into rectangles. Adjacent lines
 * with the same object name are joined into one text with a space at each break. A
 * case-insensitive pattern built from the phrase's words is matched over that text. Each match is
 * then cut back into one character range per line it touches, and spanRect turns each range's
 * character edges into a box.
 */
#include "TextFind.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace TextFind {

QRectF spanRect(const Certificate::TextLine& line, qsizetype from, qsizetype to)
{
    // Expects from < to. Taking the min and max over every character lets a right-to-left run,
    // whose edges decrease along the text, still span its whole width.
    qreal left = line.characterEdges.at(from).first;
    qreal right = line.characterEdges.at(from).second;
    for (qsizetype i = from + 1; i < to; ++i) {
        left = std::min(left, line.characterEdges.at(i).first);
        right = std::max(right, line.characterEdges.at(i).second);
    }
    // Clipping to line.rect keeps edges that stick out past the line inside its visible part.
    return QRectF(left, line.rect.top(), right - left, line.rect.height()).intersected(line.rect);
}

QList<Occurrence> findInLines(const QList<Certificate::TextLine>& lines, const QString& text)
{
    QList<Occurrence> found;
    // simplified() trims and collapses white space, so "  a   b " gives the two words a and b, and
    // a blank text gives none.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return found;
    QStringList escaped;
    for (const QString& word : words)
        escaped.append(QRegularExpression::escape(word));
    // Each word is escaped so characters such as . or ( match literally. The \s+ between words
    // lets one space in the search match the space added at a line break or any run of white space
    // inside a line.
    const QRegularExpression pattern(escaped.join(QStringLiteral("\\s+")), QRegularExpression::CaseInsensitiveOption);

    for (qsizetype first = 0; first < lines.size();) {
        // One object's run of lines, joined with a space at each break.
        qsizetype last = first;
        // Only consecutive lines form a run. Two groups with the same object name separated by
        // another object are searched apart, and no match spans them.
        while (last + 1 < lines.size() && lines.at(last + 1).objectName == lines.at(first).objectName)
            ++last;
        QString joined;
        QList<qsizetype> starts;
        for (qsizetype i = first; i <= last; ++i) {
            if (i > first)
                joined += QLatin1Char(' ');
            // starts holds each line's offset in joined. For example, lines "ab" and "cd" give "ab
            // cd" with starts 0 and 3.
            starts.append(joined.size());
            joined += lines.at(i).text;
        }
        QRegularExpressionMatchIterator it = pattern.globalMatch(joined);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            Occurrence occurrence;
            for (qsizetype i = first; i <= last; ++i) {
                const qsizetype lineStart = starts.at(i - first);
                const qsizetype lineEnd = lineStart + lines.at(i).text.size();
                // Intersects the match with this line's range. With the example above, a match of
                // "b c" (2 to 5) gives 1 to 2 on the first line and 0 to 1 on the second; the
                // joining space itself belongs to no line and gets no box.
                const qsizetype from = std::max(match.capturedStart(), lineStart);
                const qsizetype to = std::min(match.capturedEnd(), lineEnd);
                if (from < to)
                    occurrence.append(spanRect(lines.at(i), from - lineStart, to - lineStart));
            }
            if (!occurrence.isEmpty())
                found.append(occurrence);
        }
        first = last + 1;
    }
    return found;
}

} // namespace TextFind
