/*
 * Edits the four page margins, held in millimetres in m_marginsMm, while showing them in
 * centimetres or inches. Switching the unit first reads the boxes back in the old unit, then shows
 * the millimetres again in the new one; OK reads them once more and stores the unit in QSettings,
 * so the next dialog opens in it. Cancel stores no unit.
 */
#include "PageSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// A fresh QSettings per call, under the same organisation and application name, so both static
// members reach the same store without a shared object.
QSettings settings()
{
    return QSettings(QStringLiteral("gpl-attest"), QStringLiteral("gpl-attest"));
}

const QString unitsKey = QStringLiteral("Preview/Units");

// Millimetres in one shown unit: 25.4 per inch, 10 per centimetre.
qreal mmPerUnit(PageSettingsDialog::Unit unit)
{
    return unit == PageSettingsDialog::Unit::Inches ? 25.4 : 10.0;
}

} // namespace

PageSettingsDialog::Unit PageSettingsDialog::storedUnit()
{
    // Only a stored 1 means inches; no value, 0 or anything else gives centimetres.
    return settings().value(unitsKey, 0).toInt() == 1 ? Unit::Inches : Unit::Centimetres;
}

void PageSettingsDialog::storeUnit(Unit unit)
{
    settings().setValue(unitsKey, unit == Unit::Inches ? 1 : 0);
}

PageSettingsDialog::PageSettingsDialog(const QMarginsF& marginsMm, QWidget* parent)
    : QDialog(parent), m_marginsMm(marginsMm)
{
    setObjectName(QStringLiteral("PageSettingsDialog"));
    setWindowTitle(tr("Page Settings"));
    auto* form = new QFormLayout;
    form->addRow(tr("Paper"), new QLabel(tr("A4, portrait (210 × 297 mm)"), this));
    m_unitBox = new QComboBox(this);
    m_unitBox->setObjectName(QStringLiteral("UnitBox"));
    m_unitBox->addItem(tr("Centimetres"));
    m_unitBox->addItem(tr("Inches"));
    form->addRow(tr("Units"), m_unitBox);
    const auto makeSpin = [this, form](const QString& name, const QString& label) {
        auto* spin = new QDoubleSpinBox(this);
        spin->setObjectName(name);
        spin->setRange(0, 100);
        form->addRow(label, spin);
        return spin;
    };
    m_left = makeSpin(QStringLiteral("LeftMarginSpin"), tr("Left margin"));
    m_top = makeSpin(QStringLiteral("TopMarginSpin"), tr("Top margin"));
    m_right = makeSpin(QStringLiteral("RightMarginSpin"), tr("Right margin"));
    m_bottom = makeSpin(QStringLiteral("BottomMarginSpin"), tr("Bottom margin"));

    const Unit initialUnit = storedUnit();
    m_unitBox->setCurrentIndex(initialUnit == Unit::Inches ? 1 : 0);
    showInUnit(initialUnit);
    // When this runs the combo box already shows the new unit, which is why readMargins goes by
    // the boxes' suffix and not by unit().
    connect(m_unitBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        readMargins(); // keep what was typed in the old unit
        showInUnit(index == 1 ? Unit::Inches : Unit::Centimetres);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Read before accepting, so marginsMm() holds what the boxes show at that moment.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        readMargins();
        storeUnit(unit());
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

PageSettingsDialog::Unit PageSettingsDialog::unit() const
{
    return m_unitBox->currentIndex() == 1 ? Unit::Inches : Unit::Centimetres;
}

void PageSettingsDialog::showInUnit(Unit unit)
{
    const qreal factor = mmPerUnit(unit);
    const QString suffix = unit == Unit::Inches ? QStringLiteral(" in") : QStringLiteral(" cm");
    // Decimals and maximum are set before the values: a value set first would be rounded to the
    // old decimals or clamped to the old maximum, e.g. 50 mm, shown as 5 cm, would be cut to 3.937
    // while the inch maximum is still in force.
    for (QDoubleSpinBox* spin : {m_left, m_top, m_right, m_bottom}) {
        spin->setDecimals(unit == Unit::Inches ? 3 : 2);
        spin->setSingleStep(unit == Unit::Inches ? 0.1 : 0.5);
        spin->setSuffix(suffix);
        // Keeps every margin at most 100 mm whatever the unit: 10 cm, or about 3.937 in.
        spin->setMaximum(100.0 / factor);
    }
    // 25.4 mm shows as 2.54 cm or as 1.000 in.
    m_left->setValue(m_marginsMm.left() / factor);
    m_top->setValue(m_marginsMm.top() / factor);
    m_right->setValue(m_marginsMm.right() / factor);
    m_bottom->setValue(m_marginsMm.bottom() / factor);
}

void PageSettingsDialog::readMargins()
{
    // The unit the boxes show now is the one their suffix says.
    const Unit shown = m_left->suffix().contains(QLatin1String("in")) ? Unit::Inches : Unit::Centimetres;
    const qreal factor = mmPerUnit(shown);
    // Back to millimetres: 1.5 in gives 38.1 mm, 2.5 cm gives 25 mm.
    m_marginsMm = QMarginsF(m_left->value() * factor, m_top->value() * factor, m_right->value() * factor,
                            m_bottom->value() * factor);
}
