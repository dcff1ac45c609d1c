// The module libgpl-attest-pdf.so: qpdf's part of writing a PDF file (PdfFinishing.h).
#include "PdfFinishing.h"

#include <QRandomGenerator>
#include <QRegularExpression>

// We use no PointerHolder; this tells qpdf's headers so and keeps them quiet.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QHash>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

/// A PDF text string in UTF-16BE with its byte-order mark, whatever the characters, as readers expect of
/// document information that may hold French or Arabic.
QPDFObjectHandle unicodeTextString(const QString& text)
{
    std::string bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.push_back(static_cast<char>(c.unicode() >> 8));
        bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
    }
    return QPDFObjectHandle::newString(bytes);
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void setDocumentInformation(QPDF& pdf, const PdfExportOptions& options, const QString& date)
{
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", unicodeTextString(options.title));
    info.replaceKey("/Author", unicodeTextString(options.author));
    info.replaceKey("/Subject", unicodeTextString(options.subject));
    info.replaceKey("/Keywords", unicodeTextString(options.keywords));
    info.replaceKey("/Creator", unicodeTextString(options.creator));
    info.replaceKey("/Producer", unicodeTextString(options.producer));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(utf8(date)));
    info.replaceKey("/ModDate", QPDFObjectHandle::newString(utf8(date)));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
}

void setViewerPreferences(QPDF& pdf, const PdfExportOptions& options)
{
    QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
    preferences.replaceKey("/HideToolbar", QPDFObjectHandle::newBool(options.hideToolbar));
    preferences.replaceKey("/HideMenubar", QPDFObjectHandle::newBool(options.hideMenubar));
    preferences.replaceKey("/HideWindowUI", QPDFObjectHandle::newBool(options.hideWindowUi));
    preferences.replaceKey("/FitWindow", QPDFObjectHandle::newBool(options.fitWindow));
    preferences.replaceKey("/CenterWindow", QPDFObjectHandle::newBool(options.centerWindow));
    preferences.replaceKey("/PrintScaling", QPDFObjectHandle::newName(options.printScaling ? "/AppDefault" : "/None"));
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/ViewerPreferences", preferences);
    // The toolkit's XMP packet names the toolkit as producer; the information dictionary is the one we keep.
    root.removeKey("/Metadata");
}

/// Calls visit with every font of every page's resources.
void forEachFont(QPDF& pdf, const std::function<void(QPDFObjectHandle font)>& visit)
{
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
        if (!fonts.isDictionary())
            continue;
        for (const std::string& key : fonts.getKeys())
            visit(fonts.getKey(key));
    }
}

/// Qt tags a subset font's name only in its descriptor; PDF tools expect the tagged name on the font too.
void nameSubsetFonts(QPDF& pdf)
{
    forEachFont(pdf, [](QPDFObjectHandle font) {
        if (!font.isDictionary())
            return;
        QPDFObjectHandle descendant = font;
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        if (descendants.isArray() && descendants.getArrayNItems() > 0)
            descendant = descendants.getArrayItem(0);
        QPDFObjectHandle fontName = descendant.getKey("/FontDescriptor").getKey("/FontName");
        if (!fontName.isName())
            return;
        const std::string name = fontName.getName();
        // "/ABCDEF+Name": six capitals, then a plus sign.
        const bool tagged = name.size() > 8 && name[7] == '+';
        if (!tagged)
            return;
        font.replaceKey("/BaseFont", fontName);
        if (descendant.getObjGen() != font.getObjGen())
            descendant.replaceKey("/BaseFont", fontName);
    });
}

/// A number as written: qpdf's own reading of a real follows the C library's locale, which under a French one
/// stops at the decimal point.
double numberValue(QPDFObjectHandle number)
{
    return QByteArray::fromStdString(number.unparse()).toDouble();
}

bool isPresentationForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

/// Lam-alef (U+FEF5 to U+FEFC) and the word Allah (U+FDF2): one glyph for several letters.
bool isLigature(char16_t c)
{
    return (c >= 0xFEF5 && c <= 0xFEFC) || c == 0xFDF2;
}

/// The characters of a CMap destination written in hexadecimal UTF-16BE.
QString fromUtf16Hex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(
            QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) | static_cast<uchar>(bytes[i + 1]))));
    return text;
}

