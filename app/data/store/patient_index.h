#pragma once
// The in-memory patient index of one clinic: every patient with its identity documents, in name
// order, with per-character bit sets and lists of three-unit runs that cut the candidates of a typed
// text before any substring test, and exact lookups by file number and identity number. A patient
// lives in a slot of its own for as long as it stays, so a change to a few patients updates their
// slots and the name order in place instead of building everything again. A search costs what its
// candidates cost: few candidates are tried one by one and put in name order, many are met early by
// walking the name order.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/records/med_patient.h"
#include "data/store/gram_lists.h"
#include "data/store/name_order.h"

class NUV_APP_EXPORT PatientIndex {
  public:
    // The columns of a query's rows and the name order of those columns, worked out once for all
    // the rows of the query, so that a row becomes the map the record readers take with every insert
    // at the end of the map.
    class Columns {
      public:
        explicit Columns(QStringList names);
        QVariantMap mapOf(const QVariantList& values) const;
        // The position of the column; -1 when the rows have no such column.
        qsizetype at(const QString& name) const { return names_.indexOf(name); }
        const QStringList& names() const { return names_; }

      private:
        QStringList names_;
        std::vector<qsizetype> order_;
    };

    // A patient's stored row and its identity rows in table order: its record is made from them
    // when a search first returns it, so that a build reads no more than the index itself needs.
    struct StoredRows {
        std::shared_ptr<const Columns> columns;
        std::shared_ptr<const Columns> identColumns;
        QVariantList row;
        QList<QVariantList> identRows;
    };

    // A patient as the index keeps it: its id, its row number (which orders patients of one name, as
    // the table does), its name as stored (which orders the index), its folded texts, the numbers of
    // its identity documents, and its record or the stored rows it is made from.
    struct Entry {
        QString id;
        long long rowNo = 0;
        QString storedName;
        QString fileNo;
        QString name;
        QString nameEn;
        QString phone;
        QStringList identNumbers;
        std::optional<StoredRows> stored;
        // Made from `stored` on first use, by the one thread that searches the index.
        mutable std::shared_ptr<const MedPatient> record;

        static Entry of(MedPatient patient, long long rowNo);
        // The texts are the row's own (the caller has checked that the row converts to a record).
        static Entry of(StoredRows stored, long long rowNo, long long fileNo, const QString& id,
                        const QString& name, const QString& nameEn, const QString& phone,
                        QStringList identNumbers);
        const MedPatient& patient() const;
    };

    // The entries in any order; the index keeps them in name order (code point order, then row number).
    explicit PatientIndex(QList<Entry> entries);

    // "A" to "Z" lowered; every other character kept (Arabic letter forms are not folded).
    static QString _fold(const QString& text);

    // Copies of at most max patients that match the (trimmed, non-empty) text, in index order.
    QList<MedPatient> filter(const QString& text, int max) const;
    qsizetype size() const { return qsizetype(order_.size()); }

    // The patients of the ids as they are now: each id is dropped, then the entries (the ones of those
    // ids still in the clinic) are put in their places. Work grows with the changes: the name order
    // takes each new entry where a binary search finds its place and moves none but its neighbours.
    void update(const QStringList& ids, QList<Entry> entries);

  private:
    // Bit s mod 32 of word s div 32 stands for slot s.
    using Bits = std::vector<quint32>;

    bool before(int a, int b) const;
    // Puts the slots in name order (code point order, then row number).
    void sortByName(std::vector<int>& ordered) const;
    // Puts the entry in a free slot (or a new one), sets its bits and lists it.
    int place(Entry entry);
    // The slot in the lookups by id, file number and identity number.
    void list(int slot);
    void listId(int slot);
    void listFileNo(int slot);
    void listIdents(int slot);
    // Sets the bits and lists the runs of every slot, on several threads for a large clinic.
    void markAll();
    void drop(int slot);
    void grow(size_t words);
    Bits _having(const QHash<char16_t, Bits>& bits, const QString& text) const;
    // The slots that may hold the text: those with all its characters and, for a text as long as a
    // run, listed under its rarest runs.
    Bits _candidates(const QHash<char16_t, Bits>& bits, const GramLists& grams, const QString& text) const;
    // The name and phone tests run only for a slot that their bit sets let through.
    bool _matches(int slot, const QString& f, const QString& fd, const QString& id, bool nameCandidate,
                  bool phoneCandidate) const;

    // By slot; a free slot is listed in free_ (its old record stays until the slot is taken again).
    std::vector<Entry> _findAll;
    std::vector<int> free_;
    // The slots in name order: the positions of the index.
    NameOrder order_;
    QHash<QString, int> slotOf_;
    QHash<char16_t, Bits> _nameBits;
    QHash<char16_t, Bits> _phoneBits;
    GramLists nameGrams_;
    GramLists phoneGrams_;
    QHash<QString, QList<int>> _byFileNo;
    QHash<QString, QList<int>> _byIdent;
    size_t words_ = 0;
};
