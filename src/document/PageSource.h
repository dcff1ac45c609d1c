#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

/// Pages to draw on any device: the painter unit is one pixel at 96 per inch, the origin the paper's
/// top-left corner.
struct PageSource
{
    int pageCount = 0;
    QSizeF pageSizePx;
    std::function<void(QPainter&, int pageIndex)> paintPage;
    /// What the pages are called where the operator sees them outside the program: the print job's name in
    /// the printer's queue ("Attestation 0004-2026").
    QString name{};
    /// The file name a save proposes for them, without folder and suffix, safe in a file name.
    QString fileBaseName{};
};
