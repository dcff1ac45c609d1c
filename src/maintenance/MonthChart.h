#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

/// The year chart's bars of attestations per month, drawn with Qt Charts in the program's module
/// libgpl-attest-chart.so: loaded the first time the chart is shown, Qt Charts and its OpenGL libraries are not
/// loaded at every start.
namespace MonthChart {

inline constexpr char moduleFile[] = "libgpl-attest-chart.so";
inline constexpr char makeEntryName[] = "gplMakeMonthChart";
inline constexpr char showEntryName[] = "gplShowMonthCounts";

/// A new chart view (object name MonthChart), child of parent, titled title, whose bars are named barsName.
using Make = QWidget*(const QString& title, const QString& barsName, QWidget* parent);
/// Shows on chart (made by Make) one bar per month, labelled months[i], counts[i] high and labelled with it,
/// against a count axis from 0 to at least top, rounded up to a readable number.
using Show = void(QWidget* chart, const QStringList& months, const QList<double>& counts, double top);

} // namespace MonthChart
