#pragma once
// The quick visit's diagnosis and prescription cards on a page of their own, with omar signed in on
// the stand-in and a patient in the store: catalogue searches whose answers a test can hold back,
// helpers that read what the cards show, and pictures of the cards in the three languages.
#include <QCoro/QCoroTimer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>
#include <memory>

#include "nuv_ui/controls/chip_face.h"
#include "ui/pages/quick_visit/quick_square.h"
#include "ui/pages/visit/visit_catalogue_fixture.h"

class QuickCardsTest : public VisitCatalogueUiTest {
  protected:
    // A card on a page of its own, as the quick visit's card list holds it.
    template <class Card>
    Card* host(Card* card, int width = 720) {
        window.resize(width, 900);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("qvCardsPage"));
        auto* area = new QScrollArea(page);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        auto* box = new QVBoxLayout(list);
        box->setContentsMargins(16, 16, 16, 16);
        box->addWidget(card);
        box->addStretch();
        area->setWidget(list);
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        open(page);
        QTest::qWait(20);
        return card;
    }

    // Answers that come only when the test lets them: each query's answer waits for its release.
    struct Held {
        QStringList asked;     // the queries, in the order they were asked
        QStringList answered;  // the queries whose answers came back
        QStringList released;
        QString lastSpecialty;
    };
    // Waits until the query is released, then answers `make(query)`.
    template <class Item>
    static QCoro::Task<QList<Item>> heldAnswer(std::shared_ptr<Held> held, QString query,
                                               std::function<QList<Item>(QString)> make) {
        held->asked << query;
        while (!held->released.contains(query)) {
            auto pausing = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await pausing;
        }
        held->answered << query;
        co_return make(query);
    }

    // The object names of the squares under `prefix`, in their order.
    static QStringList squares(QWidget* in, const QString& prefix) {
        QStringList out;
        for (QuickSquare* s : in->findChildren<QuickSquare*>())
            if (s->objectName().startsWith(prefix) && s->isVisible()) out << s->objectName();
        std::sort(out.begin(), out.end(), [&prefix](const QString& a, const QString& b) {
            return a.mid(prefix.size()).toInt() < b.mid(prefix.size()).toInt();
        });
        return out;
    }
    // The squares of the grid's first row, counted by their top edge.
    static int firstRowOf(QWidget* in, const QString& prefix) {
        QList<QuickSquare*> all;
        for (QuickSquare* s : in->findChildren<QuickSquare*>())
            if (s->objectName().startsWith(prefix) && s->isVisible()) all << s;
        if (all.isEmpty()) return 0;
        int top = INT_MAX;
        for (QuickSquare* s : all) top = std::min(top, s->mapTo(in, QPoint()).y());
        return static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](QuickSquare* s) { return s->mapTo(in, QPoint()).y() == top; }));
    }
    bool visibleIn(QWidget* in, const QString& key) {
        auto* w = in->findChild<QWidget*>(key);
        return w && w->isVisible();
    }
    // The text a row, chip, pill or label shows.
    QString shownText(const QString& key) {
        QWidget* w = find(key);
        if (!w) return QStringLiteral("<none>");
        if (auto* face = qobject_cast<ChipFace*>(w)) return face->text();
        if (auto* text = qobject_cast<KitText*>(w)) return text->text();
        auto* inner = w->findChild<KitText*>();
        return inner ? inner->text() : QStringLiteral("<no text>");
    }
    // Sets the field's text as one keystroke would: one change.
    static void typeSearch(QWidget* in, const QString& key, const QString& text) {
        auto* f = in->findChild<Field*>(key);
        ASSERT_NE(f, nullptr) << key.toStdString();
        f->setText(text);
        QCoreApplication::processEvents();
    }

    // Saves the window as pictures/quick_visit/<name>-<lang>.png in English, Arabic and French.
    void cardShots(const QString& name) {
        pictureEveryLang(QStringLiteral("quick_visit"), name, 60);
        QTest::qWait(20);
    }
};
