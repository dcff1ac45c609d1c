#pragma once

#include "CertificateTemplate.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <utility>

class QPainter;
class QTextLayout;

/// One line of a laid-out text, in the coordinates of the area it was laid out in.
struct LaidOutLine
{
    QString text;
    /// From the line's start to the end of its advance (trailing spaces included), one line height tall.
    QRectF rect;
    qreal baseline = 0;
    /// Added to every space of a justified line.
    qreal wordSpacing = 0;
    /// The line's base direction is right to left: a value whose paragraph starts with an Arabic letter.
    bool rightToLeft = false;
};

/// Breaks and places text inside a box with one font: one paragraph per text line, breaks before the last
/// space that still fits (that space dropped), words without spaces cut at the character that overflows,
/// fixed line height, left/right/centre/justified lines with the base direction left to right.
/// Measures on the 96-per-inch layout device only, so every device that draws the result breaks alike.
class TextBlockLayout
{
public:
    /// font: sized for the layout device; the families after its first set the Arabic runs.
    TextBlockLayout(const QFont& font, qreal lineHeight);

    /// Values (texts from the record) take the base direction of each paragraph's first strong letter, Arabic
    /// right to left, Latin left to right; fixed texts keep left to right, as the pages were drawn for.
    void setDirectionFromText(bool fromText) { m_directionFromText = fromText; }
    /// Whether the first strong letter of text is Arabic (or Hebrew): its base direction is right to left.
    static bool startsRightToLeft(const QString& text);

    /// The advance of one line, its spaces included.
    qreal advance(const QString& line, qreal wordSpacing = 0) const;
    /// The lines of one paragraph broken to fit width.
    QStringList breakParagraph(const QString& paragraph, qreal width) const;
    QList<LaidOutLine> layOut(const QString& text, const QRectF& area,
                              CertificateTemplate::HorizontalAlignment horizontal,
                              CertificateTemplate::VerticalAlignment vertical) const;
    /// The left and right edge of each character of a laid-out line (its advance, where draw puts it), in
    /// the area's coordinates.
    QList<std::pair<qreal, qreal>> characterEdges(const LaidOutLine& line) const;
    /// The bounds of the glyphs' outlines of a laid-out line, where draw puts them; empty for blank lines.
    /// everyGlyphFound, if given, is false when some character has no glyph in the font's families (it would
    /// be drawn as a missing-glyph box, or from a face the certificate does not name).
    QRectF inkBounds(const LaidOutLine& line, bool* everyGlyphFound = nullptr) const;
    /// Draws a line laid out by layOut; the painter's unit is the layout device's pixel.
    void draw(QPainter& painter, const LaidOutLine& line) const;

private:
    void prepare(QTextLayout& layout, qreal wordSpacing, bool rightToLeft = false) const;

    QFont m_font;
    QStringList m_arabicFamilies;
    qreal m_lineHeight;
    qreal m_ascent;
    bool m_directionFromText = false;
};