/// text as a CMap destination: hexadecimal UTF-16BE, capitals.
QByteArray utf16Hex(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return out.toHex().toUpper();
}

/// "<hex>" of a CMap destination: UTF-16BE. Contextual Arabic forms become the letters they show, but for the
/// ligatures (lam-alef, Allah): given as several letters for one glyph, poppler's readers (pdftotext, Evince, Okular)
/// put them back in reverse order in right-to-left text; its own character reads right everywhere.
QByteArray readableDestination(const QByteArray& hex)
{
    const QString text = fromUtf16Hex(hex);
    // The toolkit maps the space glyph to a tab, which it draws with the same glyph: a space is what was typed.
    if (text == QStringLiteral("\t"))
        return QByteArrayLiteral("0020");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isPresentationForm(c.unicode()); }) ||
        (text.size() == 1 && isLigature(text.front().unicode())))
        return hex;
    return utf16Hex(text.normalized(QString::NormalizationForm_KC));
}

enum class CMapSection { Char, Range };

/// The hexadecimal strings of a CMap line ("<0001>"), with their places.
QRegularExpressionMatchIterator hexStrings(const QByteArray& line)
{
    static const QRegularExpression hexString(QStringLiteral("<([0-9A-Fa-f]*)>"));
    return hexString.globalMatch(QString::fromLatin1(line));
}

/// Calls visit with each mapping line of a ToUnicode CMap (the lines of its "bfchar" and "bfrange" sections),
/// which it may rewrite, and the section it stands in.
void forEachMapping(QList<QByteArray>& lines, const std::function<void(CMapSection, QByteArray& line)>& visit)
{
    std::optional<CMapSection> section;
    for (QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfchar") || trimmed.endsWith("beginbfrange"))
            section = trimmed.endsWith("beginbfchar") ? CMapSection::Char : CMapSection::Range;
        else if (trimmed.startsWith("endbf"))
            section.reset();
        else if (section)
            visit(*section, line);
    }
}

/// Rewrites the destinations of one ToUnicode CMap: those of "bfchar" lines and of "bfrange" arrays.
QByteArray readableCMap(const QByteArray& cmap)
{
    QList<QByteArray> lines = cmap.split('\n');
    forEachMapping(lines, [](CMapSection section, QByteArray& line) {
        // Source codes come first (one for a char, two for a range); the rest are destinations. A range
        // with a single destination counts up from it, so it is left as it is, unless it is one code long.
        const int sources = section == CMapSection::Char ? 1 : 2;
        const QByteArray trimmed = line.trimmed();
        if (section == CMapSection::Range && !trimmed.contains('[')) {
            const QList<QByteArray> codes = trimmed.split(' ');
            if (codes.size() < 3 || codes.at(0) != codes.at(1))
                return;
        }
        QByteArray rewritten;
        qsizetype last = 0;
        int index = 0;
        QRegularExpressionMatchIterator it = hexStrings(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            rewritten += line.mid(last, match.capturedStart() - last);
            const QByteArray hex = match.captured(1).toLatin1();
            rewritten += '<' + (index++ < sources ? hex : readableDestination(hex)) + '>';
            last = match.capturedEnd();
        }
        rewritten += line.mid(last);
        line = rewritten;
    });
    return lines.join('\n');
}

/// The codes a ToUnicode CMap maps (its "bfchar" lines and "bfrange" lines), each with its characters.
QHash<uint, QString> mappedCodes(const QByteArray& cmap)
{
    QHash<uint, QString> codes;
    QList<QByteArray> lines = cmap.split('\n');
    forEachMapping(lines, [&codes](CMapSection section, QByteArray& line) {
        QList<QByteArray> hex;
        QRegularExpressionMatchIterator it = hexStrings(line);
        while (it.hasNext())
            hex.append(it.next().captured(1).toLatin1());
        if (section == CMapSection::Char && hex.size() == 2) {
            codes.insert(hex.at(0).toUInt(nullptr, 16), fromUtf16Hex(hex.at(1)));
        } else if (section == CMapSection::Range && hex.size() >= 3) {
            const uint first = hex.at(0).toUInt(nullptr, 16);
            const uint last = hex.at(1).toUInt(nullptr, 16);
            if (line.contains('[')) {
                for (uint code = first; code <= last && 2 + (code - first) < uint(hex.size()); ++code)
                    codes.insert(code, fromUtf16Hex(hex.at(2 + qsizetype(code - first))));
            } else {
                // One destination counts up with the codes, in its last unit.
                QString text = fromUtf16Hex(hex.at(2));
                for (uint code = first; code <= last && !text.isEmpty(); ++code) {
                    codes.insert(code, text);
                    text.back() = QChar(static_cast<char16_t>(text.back().unicode() + 1));
                }
            }
        }
    });
    return codes;
}

