/*
 * Builds a bare, fixed-size window from a static table of controls, one plain Qt widget per row:
 * labels, line edits, framed panels and tool buttons, each placed at absolute coordinates with its
 * text. The table's order carries the nesting. A row names its parent by the index of an earlier
 * row, and buildBareWindow walks the table once, keeping every widget it made in a vector, so a
 * later row can find its parent there. Rows whose parent is -1 go straight onto the window. No
 * signals are connected, and each widget is owned by its Qt parent.
 */
#include "BareWindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace {

// One row of the table: the widget's kind, its parent, its rectangle in the parent's coordinates,
// and its UTF-8 text.
struct Control
{
    enum Kind { Label, Edit, Panel, Button } kind;
    // The index must be smaller than the row's own index, because buildBareWindow looks it up
    // among the widgets it has already made.
    int parent; // index of the parent panel in the table, -1 for the window
    // Relative to the parent: the button under panel 25 sits at 0,0 with the panel's 121 by 30
    // size, so it fills the panel.
    int x, y, w, h;
    const char* text;
};

// The entry window's controls, with their kinds, places and texts.
const Control controls[] = {
    {Control::Label, -1, 137, 135, 27, 16, "Date"},
    {Control::Label, -1, 90, 165, 74, 16, "Appartenant "},
    {Control::Label, -1, 96, 195, 68, 16, "Véhicule N°"},
    {Control::Label, -1, 121, 225, 43, 16, "Marque"},
    {Control::Label, -1, 137, 255, 27, 16, "Type"},
    {Control::Label, -1, 98, 286, 66, 16, "N° de Série"},
    {Control::Label, -1, 64, 320, 100, 16, "Marque Réservoir"},
    {Control::Label, -1, 57, 350, 107, 16, "Réservoir G.P.L N°"},
    {Control::Label, -1, 100, 382, 64, 16, "Epreuve du"},
    {Control::Label, -1, 113, 414, 51, 16, "Capacité"},
    {Control::Label, -1, 107, 446, 57, 16, "SINCERE"},
    {Control::Label, -1, 200, 100, 441, 19, "ATTESTATION  ET GARANTIE D'INSTALLATION DU GPL.C"},
    {Control::Edit, -1, 200, 125, 113, 24, "12/12/2026"},
    {Control::Edit, -1, 200, 157, 300, 24, ""},
    {Control::Edit, -1, 200, 187, 209, 24, ""},
    {Control::Edit, -1, 200, 217, 209, 24, ""},
    {Control::Edit, -1, 200, 247, 209, 24, ""},
    {Control::Edit, -1, 200, 278, 300, 24, ""},
    {Control::Edit, -1, 200, 310, 185, 24, ""},
    {Control::Edit, -1, 200, 342, 185, 24, ""},
    {Control::Edit, -1, 200, 374, 121, 24, ""},
    {Control::Edit, -1, 200, 406, 121, 24, ""},
    {Control::Edit, -1, 200, 438, 121, 24, "-2026"},
    {Control::Label, -1, 327, 442, 300, 18, "Dernière N° : , Appartenant : "},
    {Control::Panel, -1, 0, 468, 742, 37, ""}, // 24
    {Control::Panel, 24, 200, 4, 121, 30, ""}, // 25
    {Control::Button, 25, 0, 0, 121, 30, "Enregistrer"},
    {Control::Button, 24, 552, 4, 136, 30, "Vider les champs"},
    {Control::Panel, -1, 200, 564, 265, 30, ""}, // 28
    {Control::Button, 28, 0, 0, 265, 30, "تعديل البيانات المسجلة"},
    {Control::Panel, -1, 440, 4, 297, 81, ""}, // 30
    {Control::Label, 30, 97, 8, 81, 16, "RECHERCHE"},
    {Control::Label, 30, 10, 45, 83, 16, "N° (SINCERE)"},
    {Control::Edit, 30, 97, 42, 121, 24, "-2026"},
    {Control::Button, 30, 224, 42, 65, 24, ""},
    {Control::Panel, -1, 741, -1, 250, 672, ""}, // 35
    {Control::Label, 35, 74, 8, 170, 20, "GPL Attest"},
    {Control::Label, 35, 37, 53, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 82, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 110, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 139, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 165, 210, 18, "© 2026"},
    {Control::Panel, 35, 0, 279, 249, 26, ""}, // 42
    {Control::Label, 42, 0, 0, 249, 26, "PRIX : 3000 DA"},
};

} // namespace

void buildBareWindow(QWidget& window)
{
    window.setWindowTitle(QStringLiteral("ATTESTATION D'INSTALLATION"));
    window.setFixedSize(990, 670);
    std::vector<QWidget*> made;
    for (const Control& c : controls) {
        QWidget* parent = c.parent < 0 ? &window : made[static_cast<size_t>(c.parent)];
        const QString text = QString::fromUtf8(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Control::Label:
            widget = new QLabel(text, parent);
            break;
        case Control::Edit:
            widget = new QLineEdit(text, parent);
            break;
        case Control::Panel: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Panel);
            // Without auto fill, the frame would not paint its own background behind its children.
            frame->setAutoFillBackground(true);
            widget = frame;
            break;
        }
        case Control::Button: {
            // This constructor takes only the parent, so the text is set on the next line.
            auto* button = new QToolButton(parent);
            button->setText(text);
            widget = button;
            break;
        }
        }
        // No layouts are used: every place and size comes from the table, relative to the parent
        // chosen above.
        widget->setGeometry(c.x, c.y, c.w, c.h);
        made.push_back(widget);
    }
}
