#pragma once
// QuickFees: which of the clinic's services the quick visit offers as squares, how the other charges
// read as chips, and how a tap or the picker changes the charges. Pure rules; UI thread or any.
#include <QHash>
#include <QList>
#include <QString>

#include "app_export.h"
#include "data/records/med_charge.h"
#include "data/records/med_clinic_parts.h"

namespace quick_fees {

// Squares in the wide layout and in the narrow one.
constexpr int kWideSquares = 18;
constexpr int kNarrowSquares = 12;

struct Squares {
    QList<MedServiceItem> services;  // one square each, most used first
    bool more = false;               // a last square opens the whole list
};

// The most used services (`use`: service id to times charged) in list order among equals; when
// there are more than the layout holds, one square fewer and the "more" square.
NUV_APP_EXPORT Squares squaresOf(const QList<MedServiceItem>& services,
                                 const QHash<long long, long long>& use, bool wide);

struct Chip {
    int index = 0;  // into the charges
    QString label;
};

// The charges that no square shows: first those of a clinic service without a square ("text ×2 ·
// amount"), then free-text lines and services the clinic no longer lists ("text · amount").
NUV_APP_EXPORT QList<Chip> chipsOf(const QList<MedCharge>& charges, const QList<MedServiceItem>& services,
                                   const QList<MedServiceItem>& squared);

NUV_APP_EXPORT bool has(const QList<MedCharge>& charges, long long serviceId);
// Removes every charge of the service, or adds one of quantity 1 at its price.
NUV_APP_EXPORT void toggle(QList<MedCharge>& charges, const MedServiceItem& service);
// A picked service already charged raises that charge's quantity; the others are appended.
NUV_APP_EXPORT void merge(QList<MedCharge>& charges, const QList<MedCharge>& picked);

}  // namespace quick_fees
