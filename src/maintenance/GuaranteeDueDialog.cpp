#include "GuaranteeDueDialog.h"

#include "document/DateText.h"
#include "records/DayCount.h"
#include "records/GuaranteeDue.h"
#include "records/Store.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

GuaranteeDueDialog::GuaranteeDueDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DueDialog"));
    setWindowTitle(QStringLiteral("Garanties à échéance / الضمانات التي تنتهي قريبا"));
    resize(760, 480);

    auto* daysRow = new QHBoxLayout;
    auto* daysLabel = new QLabel(QStringLiteral("Fin de garantie dans les prochains jours :"), this);
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("DueDaysSpin"));
    m_days->setRange(0, 3650);
    m_days->setValue(GuaranteeDue::defaultDays);
    daysLabel->setBuddy(m_days);
    daysRow->addWidget(daysLabel);
    daysRow->addWidget(m_days);
    daysRow->addStretch();

    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("DueGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Fin de garantie"), QStringLiteral("N° (SINCERE)"),
                                       QStringLiteral("Appartenant"), QStringLiteral("Véhicule N°"),
                                       QStringLiteral("Date")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(daysRow);
    layout->addWidget(m_grid);
    connect(m_days, &QSpinBox::valueChanged, this, &GuaranteeDueDialog::reload);
}

void GuaranteeDueDialog::setStore(Store* store)
{
    m_store = store;
}

void GuaranteeDueDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        reload(); // the day may have changed since the last opening
}

void GuaranteeDueDialog::reload()
{
    m_grid->setRowCount(0);
    if (!m_store)
        return;
    QList<AttestationRecord> rows;
    DbError error;
    if (!GuaranteeDue::read(*m_store, Clock::now().date(), m_days->value(), &rows, &error)) {
        MessageBoxes::showError(this, error.message);
        return;
    }
    const QLocale locale;
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const AttestationRecord& record = rows[row];
        const QString texts[] = {DateText::dateText(GuaranteeDue::endDate(record.startDate), locale),
                                 record.certificateNumber, record.owner, record.registration,
                                 DateText::dateText(DayCount::toDateTime(record.startDate).date(), locale)};
        for (int column = 0; column < 5; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    m_grid->resizeColumnsToContents();
}