/// Characters compared as letters: compatibility forms (contextual Arabic forms, ligature characters) as the
/// letters they show, the toolkit's tab for its space glyph as a space.
QString letters(const QString& text)
{
    if (text == QStringLiteral("\t"))
        return QStringLiteral(" ");
    return text.normalized(QString::NormalizationForm_KC);
}

/// One text object of a page content: the resource name of its font, its size, and its two-byte glyph codes in
/// the order shown with where each is shown along the line (text space, from the object's start).
struct ShownText
{
    std::string font;
    double size = 0;
    QList<uint> codes;
    QList<double> x;
};

/// Collects a page's text objects; the toolkit writes one per run of glyphs of one face.
class ShownTexts : public QPDFObjectHandle::ParserCallbacks
{
public:
    QList<ShownText> texts;

    void handleObject(QPDFObjectHandle object) override
    {
        if (!object.isOperator()) {
            m_operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "BT") {
            m_current.codes.clear();
            m_current.x.clear();
            m_lineX = 0;
        } else if (op == "Tf" && m_operands.size() == 2 && m_operands.front().isName()) {
            m_current.font = m_operands.front().getName();
            m_current.size = numberValue(m_operands.back());
        } else if ((op == "Td" || op == "TD") && m_operands.size() == 2 && m_operands.front().isNumber()) {
            m_lineX += numberValue(m_operands.front());
        } else if (op == "Tm" && m_operands.size() == 6 && m_operands.at(4).isNumber()) {
            m_lineX = numberValue(m_operands.at(4));
        } else if ((op == "Tj" || op == "TJ") && !m_operands.empty()) {
            QPDFObjectHandle shown = m_operands.back();
            if (shown.isString()) {
                appendCodes(shown.getStringValue());
            } else if (shown.isArray()) {
                for (QPDFObjectHandle item : shown.aitems()) {
                    if (item.isString())
                        appendCodes(item.getStringValue());
                }
            }
        } else if (op == "ET") {
            if (!m_current.codes.isEmpty())
                texts.append(m_current);
            m_current.codes.clear();
            m_current.x.clear();
        }
        m_operands.clear();
    }
    void handleEOF() override {}

private:
    // The toolkit places each glyph with its own Td, so a glyph's advance never moves the next one.
    void appendCodes(const std::string& bytes)
    {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            m_current.codes.append((uint(uchar(bytes[i])) << 8) | uchar(bytes[i + 1]));
            m_current.x.append(m_lineX);
        }
    }

    std::vector<QPDFObjectHandle> m_operands;
    ShownText m_current;
    double m_lineX = 0;
};

/// Reads from one text object the characters of the glyphs that the font's map leaves out. The glyphs follow
/// their run's letters in order; the letters between two mapped glyphs that neither shows belong to the unmapped
/// glyph between them (the first, when there are several). False, with nothing read, when the mapped glyphs do
/// not follow the run's letters. The missing-glyph code 0 stands for any character and is never given one.
bool readUnmapped(const QList<uint>& codes, const QString& runLetters, const QHash<uint, QString>& mapped,
                  QHash<uint, QString>* read)
{
    QHash<uint, QString> found;
    qsizetype at = 0;
    QList<uint> pending;
    // Settles the letters from at to end: the pending glyphs' characters; with no glyph pending, only format
    // characters (joiners, direction marks), which draw nothing, may stand there.
    const auto settle = [&](qsizetype end) {
        QString between;
        for (qsizetype i = at; i < end; ++i) {
            if (runLetters.at(i).category() != QChar::Other_Format)
                between.append(runLetters.at(i));
        }
        const bool ok = !pending.isEmpty() || between.isEmpty();
        if (!pending.isEmpty() && pending.front() != 0 && !between.isEmpty())
            found.insert(pending.front(), between);
        pending.clear();
        return ok;
    };
    for (const uint code : codes) {
        const auto it = mapped.constFind(code);
        if (code == 0 || it == mapped.cend() || it->isEmpty()) {
            pending.append(code);
            continue;
        }
        const qsizetype where = runLetters.indexOf(*it, at);
        if (where < 0 || !settle(where))
            return false;
        at = where + it->size();
    }
    if (!settle(runLetters.size()))
        return false;
    read->insert(found);
    return true;
}

