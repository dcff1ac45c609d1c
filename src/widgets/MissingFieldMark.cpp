#include "MissingFieldMark.h"

#include <QLineEdit>
#include <QVariant>

namespace MissingFieldMark {

namespace {
const char* const markProperty = "missingField";
}

void mark(QLineEdit* field, std::function<bool()> isFilled)
{
    if (isMarked(field))
        return;
    field->setProperty(markProperty, true);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid rgb(255, 0, 0); }"));
    // A child object holds the connection, so that removing the mark removes the watch with it.
    auto* watch = new QObject(field);
    QObject::connect(field, &QLineEdit::textChanged, watch, [field, watch, isFilled = std::move(isFilled)] {
        if (!isFilled())
            return;
        field->setProperty(markProperty, false);
        field->setStyleSheet(QString());
        QObject::disconnect(field, nullptr, watch, nullptr);
        watch->deleteLater();
    });
}

bool isMarked(const QLineEdit* field)
{
    return field->property(markProperty).toBool();
}

} // namespace MissingFieldMark
