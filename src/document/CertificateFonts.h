#pragma once

#include "CertificateTemplate.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;

/// The faces of the certificate, the same on every machine: Times New Roman and Arial are drawn by their
/// metric twins Liberation Serif and Liberation Sans, Arabic letters by one named Arabic face, and the symbols
/// these lack by named faces of the package's own dependencies, never by one the system language would choose.
namespace CertificateFonts {

/// The Arabic face that follows the Latin one in every font's family list.
QString arabicFamily();
/// The faces that draw what the Latin and Arabic faces lack (symbols, Roman numerals, marks), in the order tried.
QStringList fallbackFamilies();
/// The family list of a typeface: its Latin face, then the Arabic face, then the fallback faces.
QStringList families(CertificateTemplate::Typeface typeface);
/// Whether one of the typeface's faces has a glyph for the character; one that none has is drawn as the
/// missing-glyph box.
bool covers(char32_t character, CertificateTemplate::Typeface typeface);

/// The font of an object, sized for the layout device (96 per inch) and unhinted so that its advances
/// do not depend on the device that draws it.
QFont font(const CertificateTemplate::FontStyle& style);
/// Same, with an explicit family list (for measuring candidate faces and for tests on a fixed font).
QFont font(const QStringList& familyList, qreal pointSize, bool bold = false, bool underline = false);

/// The device every certificate text is measured and broken on: 96 pixels per inch, whatever draws it.
QPaintDevice* layoutDevice();

/// The em height of a point size in 96-per-inch pixels, plus the 2 px line spacing.
qreal lineHeight(qreal pointSize);

} // namespace CertificateFonts
