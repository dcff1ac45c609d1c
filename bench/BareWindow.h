#pragma once

class QWidget;

/// The anchor of the start-up benchmarks: the entry window's title, size and controls (kinds, places and
/// texts) as plain Qt widgets, with nothing of the program behind them.
void buildBareWindow(QWidget& window);