/// Whether text is only combining marks (Arabic vowels, shadda): what a glyph drawn over a letter shows.
bool isMarks(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing;
    });
}

bool isRightToLeft(const QString& text)
{
    return !text.isEmpty() && (text.front().direction() == QChar::DirAL || text.front().direction() == QChar::DirR);
}

/// The number of glyphs of an embedded TrueType program (its "maxp" table), 0 when it cannot be read.
uint glyphCount(QPDFObjectHandle fontFile)
{
    if (!fontFile.isStream())
        return 0;
    const std::shared_ptr<Buffer> data = fontFile.getStreamData(qpdf_dl_generalized);
    const unsigned char* bytes = data->getBuffer();
    const size_t size = data->getSize();
    const auto word = [&](size_t at) { return at + 2 <= size ? uint(bytes[at] << 8 | bytes[at + 1]) : 0U; };
    const auto longWord = [&](size_t at) { return size_t(word(at)) << 16 | word(at + 2); };
    for (size_t table = 0; table < word(4); ++table) {
        const size_t record = 12 + 16 * table;
        if (record + 16 <= size && std::equal(bytes + record, bytes + record + 4, "maxp"))
            return word(longWord(record + 8) + 4);
    }
    return 0;
}

/// Rewrites the glyph codes of a page's text objects: in the text object numbered k (those showing glyphs,
/// counted as ShownTexts counts them), the glyph numbered g takes the code replacements[k][g].
class CodeRewriter : public QPDFObjectHandle::TokenFilter
{
public:
    explicit CodeRewriter(const QHash<qsizetype, QHash<qsizetype, uint>>& replacements) : m_replacements(replacements)
    {
    }

    void handleToken(const QPDFTokenizer::Token& token) override
    {
        if (token.getType() == QPDFTokenizer::tt_word && token.getValue() == "BT") {
            m_glyph = 0;
        } else if (token.getType() == QPDFTokenizer::tt_word && token.getValue() == "ET") {
            if (m_glyph > 0)
                ++m_textObject;
            m_glyph = 0;
        } else if (token.getType() == QPDFTokenizer::tt_string) {
            const std::string& bytes = token.getValue();
            const QHash<qsizetype, uint> replaced = m_replacements.value(m_textObject);
            QByteArray hex;
            for (size_t i = 0; i + 1 < bytes.size(); i += 2, ++m_glyph) {
                const uint code = replaced.value(m_glyph, uint(uchar(bytes[i])) << 8 | uchar(bytes[i + 1]));
                hex += QByteArray::number(code, 16).rightJustified(4, '0');
            }
            write('<' + hex.toUpper().toStdString() + '>');
            return;
        }
        writeToken(token);
    }

private:
    const QHash<qsizetype, QHash<qsizetype, uint>>& m_replacements;
    qsizetype m_textObject = 0;
    qsizetype m_glyph = 0;
};

