#pragma once

#include "document/PageSource.h"

class QPrinter;
class QWidget;

/// Prints pages on the system's default printer after the "Print" dialog: 1 copy, collated, all pages,
/// at their true size, as a job named after the pages (PageSource::name). Without any printer the operator is told so
/// and nothing is printed.
namespace CertificatePrinter {

inline constexpr const char* noPrinterMessage = "No printers installed on your system";

/// Puts the printer on the pages' paper, painting from the sheet's corner; false when the printer refuses it.
[[nodiscard]] bool preparePageLayout(const PageSource& pages, QPrinter& printer);

/// True only when the pages were sent to the printer; failures are shown in the error box.
bool print(QWidget* parent, const PageSource& pages);

} // namespace CertificatePrinter
