#include "TextBlockLayout.h"

#include "CertificateFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

// Widths are compared with a small tolerance so that a text measured exactly at the box's width fits.
constexpr qreal fitTolerance = 0.001;

/// A character of the Arabic blocks, presentation forms included: letters, tatweel, Arabic punctuation.
bool isInArabicBlock(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200D || (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
           (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

/// The spans set in the Arabic face: Arabic characters and the spaces between them. Digits and Latin
/// punctuation inside an Arabic run keep the Latin face of the object.
QList<std::pair<qsizetype, qsizetype>> arabicFaceSpans(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isInArabicBlock(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        for (;;) {
            qsizetype next = end;
            while (next < text.size() && text.at(next) == QLatin1Char(' '))
                ++next;
            if (next < text.size() && isInArabicBlock(text.at(next)))
                end = next + 1;
            else
                break;
        }
        spans.append({i, end - i});
        i = end;
    }
    return spans;
}

bool joinsToTheLeft(QChar c)
{
    const QChar::JoiningType type = c.joiningType();
    return type == QChar::Joining_Dual || type == QChar::Joining_Causing;
}

const QString& allah()
{
    static const QString word = QStringLiteral("\u0627\u0644\u0644\u0647");
    return word;
}

/// Lam followed by an alef is drawn as its ligature's own character (U+FEF5 to U+FEFC), joined to a letter
/// before it by a zero-width joiner. The shaper would otherwise make the ligature from a glyph that no
/// character maps to, and the words would lose these two letters when copied out of a PDF.
/// drawnBy, if given, receives for each character of text the index of the result's character that draws it;
/// both letters of a lam-alef are drawn by their ligature.
QString withLamAlefForms(const QString& text, QList<qsizetype>* drawnBy = nullptr)
{
    QString result;
    result.reserve(text.size());
    if (drawnBy) {
        drawnBy->clear();
        drawnBy->reserve(text.size());
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The word "الله" standing alone is drawn as its own character, U+FDF2: the shaper would otherwise draw
        // its ligature with a glyph that no character maps to, and the word would lose it in a copied text.
        if (text.mid(i, 4) == allah() && (i == 0 || !joinsToTheLeft(text.at(i - 1))) &&
            (i + 4 == text.size() || !text.at(i + 4).isLetterOrNumber())) {
            if (drawnBy) {
                for (int letter = 0; letter < 4; ++letter)
                    drawnBy->append(result.size());
            }
            result.append(QChar(0xFDF2));
            i += 3;
            continue;
        }
        if (c.unicode() == 0x0644 && i + 1 < text.size()) {
            int isolated = 0;
            switch (text.at(i + 1).unicode()) {
            case 0x0622:
                isolated = 0xFEF5;
                break;
            case 0x0623:
                isolated = 0xFEF7;
                break;
            case 0x0625:
                isolated = 0xFEF9;
                break;
            case 0x0627:
                isolated = 0xFEFB;
                break;
            default:
                break;
            }
            if (isolated != 0) {
                const bool joined = i > 0 && joinsToTheLeft(text.at(i - 1));
                if (joined)
                    result.append(QChar(0x200D));
                if (drawnBy) {
                    drawnBy->append(result.size()); // the lam
                    drawnBy->append(result.size()); // the alef
                }
                result.append(QChar(static_cast<char16_t>(joined ? isolated + 1 : isolated)));
                ++i;
                continue;
            }
        }
        if (drawnBy)
            drawnBy->append(result.size());
        result.append(c);
    }
    return result;
}

} // namespace

TextBlockLayout::TextBlockLayout(const QFont& font, qreal lineHeight)
    : m_font(font), m_arabicFamilies(font.families().mid(1)), m_lineHeight(lineHeight),
      m_ascent(QFontMetricsF(font, CertificateFonts::layoutDevice()).ascent())
{
}

bool TextBlockLayout::startsRightToLeft(const QString& text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

void TextBlockLayout::prepare(QTextLayout& layout, qreal wordSpacing, bool rightToLeft) const
{
    QFont font = m_font;
    font.setWordSpacing(wordSpacing);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The line starts where we put it: a right-to-left line would otherwise be pushed to the far end.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Arabic letters name their face first: a face found through the fallback list alone could come from
    // the font cache, which tells fonts apart by their first family only.
    QList<QTextLayout::FormatRange> formats;
    if (!m_arabicFamilies.isEmpty()) {
        for (const auto& [start, length] : arabicFaceSpans(layout.text())) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(start);
            range.length = static_cast<int>(length);
            range.format.setFontFamilies(m_arabicFamilies);
            formats.append(range);
        }
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

qreal TextBlockLayout::advance(const QString& line, qreal wordSpacing) const
{
    if (line.isEmpty())
        return 0;
    QTextLayout layout(withLamAlefForms(line), m_font, CertificateFonts::layoutDevice());
    prepare(layout, wordSpacing);
    return layout.lineAt(0).naturalTextWidth();
}

QStringList TextBlockLayout::breakParagraph(const QString& paragraph, qreal width) const
{
    QStringList lines;
    QString rest = paragraph;
    while (advance(rest) > width + fitTolerance) {
        // Break before the last space whose text before it still fits; the space itself is dropped.
        qsizetype breakAt = -1;
        for (qsizetype i = rest.indexOf(QLatin1Char(' '), 1); i > 0; i = rest.indexOf(QLatin1Char(' '), i + 1)) {
            if (advance(rest.left(i)) > width + fitTolerance)
                break;
            breakAt = i;
        }
        if (breakAt > 0) {
            lines.append(rest.left(breakAt));
            rest = rest.mid(breakAt + 1);
            continue;
        }
        // No space to break at: cut the word before the character that overflows, keeping at least one.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
        qsizetype cut = graphemes.toNextBoundary();
        for (qsizetype next = graphemes.toNextBoundary(); next > 0 && next < rest.size();
             next = graphemes.toNextBoundary()) {
            if (advance(rest.left(next)) > width + fitTolerance)
                break;
            cut = next;
        }
        lines.append(rest.left(cut));
        rest = rest.mid(cut);
    }
    lines.append(rest);
    return lines;
}

QList<LaidOutLine> TextBlockLayout::layOut(const QString& text, const QRectF& area,
                                           CertificateTemplate::HorizontalAlignment horizontal,
                                           CertificateTemplate::VerticalAlignment vertical) const
{
    using H = CertificateTemplate::HorizontalAlignment;
    struct Broken
    {
        QString text;
        bool lastOfParagraph;
        bool rightToLeft;
    };
    QList<Broken> broken;
    QString normalised = text;
    normalised.remove(QLatin1Char('\r'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        const QStringList pieces = breakParagraph(paragraph, area.width());
        const bool rightToLeft = m_directionFromText && startsRightToLeft(paragraph);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            broken.append({pieces.at(i), i == pieces.size() - 1, rightToLeft});
    }

    const qreal blockHeight = m_lineHeight * static_cast<qreal>(broken.size());
    const qreal top = vertical == CertificateTemplate::VerticalAlignment::Centre
                          ? area.top() + (area.height() - blockHeight) / 2
                          : area.top();
    QList<LaidOutLine> lines;
    lines.reserve(broken.size());
    for (qsizetype i = 0; i < broken.size(); ++i) {
        LaidOutLine line;
        line.text = broken.at(i).text;
        line.rightToLeft = broken.at(i).rightToLeft;
        qreal width = advance(line.text);
        qreal x = area.left();
        switch (horizontal) {
        case H::Left:
            break;
        case H::Right:
            x = area.right() - width;
            break;
        case H::Centre:
            x = area.left() + (area.width() - width) / 2;
            break;
        case H::Justified:
            if (!broken.at(i).lastOfParagraph) {
                const qsizetype spaceCount = line.text.count(QLatin1Char(' '));
                if (spaceCount > 0) {
                    line.wordSpacing = (area.width() - width) / static_cast<qreal>(spaceCount);
                    width = area.width();
                }
            }
            break;
        }
        const qreal lineTop = top + m_lineHeight * static_cast<qreal>(i);
        line.rect = QRectF(x, lineTop, width, m_lineHeight);
        line.baseline = lineTop + m_ascent;
        lines.append(line);
    }
    return lines;
}

void TextBlockLayout::draw(QPainter& painter, const LaidOutLine& line) const
{
    if (line.text.isEmpty())
        return;
    QTextLayout layout(withLamAlefForms(line.text), m_font, CertificateFonts::layoutDevice());
    prepare(layout, line.wordSpacing, line.rightToLeft);
    const QTextLine textLine = layout.lineAt(0);
    layout.draw(&painter, QPointF(line.rect.left(), line.baseline - textLine.ascent()));
}

QList<std::pair<qreal, qreal>> TextBlockLayout::characterEdges(const LaidOutLine& line) const
{
    QList<qsizetype> drawnBy;
    QTextLayout layout(withLamAlefForms(line.text, &drawnBy), m_font, CertificateFonts::layoutDevice());
    prepare(layout, line.wordSpacing, line.rightToLeft);
    QList<std::pair<qreal, qreal>> edges;
    edges.reserve(drawnBy.size());
    for (const qsizetype at : std::as_const(drawnBy)) {
        // The glyphs of one character, wherever the bidirectional order puts them.
        QRectF box;
        for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(at), 1))
            box |= run.boundingRect();
        edges.append({line.rect.left() + box.left(), line.rect.left() + box.right()});
    }
    return edges;
}

QRectF TextBlockLayout::inkBounds(const LaidOutLine& line, bool* everyGlyphFound) const
{
    if (everyGlyphFound)
        *everyGlyphFound = true;
    QRectF bounds;
    if (line.text.trimmed().isEmpty())
        return bounds;
    QTextLayout layout(withLamAlefForms(line.text), m_font, CertificateFonts::layoutDevice());
    prepare(layout, line.wordSpacing, line.rightToLeft);
    const QPointF offset(line.rect.left(), line.baseline - layout.lineAt(0).ascent());
    const QStringList families = m_font.families();
    // The same glyphs are measured over and over as values are tried at each size: their outlines' bounds are
    // kept per face, size and glyph.
    thread_local QHash<QString, QRectF> outlineBounds;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        // Invisible characters (the isolates around a value) may be shaped from any face: they draw nothing.
        const bool namedFace = families.contains(font.familyName());
        const QString face = font.familyName() + QLatin1Char('/') + font.styleName() + QLatin1Char('/') +
                             QString::number(font.pixelSize()) + QLatin1Char('/');
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // The outline's own bounds: the font's glyph boxes are rounded out to whole pixels.
            const QString key = face + QString::number(glyphs.at(i));
            auto known = outlineBounds.constFind(key);
            if (known == outlineBounds.constEnd())
                known = outlineBounds.insert(key, font.pathForGlyph(glyphs.at(i)).boundingRect());
            const QRectF glyph = known->translated(positions.at(i) + offset);
            if (everyGlyphFound && (glyphs.at(i) == 0 || (!namedFace && !glyph.isEmpty())))
                *everyGlyphFound = false;
            if (!glyph.isEmpty())
                bounds |= glyph;
        }
    }
    return bounds;
}
