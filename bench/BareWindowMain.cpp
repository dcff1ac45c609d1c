// A bare Qt window with the entry window's controls and nothing else: the anchor of the start-up benchmark's
// measure from outside the process (the time until the X server maps the window).
#include "BareWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    buildBareWindow(window);
    window.show();
    return QApplication::exec();
}
