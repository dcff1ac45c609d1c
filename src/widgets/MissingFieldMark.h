#pragma once

#include <functional>

class QLineEdit;

/// The red frame on a required field that a save found empty. The mark stays until the field is filled,
/// then goes by itself. A marked field carries the property "missingField" set to true.
namespace MissingFieldMark {

/// Marks field until isFilled() holds after one of its changes; marking a marked field changes nothing.
void mark(QLineEdit* field, std::function<bool()> isFilled);
bool isMarked(const QLineEdit* field);

} // namespace MissingFieldMark
