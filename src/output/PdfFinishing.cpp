// The module libgpl-attest-pdf.so: qpdf's part of writing a PDF file (PdfFinishing.h).
#include "PdfFinishing.h"

#include <QRandomGenerator>
#include <QRegularExpression>

// We use no PointerHolder; this tells qpdf's headers so and keeps them quiet.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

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

bool isPresentationForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

/// Lam-alef (U+FEF5 to U+FEFC) and the word Allah (U+FDF2): one glyph for several letters.
bool isLigature(char16_t c)
{
    return (c >= 0xFEF5 && c <= 0xFEFC) || c == 0xFDF2;
}

/// "<hex>" of a CMap destination: UTF-16BE. Contextual Arabic forms become the letters they show, but for the
/// ligatures (lam-alef, Allah): given as several letters for one glyph, poppler's readers (pdftotext, Evince, Okular)
/// put them back in reverse order in right-to-left text; its own character reads right everywhere.
QByteArray readableDestination(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(
            QChar(static_cast<char16_t>((static_cast<uchar>(bytes[i]) << 8) | static_cast<uchar>(bytes[i + 1]))));
    // The toolkit maps the space glyph to a tab, which it draws with the same glyph: a space is what was typed.
    if (text == QStringLiteral("\t"))
        return QByteArrayLiteral("0020");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isPresentationForm(c.unicode()); }) ||
        (text.size() == 1 && isLigature(text.front().unicode())))
        return hex;
    const QString letters = text.normalized(QString::NormalizationForm_KC);
    QByteArray out;
    for (const QChar c : letters) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return out.toHex().toUpper();
}

/// Rewrites the destinations of one ToUnicode CMap: those of "bfchar" lines and of "bfrange" arrays.
QByteArray readableCMap(const QByteArray& cmap)
{
    static const QRegularExpression hexToken(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QList<QByteArray> lines = cmap.split('\n');
    enum class Section { None, Char, Range } section = Section::None;
    for (QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfchar")) {
            section = Section::Char;
            continue;
        }
        if (trimmed.endsWith("beginbfrange")) {
            section = Section::Range;
            continue;
        }
        if (trimmed.startsWith("endbf")) {
            section = Section::None;
            continue;
        }
        if (section == Section::None)
            continue;
        // Source codes come first (one for a char, two for a range); the rest are destinations. A range
        // with a single destination counts up from it, so it is left as it is, unless it is one code long.
        const int sources = section == Section::Char ? 1 : 2;
        if (section == Section::Range && !trimmed.contains('[')) {
            const QList<QByteArray> codes = trimmed.split(' ');
            if (codes.size() < 3 || codes.at(0) != codes.at(1))
                continue;
        }
        QByteArray rewritten;
        qsizetype last = 0;
        int index = 0;
        QRegularExpressionMatchIterator it = hexToken.globalMatch(QString::fromLatin1(line));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            rewritten += line.mid(last, match.capturedStart() - last);
            const QByteArray hex = match.captured(1).toLatin1();
            rewritten += '<' + (index++ < sources ? hex : readableDestination(hex)) + '>';
            last = match.capturedEnd();
        }
        rewritten += line.mid(last);
        line = rewritten;
    }
    return lines.join('\n');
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

/// One number of a page's box as written: qpdf's own reading of a real follows the C library's locale, which
/// under a French one stops at the decimal point.
double boxNumber(QPDFObjectHandle box, int index)
{
    return QByteArray::fromStdString(box.getArrayItem(index).unparse()).toDouble();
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

extern "C" Q_DECL_EXPORT bool gplFinishPdf(const QByteArray& drawn, const PdfExportOptions& options,
                                           const QString& date, const QSizeF& paperPt, QByteArray* pdfBytes,
                                           QString* error)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("certificate", drawn.constData(), static_cast<size_t>(drawn.size()));
        setDocumentInformation(pdf, options, date);
        setViewerPreferences(pdf, options);
        nameSubsetFonts(pdf);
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
