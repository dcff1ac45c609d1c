#pragma once

#include "document/PageSource.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

/// Puts pages on a printer or PDF writer at their true size: one page of the paper's size per page, no
/// margins of the device's own, one 96-dpi pixel drawn as 1/96 inch.
namespace PageRenderer {

/// Sets the device's page layout to the pages' paper, full page; false when the device refuses it.
[[nodiscard]] bool preparePageLayout(const PageSource& pages, QPagedPaintDevice& device);

/// Draws pages firstPage..lastPage (0-based, inclusive; clamped to the pages there are) on the device.
/// prepareLayout, when given, sets the device's page layout in place of preparePageLayout (a printer needs its
/// own). Fails with a message when the layout is refused, the device cannot be opened or refuses a new page.
[[nodiscard]] bool renderPages(const PageSource& pages, QPagedPaintDevice& device, int firstPage, int lastPage,
                               QString* error, const std::function<bool()>& prepareLayout = {});

} // namespace PageRenderer
