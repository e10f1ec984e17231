#pragma once
// What the A4 money lists (cash box, claim batch, debtors) share: their table rules and the clinic
// head with the document's date.
#include <QString>

namespace documents {

// The body, head and table rules of an A4 list; `page` is the page rule's size and margins.
QString listStyle(const QString& page, const QString& fontSize, bool boldAmounts);
// The clinic letterhead with the date, or the plain head of the clinic's name and the date.
QString listHead(const QString& dateText);

}  // namespace documents