/// Completes the text layer from the runs the pages drew (runs: per page, each run's text in drawing order),
/// which pair one for one with a page's text objects; a page where they do not pair is left as it is.
///
/// A glyph code that a font's ToUnicode map lacks gets the characters it was drawn for; a code read
/// differently by different runs takes the reading most runs agree on.
///
/// An Arabic mark is read after its letter. poppler orders right-to-left text by where each glyph's box
/// starts, and a mark drawn inside its letter would come out before it; so each such mark is shown by a twin
/// code that draws the same glyph (the CIDFont's CIDToGIDMap) with a negative width reaching just past its
/// letter's start. The toolkit places every glyph itself, so no width moves any ink, and the content order,
/// which pdfminer reads, stays as drawn.
void completeTextLayer(QPDF& pdf, const QList<QStringList>& runs)
{
    struct FontText
    {
        QPDFObjectHandle font;
        QHash<uint, QString> drawnAs;   // the toolkit's map, as written
        QHash<uint, QString> asLetters; // the same, as letters
        QHash<uint, QHash<QString, int>> votes;
        QHash<uint, QString> read;           // codes the map lacked, with their characters
        QHash<QPair<uint, int>, uint> twins; // (code, width) to the twin code
        uint nextCode = 0;
    };
    struct PagedText
    {
        QPDFObjGen font;
        ShownText shown;
    };
    std::map<QPDFObjGen, FontText> fonts;
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    std::vector<QList<PagedText>> paired(pages.size());
    for (size_t page = 0; page < pages.size() && qsizetype(page) < runs.size(); ++page) {
        ShownTexts shown;
        QPDFPageObjectHelper(pages[page]).parseContents(&shown);
        const QStringList& pageRuns = runs.at(qsizetype(page));
        if (shown.texts.size() != pageRuns.size())
            continue;
        QPDFObjectHandle resources = pages[page].getKey("/Resources").getKey("/Font");
        for (qsizetype i = 0; i < pageRuns.size(); ++i) {
            const ShownText& text = shown.texts.at(i);
            QPDFObjectHandle font = resources.isDictionary() ? resources.getKey(text.font) : QPDFObjectHandle();
            if (!font.isDictionary() || !font.getKey("/ToUnicode").isStream()) {
                paired[page].append({QPDFObjGen(), text});
                continue;
            }
            paired[page].append({font.getObjGen(), text});
            auto [entry, added] = fonts.try_emplace(font.getObjGen());
            FontText& reading = entry->second;
            if (added) {
                reading.font = font;
                const std::shared_ptr<Buffer> data = font.getKey("/ToUnicode").getStreamData(qpdf_dl_generalized);
                reading.drawnAs = mappedCodes(QByteArray(reinterpret_cast<const char*>(data->getBuffer()),
                                                         static_cast<qsizetype>(data->getSize())));
                for (auto it = reading.drawnAs.cbegin(); it != reading.drawnAs.cend(); ++it)
                    reading.asLetters.insert(it.key(), letters(it.value()));
            }
            QString runLetters;
            const QString& run = pageRuns.at(i);
            for (qsizetype c = 0; c < run.size(); ++c) {
                const qsizetype width = run.at(c).isHighSurrogate() && c + 1 < run.size() ? 2 : 1;
                runLetters += letters(run.mid(c, width));
                c += width - 1;
            }
            QHash<uint, QString> read;
            const QList<uint> backwards(text.codes.crbegin(), text.codes.crend());
            // Right-to-left runs may come in either order.
            if (readUnmapped(text.codes, runLetters, reading.asLetters, &read) ||
                readUnmapped(backwards, runLetters, reading.asLetters, &read)) {
                for (auto it = read.cbegin(); it != read.cend(); ++it)
                    ++reading.votes[it.key()][it.value()];
            }
        }
    }
    for (auto& [id, reading] : fonts) {
        for (auto code = reading.votes.cbegin(); code != reading.votes.cend(); ++code) {
            auto best = code->cbegin();
            for (auto it = code->cbegin(); it != code->cend(); ++it) {
                if (it.value() > best.value() || (it.value() == best.value() && it.key() < best.key()))
                    best = it;
            }
            reading.read.insert(code.key(), best.key());
        }
    }

    // Marks after their letters: each text object's replaced codes, by glyph.
    for (size_t page = 0; page < paired.size(); ++page) {
        QHash<qsizetype, QHash<qsizetype, uint>> replacements;
        for (qsizetype object = 0; object < paired[page].size(); ++object) {
            const PagedText& text = paired[page].at(object);
            const auto found = fonts.find(text.font);
            if (found == fonts.end() || text.shown.size <= 0)
                continue;
            FontText& reading = found->second;
            // What a code reads as in the finished map.
            const auto readAs = [&reading](uint code) {
                if (reading.read.contains(code))
                    return reading.read.value(code);
                return fromUtf16Hex(readableDestination(utf16Hex(reading.drawnAs.value(code))));
            };
            const auto twin = [&reading](uint code, int width) {
                if (reading.nextCode == 0) {
                    QPDFObjectHandle descendant = reading.font.getKey("/DescendantFonts").getArrayItem(0);
                    uint used = glyphCount(descendant.getKey("/FontDescriptor").getKey("/FontFile2"));
                    for (auto it = reading.drawnAs.cbegin(); it != reading.drawnAs.cend(); ++it)
                        used = std::max(used, it.key() + 1);
                    reading.nextCode = used;
                }
                const auto key = qMakePair(code, width);
                if (!reading.twins.contains(key))
                    reading.twins.insert(key, reading.nextCode++);
                return reading.twins.value(key);
            };
            const QList<uint>& codes = text.shown.codes;
            qsizetype letter = -1; // the glyph of the letter the marks that follow belong to
            int marks = 0;
            for (qsizetype glyph = 0; glyph < codes.size(); ++glyph) {
                const QString characters = readAs(codes.at(glyph));
                if (!isMarks(characters)) {
                    letter = isRightToLeft(characters) ? glyph : -1;
                    marks = 0;
                    continue;
                }
                if (letter < 0)
                    continue;
                // In thousandths of the font size: the mark's box starts just before its letter's, each later mark
                // of the same letter a little further, so that they read in the order drawn.
                const double inside = text.shown.x.at(glyph) - text.shown.x.at(letter);
                if (inside < 0)
                    continue;
                const int width = -int(std::ceil(inside * 1000 / text.shown.size)) - 10 * ++marks;
                replacements[object].insert(glyph, twin(codes.at(glyph), width));
            }
        }
        if (replacements.isEmpty())
            continue;
        CodeRewriter rewriter(replacements);
        Pl_Buffer buffer("page contents");
        QPDFPageObjectHelper(pages[page]).filterContents(&rewriter, &buffer);
        const std::unique_ptr<Buffer> contents(buffer.getBuffer());
        pages[page].replaceKey("/Contents", QPDFObjectHandle::newStream(
                                                &pdf, std::string(reinterpret_cast<const char*>(contents->getBuffer()),
                                                                  contents->getSize())));
    }

    for (auto& [id, reading] : fonts) {
        if (reading.read.isEmpty() && reading.twins.isEmpty())
            continue;
        QList<QPair<uint, QString>> entries;
        for (auto it = reading.read.cbegin(); it != reading.read.cend(); ++it)
            entries.append({it.key(), it.value()});
        QPDFObjectHandle descendant = reading.font.getKey("/DescendantFonts").getArrayItem(0);
        if (!reading.twins.isEmpty()) {
            // The twins draw their originals' glyphs, at their widths.
            QByteArray toGlyph;
            for (uint code = 0; code < reading.nextCode; ++code) {
                toGlyph.append(char(code >> 8));
                toGlyph.append(char(code & 0xFF));
            }
            QPDFObjectHandle widths = descendant.getKey("/W");
            std::vector<QPDFObjectHandle> added;
            for (auto it = reading.twins.cbegin(); it != reading.twins.cend(); ++it) {
                const uint original = it.key().first;
                toGlyph[2 * qsizetype(it.value())] = char(original >> 8);
                toGlyph[2 * qsizetype(it.value()) + 1] = char(original & 0xFF);
                added.push_back(QPDFObjectHandle::newInteger(it.value()));
                added.push_back(QPDFObjectHandle::newArray(
                    std::vector<QPDFObjectHandle>{QPDFObjectHandle::newInteger(it.key().second)}));
                entries.append({it.value(), reading.read.contains(original) ? reading.read.value(original)
                                                                            : reading.drawnAs.value(original)});
            }
            if (!widths.isArray()) {
                widths = QPDFObjectHandle::newArray();
                descendant.replaceKey("/W", widths);
            }
            for (const QPDFObjectHandle& item : added)
                widths.appendItem(item);
            descendant.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newStream(&pdf, toGlyph.toStdString()));
        }
        std::sort(entries.begin(), entries.end());
        QByteArray sections;
        for (qsizetype first = 0; first < entries.size(); first += 100) {
            // A CMap section holds at most 100 entries.
            const qsizetype count = std::min<qsizetype>(100, entries.size() - first);
            sections += QByteArray::number(count) + " beginbfchar\n";
            for (qsizetype i = first; i < first + count; ++i)
                sections += '<' + QByteArray::number(entries.at(i).first, 16).rightJustified(4, '0').toUpper() + "> <" +
                            utf16Hex(entries.at(i).second) + ">\n";
            sections += "endbfchar\n";
        }
        QPDFObjectHandle toUnicode = reading.font.getKey("/ToUnicode");
        const std::shared_ptr<Buffer> data = toUnicode.getStreamData(qpdf_dl_generalized);
        QByteArray cmap(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()));
        const qsizetype end = cmap.lastIndexOf("endcmap");
        if (end < 0)
            continue;
        cmap.insert(end, sections);
        toUnicode.replaceStreamData(cmap.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}

