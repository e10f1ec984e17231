#pragma once
// The in-memory patient index of one clinic: every patient with its identity documents, in name
// order, with per-character bit sets that cut the candidates of a typed text before any substring
// test, and exact lookups by file number and identity number. Immutable once built, so a loaded
// index can be replaced whole while a reader still holds the old one.
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

#include "app_export.h"
#include "data/records/med_patient.h"

class NUV_APP_EXPORT PatientIndex {
  public:
    // The patients in the order the index keeps (positions), their identity documents attached.
    explicit PatientIndex(QList<MedPatient> patients);

    // "A" to "Z" lowered; every other character kept (Arabic letter forms are not folded).
    static QString _fold(const QString& text);

    // Copies of at most max patients that match the (trimmed, non-empty) text, in index order.
    QList<MedPatient> filter(const QString& text, int max) const;
    qsizetype size() const { return _findAll.size(); }

  private:
    // Bit p mod 32 of word p div 32 stands for position p.
    using Bits = std::vector<quint32>;
    struct Texts {
        QString fileNo;
        QString name;
        QString nameEn;
        QString phone;
    };

    void _indexList();
    Bits _having(const QHash<char16_t, Bits>& bits, const QString& text) const;
    // The name and phone tests run only for a position that their bit sets let through.
    bool _matches(qsizetype position, const QString& f, const QString& fd, const QString& id,
                  bool nameCandidate, bool phoneCandidate) const;
    static void mark(Bits& bits, const QList<qsizetype>& positions);
    static bool has(const Bits& bits, qsizetype position);

    QList<MedPatient> _findAll;
    QList<Texts> _findText;
    QHash<char16_t, Bits> _nameBits;
    QHash<char16_t, Bits> _phoneBits;
    QHash<QString, QList<qsizetype>> _byFileNo;
    QHash<QString, QList<qsizetype>> _byIdent;
    size_t words_ = 0;
};
