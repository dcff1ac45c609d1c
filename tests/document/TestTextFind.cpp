/*
 * Checks TextFind::findInLines against certificate text lines built by hand so that their geometry
 * is fully predictable. Each line made by the helper gives every character a 10-pixel box, so an
 * expected hit can be written as a rectangle of character indices with chars(). The rows cover
 * case folding, runs of white space, phrases that span two lines of one object, the refusal to
 * span two objects, literal matching, right-to-left runs and clipping to the visible width. Each
 * occurrence is expected as one rectangle per line it touches, listed in line order.
 */
#include "document/TextFind.h"

#include <QtTest>

using Lines = QList<Certificate::TextLine>;
using Occurrences = QList<TextFind::Occurrence>;

// Registers the line type with Qt's meta-type system so QTest data columns built from it can be
// stored and compared.
Q_DECLARE_METATYPE(Certificate::TextLine)

namespace {

// Width of every character box; each expected rectangle below is a multiple of it.
constexpr qreal advance = 10;
constexpr qreal lineHeight = 20;

// A line of object at top, its characters 10 px wide from left on: left to right, or from the right end
// leftwards as a right-to-left run is drawn. visibleWidth cuts the line's visible part short.
Certificate::TextLine line(const char* object, const QString& text, qreal top, qreal left = 0, bool rightToLeft = false,
                           qreal visibleWidth = -1)
{
    Certificate::TextLine result{QLatin1String(object), text, {}, {}};
    // The full drawn length: a 12-character text gives 120 px, even when visibleWidth makes the
    // rectangle shorter.
    const qreal width = static_cast<qreal>(text.size()) * advance;
    result.rect = QRectF(left, top, visibleWidth < 0 ? width : visibleWidth, lineHeight);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Right to left, character i ends where character i-1 starts: with left 100 and 12
        // characters, index 0 spans 210 to 220 and index 11 spans 100 to 110.
        const qreal start =
            rightToLeft ? left + width - static_cast<qreal>(i + 1) * advance : left + static_cast<qreal>(i) * advance;
        result.characterEdges.append({start, start + advance});
    }
    return result;
}

// The rectangle of characters from to before to of a left-to-right line at top, starting at left.
QRectF chars(qsizetype from, qsizetype to, qreal top, qreal left = 0)
{
    // For example, chars(5, 14, 0) is x 50 with width 90, the nine letters of attestons in Nous
    // attestons que.
    return QRectF(left + static_cast<qreal>(from) * advance, top, static_cast<qreal>(to - from) * advance, lineHeight);
}

} // namespace

class TestTextFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findInLines_data();
    void findInLines();
};

void TestTextFind::findInLines_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Occurrences>("expected");

    // The two Memo2 lines are one object split over two lines, the second starting at x 5; Memo3
    // is a separate object at top 60.
    const Lines attestation = {line("Memo2", QStringLiteral("Nous attestons que"), 0),
                               line("Memo2", QStringLiteral("le véhicule est conforme"), 20, 5),
                               line("Memo3", QStringLiteral("conforme aux normes"), 60)};

    QTest::newRow("a word inside a line covers its letters only")
        << attestation << QStringLiteral("attestons") << Occurrences{{chars(5, 14, 0)}};
    QTest::newRow("case and accents as typed, case ignored")
        << attestation << QStringLiteral("VÉHICULE") << Occurrences{{chars(3, 11, 20, 5)}};
    // que sits at indices 15 to 17 of the first line and le at 0 to 1 of the second, which starts
    // at x 5, so one occurrence yields two rectangles.
    QTest::newRow("a phrase across a line break of one object")
        << attestation << QStringLiteral("que le") << Occurrences{{chars(15, 18, 0), chars(0, 2, 20, 5)}};
    QTest::newRow("spaces in the text match any run of white space")
        << attestation << QStringLiteral("  que \t  le ") << Occurrences{{chars(15, 18, 0), chars(0, 2, 20, 5)}};
    // The second Memo2 line ends with conforme and the Memo3 line starts with it, yet the phrase
    // must not be joined across the two objects.
    QTest::newRow("no phrase across two objects")
        << attestation << QStringLiteral("conforme conforme") << Occurrences{};
    QTest::newRow("each occurrence, in the lines' order")
        << attestation << QStringLiteral("conforme") << Occurrences{{chars(16, 24, 20, 5)}, {chars(0, 8, 60)}};
    QTest::newRow("a text that is not there") << attestation << QStringLiteral("garantie") << Occurrences{};
    QTest::newRow("a blank text finds nothing") << attestation << QStringLiteral("   ") << Occurrences{};
    QTest::newRow("an empty text finds nothing") << attestation << QString() << Occurrences{};

    // GXPXL at indices 4 to 8 would match if dots were wildcards; only the literal G.P.L at 11 to
    // 15 is expected.
    QTest::newRow("the text is not a pattern") << Lines{line("Memo9", QStringLiteral("GAZ GXPXL, G.P.L"), 0)}
                                               << QStringLiteral("G.P.L") << Occurrences{{chars(11, 16, 0)}};
    QTest::newRow("two occurrences in one line")
        << Lines{line("Memo9", QStringLiteral("abc abc"), 0)} << QStringLiteral("ABC")
        << Occurrences{{chars(0, 3, 0)}, {chars(4, 7, 0)}};
    // A right-to-left run is drawn from its right end: its first characters lie rightmost.
    QTest::newRow("a right-to-left run") << Lines{line("Memo30", QStringLiteral("شهادة الضمان"), 40, 100, true)}
                                         << QStringLiteral("الضمان") << Occurrences{{QRectF(100, 40, 60, lineHeight)}};
    // The hit covers indices 7 to 11, x 70 to 120, but the line is visible only up to x 75, so the
    // mark keeps just x 70 to 75.
    QTest::newRow("a mark stays inside the line's visible part")
        << Lines{line("Memo5", QStringLiteral("PROPRIETAIRE"), 0, 0, false, 75)} << QStringLiteral("taire")
        << Occurrences{{QRectF(70, 0, 5, lineHeight)}};
}

void TestTextFind::findInLines()
{
    QFETCH(Lines, lines);
    QFETCH(QString, text);
    QFETCH(Occurrences, expected);
    // The whole list is compared, so both the count and the order of occurrences matter.
    QCOMPARE(TextFind::findInLines(lines, text), expected);
}

// Runs with a core application only, since the test works with geometry and never draws.
QTEST_GUILESS_MAIN(TestTextFind)
#include "TestTextFind.moc"