/// Qt's ToUnicode maps an Arabic glyph to the contextual form it shows (U+FExx), so copied or extracted
/// text would not match the words as typed; map such glyphs to the plain letters instead.
void makeArabicExtractable(QPDF& pdf)
{
    forEachFont(pdf, [](QPDFObjectHandle font) {
        QPDFObjectHandle toUnicode = font.getKey("/ToUnicode");
        if (!toUnicode.isStream())
            return;
        const std::shared_ptr<Buffer> data = toUnicode.getStreamData(qpdf_dl_generalized);
        const QByteArray cmap(reinterpret_cast<const char*>(data->getBuffer()),
                              static_cast<qsizetype>(data->getSize()));
        const QByteArray readable = readableCMap(cmap);
        if (readable != cmap)
            toUnicode.replaceStreamData(readable.toStdString(), QPDFObjectHandle::newNull(),
                                        QPDFObjectHandle::newNull());
    });
}

std::string randomOwnerPassword()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex().toStdString();
}

double boxNumber(QPDFObjectHandle box, int index)
{
    return numberValue(box.getArrayItem(index));
}

/// The toolkit rounds the sheet to whole points; writes the paper's exact size instead, and moves the
/// drawing by the difference in height so that it stays where it was measured from, the top-left corner.
void setExactPageSize(QPDF& pdf, const QSizeF& paperPt)
{
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        const QPDFObjectHandle box = page.getKey("/MediaBox");
        const double bottom = boxNumber(box, 1);
        const double shift = paperPt.height() - (boxNumber(box, 3) - bottom);
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(
                                         QPDFObjectHandle::Rectangle(0, 0, paperPt.width(), paperPt.height())));
        for (const char* key : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
            page.removeKey(key);
        const QByteArray move =
            QByteArrayLiteral("1 0 0 1 0 ") + QByteArray::number(shift - bottom, 'f', 4) + QByteArrayLiteral(" cm\n");
        page.addPageContents(QPDFObjectHandle::newStream(&pdf, move.toStdString()), true);
    }
}

