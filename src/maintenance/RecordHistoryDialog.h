#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class Store;

/// "Historique" (object name HistoryDialog): what the corrections and the deletion of one record replaced,
/// oldest first, one row per change with its time, its kind and every value it replaced.
class RecordHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RecordHistoryDialog(QWidget* parent = nullptr);

    /// Reads the history of the record with this id (number: its certificate number, for the title); a failed
    /// read shows the database's error in the dialog and an empty table.
    void showHistory(Store& store, qint64 id, const QString& number);

    static QString noHistoryText();

private:
    QLabel* m_note = nullptr;
    QTableWidget* m_grid = nullptr;
};
