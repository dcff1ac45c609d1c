#pragma once

#include "document/PageSource.h"

#include <QList>
#include <QStringList>

/// The characters behind the glyphs a PDF file shows. The toolkit's PDF writer names each glyph's text by the
/// font's own character map only, so a glyph that shaping made from several characters (a mark ligature of the
/// Arabic face) has none; the runs the pages draw give the finishing what those glyphs stand for.
namespace DrawnTextRuns {

/// Per page, the text of each run of glyphs drawn in one face, in the order the pages draw them: the order in
/// which the toolkit writes its text objects.
QList<QStringList> ofPages(const PageSource& pages);

} // namespace DrawnTextRuns
