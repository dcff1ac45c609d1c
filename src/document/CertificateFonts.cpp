/*
 * Supplies the certificate's fonts and the fixed 96-per-inch device they are measured on. families
 * gives each typeface its Latin face, then the Arabic face, then the fallback faces in order. font
 * builds a kerned, unhinted QFont from such a list and binds it to layoutDevice, so its metrics
 * come out in that device's pixels. covers answers glyph questions from raw fonts loaded once for
 * every family of both typefaces, and lineHeight turns a point size into a line's pixel height.
 */
#include "CertificateFonts.h"

#include <QHash>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace CertificateFonts {

QString arabicFamily()
{
    return QStringLiteral("Noto Naskh Arabic");
}

QStringList fallbackFamilies()
{
    // fonts-dejavu-core and fonts-noto-core: named here so that the system language never picks the face.
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Symbols"), QStringLiteral("Noto Sans Symbols2"),
            QStringLiteral("Noto Sans Math")};
}

QStringList families(CertificateTemplate::Typeface typeface)
{
    const QString latin = typeface == CertificateTemplate::Typeface::Sans ? QStringLiteral("Liberation Sans")
                                                                          : QStringLiteral("Liberation Serif");
    return QStringList{latin, arabicFamily()} + fallbackFamilies();
}

bool covers(char32_t character, CertificateTemplate::Typeface typeface)
{
    // One raw font per face, read once: asked for every character of every value.
    static const auto faces = [] {
        QHash<QString, QRawFont> loaded;
        for (const auto each : {CertificateTemplate::Typeface::Serif, CertificateTemplate::Typeface::Sans}) {
            for (const QString& family : families(each)) {
                if (!loaded.contains(family))
                    loaded.insert(family, QRawFont::fromFont(font({family}, 12)));
            }
        }
        return loaded;
    }();
    const QStringList list = families(typeface);
    return std::any_of(list.cbegin(), list.cend(), [&](const QString& family) {
        const QRawFont face = faces.value(family);
        // A face counts only when the loaded font really is the named family, so a substitute
        // picked for an absent face cannot claim the glyph.
        return face.isValid() && face.familyName() == family && face.supportsCharacter(static_cast<uint>(character));
    });
}

QFont font(const QStringList& familyList, qreal pointSize, bool bold, bool underline)
{
    QFont result;
    result.setFamilies(familyList);
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    result.setUnderline(underline);
    result.setKerning(true);
    // Unhinted outlines keep advances fractional and identical on screen, printer and PDF.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    // Binding the font to the layout device makes its metrics and its point-to-pixel conversion
    // follow 96 per inch rather than the screen's resolution.
    return QFont(result, layoutDevice());
}

QFont font(const CertificateTemplate::FontStyle& style)
{
    return font(families(style.typeface), style.pointSize, style.bold, style.underline);
}

QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 96 / 0.0254 is about 3779.53, which rounds to 3780 dots per metre.
        const int dotsPerMetre = static_cast<int>(std::lround(96.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

qreal lineHeight(qreal pointSize)
{
    // The em heights of the certificate's sizes as its pages were measured; other sizes follow 96/72.
    struct Known
    {
        qreal points;
        qreal emHeight;
    };
    static constexpr Known known[] = {{10, 13.28}, {13, 17.28}, {14, 18.72}, {16, 21.28}, {26, 34.72}};
    for (const Known& size : known) {
        // For example, 14 pt gives 18.72 + 2 = 20.72 px, while 12 pt is not listed and gives 12 ×
        // 96 / 72 + 2 = 18 px.
        if (qFuzzyCompare(size.points, pointSize))
            return size.emHeight + 2.0;
    }
    return pointSize * 96.0 / 72.0 + 2.0;
}

} // namespace CertificateFonts
