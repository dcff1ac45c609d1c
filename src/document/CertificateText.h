#pragma once

#include "CertificateRecord.h"
#include "CertificateTemplate.h"

#include <QLocale>
#include <QString>

/// What the certificate's text objects show: the display text of bound columns, the expansion of the
/// bracketed expressions of free texts, and how dates become text in the system's formats.
namespace CertificateText {

/// The whole text an object shows for the record (or for no record).
QString objectText(const CertificateTemplate::PageObject& object, const CertificateRecord& record);

/// Replaces each bracketed expression of a free text by the text of its value. Brackets nest; brackets
/// inside single- or double-quoted strings do not count. An expression that cannot be computed, or a "["
/// without its "]", is kept as written so that the fault shows on the page.
QString expand(const QString& text, const CertificateRecord& record, bool dayMonthYearFormat);

/// The date as dayMonthYearText writes it, then a space and the time as HH:mm:ss (24-hour, Western digits)
/// when the value has a time of day: a French page reads day first whatever the system's language. The value
/// is a day count since 30 December 1899.
QString dateTimeText(double days, const QLocale& locale = QLocale::system());
/// Two-digit day and month and four-digit year, separated by the locale's date separator; never a time.
QString dayMonthYearText(double days, const QLocale& locale = QLocale::system());

} // namespace CertificateText