void setEncryption(QPDFWriter& writer, const PdfExportOptions& options)
{
    const std::string user = utf8(options.userPassword);
    // An owner password equal to the user's would give everyone who opens the file every right; without
    // one, a random password nobody knows keeps the restrictions in force.
    const std::string owner = options.ownerPassword.isEmpty() ? randomOwnerPassword() : utf8(options.ownerPassword);
    writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), true /*accessibility*/, options.allowCopy,
                                             options.allowModify, options.allowAnnotate, options.allowAnnotate,
                                             options.allowModify, options.allowPrint ? qpdf_r3p_full : qpdf_r3p_none);
}

} // namespace

extern "C" Q_DECL_EXPORT bool gplFinishPdf(const QByteArray& drawn, const QList<QStringList>& runs,
                                           const PdfExportOptions& options, const QString& date, const QSizeF& paperPt,
                                           QByteArray* pdfBytes, QString* error)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("certificate", drawn.constData(), static_cast<size_t>(drawn.size()));
        setDocumentInformation(pdf, options, date);
        setViewerPreferences(pdf, options);
        nameSubsetFonts(pdf);
        completeTextLayer(pdf, runs);
        makeArabicExtractable(pdf);
        setExactPageSize(pdf, paperPt);

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.forcePDFVersion("1.5");
        // Generalized decoding with compression on recompresses every stream; with it off, stores them plain.
        writer.setDecodeLevel(qpdf_dl_generalized);
        writer.setCompressStreams(options.compressed);
        if (options.isEncrypted())
            setEncryption(writer, options);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        *pdfBytes = QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

static_assert(std::is_same_v<decltype(gplFinishPdf), PdfFinishing::Finish>);
